#pragma once
// The print settings model shared by the onboarding wizard and the print
// settings dialog: a list of printers and six lists (materials, resin
// models, layer heights, qualities, tanks, open-mode profiles) with one
// current index each. Selecting a printer cascades by itself; below it the
// owner drives the cascade from the changed choice downwards (material,
// resin model, layer height, quality). After every select each index is -1
// or inside its list. GUI thread only.
#include <QIcon>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

#include "Controller/Printer/SearchingResult.h"
#include "Jovvxn/ResinData.h"

class DcfStore;
class PrinterControlRefactoring;

/// Display name and thumbnail of a printer model; empty name and null icon
/// for no printer.
struct PrinterItem {
    QString name;
    QIcon icon;
};

/// The code text of a material code number ("A1" .. "TEMPA2"); empty for
/// any other number.
QString MaterialCodeText(int materialCode);

/// The first group of equivalent resin names (compared as their current
/// translations) that holds the translated name; the name alone when none.
QStringList GetEquivalentResinNames(const QString& resinName);

/// The index clamped into a list of count entries: an index beyond the end
/// moves to the last entry, an empty list gives -1, -1 stays -1.
int ClampIndex(int index, int count);

/// The page of the maker's resin information site for a material label:
/// {line word, page}. Labels are compared with the current translations.
struct ResinInfoPage {
    QString line;
    QString page;
};
ResinInfoPage ResinInfoPageOf(const QString& materialLabel, int printerType);
/// Region word of the information site for a language index.
QString ResinInfoRegionOf(int languageIndex);

/// Build-height limit of a choice: {limit mm, limited}. sceneHeightMm is
/// the answer when the choice does not limit the height.
struct HeightLimit {
    float limitMm = 0.0f;
    bool limited = false;
};
HeightLimit HeightLimitOf(int printerType, int material, const QString& layerHeightText,
                          double sceneHeightMm);

class OnBoardingProcessPresenter {
  public:
    /// printerControl may be null (no connection, no cartridge); dcfStore
    /// null means the program's store.
    explicit OnBoardingProcessPresenter(PrinterControlRefactoring* printerControl,
                                        DcfStore* dcfStore = nullptr);
    ~OnBoardingProcessPresenter();
    OnBoardingProcessPresenter(const OnBoardingProcessPresenter&) = delete;
    OnBoardingProcessPresenter& operator=(const OnBoardingProcessPresenter&) = delete;

    // Printers

    /// USB printers of the printer group, or the group's virtual printers
    /// when none is attached (the network is not searched), without
    /// waiting: done is called on context's thread once the list is there,
    /// never once context is gone.
    void SearchPrintersAsync(QObject* context, std::function<void()> done);
    void SetSinglePrinter(const SearchingResult& printer);
    int GetPrinterCount() const { return static_cast<int>(printers_.size()); }
    PrinterItem GetPrinterItem(int position) const;
    /// First printer of the stored "DefaultModel" type; 0 when none.
    int GetDefaultPrinterIndex() const;
    /// Selects the printer and its whole cascade; connects to it when
    /// connect is set. An empty item and no change for a position outside
    /// the list.
    PrinterItem SelectPrinter(int position, bool connect);
    SearchingResult GetSelectedPrinter() const;
    bool IsVirtualPrinter() const;

    // Choices below the printer. Each select returns the chosen entry's
    // text, or an empty text (and changes nothing) outside its list.

    QString SelectMaterial(int position);
    QString SelectResinModel(int position);
    QString SelectLayerHeight(int position);
    QString SelectQuality(int position);
    QString SelectTank(int position);
    /// Also gives the profile's layer-height position (-1 for none), tank
    /// code (-1 for none) and smooth flag; those are left as they were, and
    /// so is the profile index, for a position outside the list.
    QString SelectProfile(int position, int& layerHeightPosition, int& tankCode, bool& smooth);
    /// Rebuilds the profile list and keeps the profile index where it can.
    void ReloadProfiles();

