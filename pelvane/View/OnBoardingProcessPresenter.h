#pragma once
// The print settings model shared by the onboarding wizard and the print
// settings dialog: a printer and six lists (materials, resin models, layer
// heights, qualities, tanks, open-mode profiles) with one current index each,
// where every choice rebuilds the lists that depend on it.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "Controller/Printer/SearchingResult.h"
#include "Jovvxn/ResinData.h"

class PrinterControlRefactoring;

class OnBoardingProcessPresenter {
  public:
    explicit OnBoardingProcessPresenter(PrinterControlRefactoring* printerControl);
    ~OnBoardingProcessPresenter();
    OnBoardingProcessPresenter(const OnBoardingProcessPresenter&) = delete;
    OnBoardingProcessPresenter& operator=(const OnBoardingProcessPresenter&) = delete;

    /// Makes printer the only printer and selects the choices of data; a
    /// choice that is not offered counts as the first entry.
    void LoadCurrentSetting(const SearchingResult& printer, const ResinData& data,
                            const QString& unused = QString());
    /// Hands the current choice to the printer control and the settings.
    void ApplySetting();
    ResinData GetResinData() const;
    SearchingResult GetSelectedPrinter() const;

    /// Each returns the chosen entry's text, or an empty text (and changes
    /// nothing) for a position outside its list.
    QString SelectMaterial(int position);
    QString SelectResinModel(int position);
    QString SelectLayerHeight(int position);
    QString SelectQuality(int position);
    QString SelectTank(int position);
    /// Also gives the profile's layer-height position (-1 for none), tank
    /// code (-1 for none) and smooth flag.
    QString SelectProfile(int position, int& layerHeightPosition, int& tankCode, bool& smooth);
    /// Rebuilds the profile list and keeps the profile index where it can.
    void ReloadProfiles();

    bool IsSmoothModeAvailable() const;
    bool IsSolidModeAvailable() const;

    int GetMaterialCount() const { return static_cast<int>(materials_.size()); }
    int GetResinModelCount() const { return static_cast<int>(resinModels_.size()); }
    int GetLayerHeightCount() const { return static_cast<int>(layerHeights_.size()); }
    int GetQualityCount() const { return static_cast<int>(qualities_.size()); }
    int GetTankCount() const { return static_cast<int>(tanks_.size()); }
    int GetProfileCount() const { return static_cast<int>(profiles_.size()); }

    QString GetMaterialName(int position) const;
    QString GetResinModelText(int position) const;
    QString GetLayerHeightText(int position) const;
    QString GetQualityText(int position) const;
    QString GetTankText(int position) const;
    QString GetProfileName(int position) const;

    int GetMaterialIndex() const { return material_; }
    int GetResinModelIndex() const { return resinModel_; }
    int GetLayerHeightIndex() const { return layerHeight_; }
    int GetQualityIndex() const { return quality_; }
    int GetTankIndex() const { return tank_; }
    int GetProfileIndex() const { return profile_; }

  private:
    int PrinterTypeOf() const;
    bool IsProfessional() const;
    void SelectPrinter(int position);
    void RebuildProfiles();
    void RebuildTanks();

    PrinterControlRefactoring* printerControl_;
    QMap<int, int> materialTank_;  // material -> its single tank
    QList<SearchingResult> printers_;
    QList<int> materials_;
    QList<int> resinModels_;
    QList<double> layerHeights_;
    QList<int> qualities_;
    QList<int> tanks_;
    QStringList profiles_;
    int printer_ = -1;
    int material_ = -1;
    int resinModel_ = -1;
    int layerHeight_ = -1;
    int quality_ = -1;
    int tank_ = -1;
    int profile_ = -1;
};