    int GetMaterialCount() const { return static_cast<int>(materialLabels_.size()); }
    int GetResinModelCount() const { return static_cast<int>(resinModels_.size()); }
    int GetLayerHeightCount() const { return static_cast<int>(layerHeights_.size()); }
    int GetQualityCount() const { return static_cast<int>(qualities_.size()); }
    int GetTankCount() const { return static_cast<int>(tanks_.size()); }
    int GetProfileCount() const { return static_cast<int>(profiles_.size()); }

    QString GetMaterialName(int position) const;
    QString GetResinModelText(int position) const;
    /// The layer height's key text, with a point ("0.05 mm"), as profiles
    /// and the height rules match it.
    QString GetLayerHeightText(int position) const;
    /// The same as the layer-height boxes show it, in the desktop's locale.
    QString GetShownLayerHeightText(int position) const;
    QString GetQualityText(int position) const;
    QString GetTankText(int position) const;
    QString GetProfileName(int position) const;

    int GetMaterialIndex() const { return material_; }
    int GetResinModelIndex() const { return resinModel_; }
    int GetLayerHeightIndex() const { return layerHeight_; }
    int GetQualityIndex() const { return quality_; }
    int GetTankIndex() const { return tank_; }
    int GetProfileIndex() const { return profile_; }

    /// The cartridge's material for a real printer, else the last material
    /// used with the printer type.
    int GetInitialMaterialIndex() const;
    /// Position of the loaded cartridge's material label; 0 when none
    /// matches or the printer is virtual.
    int GetCartridgeMaterialIndex() const;
    /// The position in the material list of the type's last chosen
    /// material, found by the resin key stored for it; where only the older
    /// stored position is there, the material at that position of the
    /// type's whole list (professional included). 0 when none is stored,
    /// the type has no such setting or the material is not offered now.
    int GetLastMaterialIndex(int printerType) const;

    // Applying and loading

    ResinData GetResinData() const;
    /// Commits the choice: height limit, support defaults, the printer
    /// control's print settings, the mode flags and calibration file of the
    /// printer setting, and the stored defaults.
    void ApplySetting();
    /// Makes printer the only printer and selects the choices of data; a
    /// choice that is no longer offered falls back to the first entry.
    void LoadCurrentSetting(const SearchingResult& printer, const ResinData& data,
                            const QString& unused = QString());
    /// Stores "DefaultModel", the type's last material and (type 5) the
    /// calibration file.
    void SaveDefaults();
    void UpdateHeightLimit();
    float GetHeightLimit() const { return heightLimit_; }
    bool IsHeightLimited() const { return heightLimited_; }

    bool GetSmoothModeDefault() const;
    bool IsSmoothModeAvailable() const;
    bool IsSolidModeAvailable() const;
    /// The resin information page of the current material; empty while no
    /// material is chosen or no information host is set.
    QString GetResinInfoUrl() const;

    // Calibration files

    int GetCurrentDcfIndex() const;
    int GetDcfCount() const;
    QString GetDcfName(int position) const;
    /// The stored file's position; 0 when it is not listed.
    int GetStoredDcfIndex() const;
    QString SelectDcfFile(int position);
    bool ImportDcfFile(const QString& path);
    void DeleteDcfFile(const QString& baseName);

  private:
    int PrinterTypeOf() const;
    int CurrentMaterial() const;
    int CurrentResinModel() const;
    void RebuildProfiles();
    void RebuildTanks();

    PrinterControlRefactoring* printerControl_;
    DcfStore* dcfStore_;
    int printerGroup_ = 0;
    int printer_ = -1;
    int material_ = -1;
    int resinModel_ = -1;
    int layerHeight_ = -1;
    int quality_ = -1;
    int tank_ = -1;
    int profile_ = -1;
    QList<SearchingResult> printers_;
    QList<int> materials_;
    QList<int> allMaterials_;  // the printer's list before any withdrawal
    QStringList materialLabels_;
    QList<int> resinModels_;
    QList<double> layerHeights_;
    QList<int> qualities_;
    QList<int> tanks_;
    QStringList profiles_;
    QMap<int, int> materialTank_;  // material -> its single tank (Arvo120 vR)
    bool heightLimited_ = false;
    float heightLimit_ = 0.0f;
};
