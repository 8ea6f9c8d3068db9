/*
 * Turns a step-by-step choice of printer, material, resin model, layer height and quality into one
 * ResinData record and the settings that go with it. Each select stores a position and refills the
 * list below it from JovResinSettingsWrapper, whose printer type SelectPrinter sets first, so
 * calls have to run from top to bottom. A refill clamps the index of the refilled list but leaves
 * the lists further down as they were. Tanks and profiles are rebuilt with the material.
 * ApplySetting hands the record to the printer control and stores the defaults, while
 * LoadCurrentSetting goes back from a record to list positions.
 */
#include "View/OnBoardingProcessPresenter.h"

#include <QDebug>

#include <array>
#include <initializer_list>

#include "Common/JovConfigWrapper.h"
#include "Common/JovResinSettingsWrapper.h"
#include "Common/Languages.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "Controller/Printer/OpenModeData.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterModels.h"
#include "Controller/Printer/PrinterSearching.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportSetting.h"
#include "Jovvxn/DcfStore.h"
#include "Jovvxn/PowerTableController.h"
#include "Setting/PrinterSetting.h"
#include "Setting/SettingKeys.h"

namespace {

// No tank list built here contains this value. It is passed when profiles are listed without
// regard to the tank, and GetResinData reports it while no tank is chosen.
constexpr int kAnyTank = 2;
constexpr int kSolidMaterialCode = 14;  // "F1"

/// The setting that holds the maker's resin information host.
QString ResinInfoHostKey() {
    return QStringLiteral("ResinInfoHost");
}

// The key is looked up at each call, so the tables below can hold plain keys and still be compared
// in the language current at that moment.
QString Tr(const char* key) {
    return Translation::Instance()->GetText(QString::fromLatin1(key));
}

/// Material -> the only tank it may use on the Arvo120 vR.
const std::array<std::pair<int, int>, 8> kMaterialTanks{{
    {4, 0},   // L_BLUE
    {6, 0},   // L_FLEX
    {17, 1},  // L_BLACK
    {20, 1},  // L_GREY_28
    {21, 1},  // L_ORANGE
    {22, 1},  // L_BROWN
    {23, 1},  // L_ORANGE_K2
    {24, 1},  // L_AQUA_GREEN
}};

// The order inside a group matters: GetCartridgeMaterialIndex tries the names from left to right
// and takes the first one the printer offers.
const std::initializer_list<std::initializer_list<const char*>> kEquivalentResins = {
    {"L_RIGID", "L_RIGID_ARVO"},
    {"L_GREY", "L_GREY_ARVO"},
    {"L_HIGH_TEMP", "L_HIGH_TEMP_BRISA", "L_HIGH_TEMP_ARVO"},
    {"L_CASTABLE", "L_CASTABLE_BRISA"},
    {"L_CASTABLE_F2", "L_CASTABLE_F2_BRISA"},
};

struct InfoRow {
    const char* key;
    const char* line;
    const char* page;
    const char* otherPage;  // for printer types other than 0 and 1; null: same page
};

// The array size has to match the number of rows: a larger size would still compile and leave rows
// with null pointers, which ResinInfoPageOf would read.
const std::array<InfoRow, 13> kInfoRows{{
    {"L_GREY", "zerin", "grey", nullptr},
    {"L_CASTABLE", "zerin", "castable-resin", "tessa-2"},
    {"L_CASTABLE_F2", "zerin", "tessa-1", nullptr},
    {"L_FLEX", "zerin", "flexible-resin", nullptr},
    {"L_RIGID", "zerin", "rigid", "tessa-3"},
    {"L_TOUGH", "zerin", "tough", nullptr},
    {"L_HIGH_TEMP", "zerin", "tessa-4", nullptr},
    {"L_HIGH_TEMP_BRISA", "Veltro300", "veltro-a", nullptr},
    {"L_HIGH_TEMP_ARVO", "Veltro300", "veltro-b", nullptr},
    {"L_GREY_ARVO", "Veltro300", "veltro-c", nullptr},
    {"L_CASTABLE_BRISA", "Veltro300", "veltro-d", nullptr},
    {"L_CASTABLE_F2_BRISA", "Veltro300", "veltro-e", nullptr},
    {"L_RIGID_ARVO", "Veltro300", "veltro-f", nullptr},
}};

}  // namespace

QString MaterialCodeText(int materialCode) {
    return MaterialCodeToText(materialCode);
}

// Any member finds its whole group, itself included: the text of L_HIGH_TEMP_BRISA returns all
// three high-temperature names, in table order and not with the asked name first.
QStringList GetEquivalentResinNames(const QString& resinName) {
    for (const auto& group : kEquivalentResins) {
        QStringList names;
        for (const char* key : group) names << Tr(key);
        if (names.contains(resinName)) return names;
    }
    return {resinName};
}

// Index 5 in a list of 3 becomes 2. An index that fell to -1 on an empty list stays -1 when the
// list fills again, until a select sets it.
int ClampIndex(int index, int count) {
    return index >= count ? count - 1 : index;
}

// The label picks the row and the printer family picks the page. L_CASTABLE gives "castable-resin"
// on Z10 and Z10A but "tessa-2" on other families; L_GREY has no second page and gives "grey"
// everywhere. An unknown label ends at the general "design-specs" page.
ResinInfoPage ResinInfoPageOf(const QString& materialLabel, int printerType) {
    for (const InfoRow& row : kInfoRows) {
        if (Tr(row.key) != materialLabel) continue;
        const PrinterFamily family = FamilyOf(printerType);
        const bool other =
            row.otherPage && family != PrinterFamily::Z10 && family != PrinterFamily::Z10A;
        return {QString::fromLatin1(row.line),
                QString::fromLatin1(other ? row.otherPage : row.page)};
    }
    return {QStringLiteral("zerin"), QStringLiteral("design-specs")};
}

QString ResinInfoRegionOf(int languageIndex) {
    return QLatin1String(LanguageInfo::At(languageIndex).resinInfoRegion);
}

// Heights are matched as exact key text with a decimal point, so pass GetLayerHeightText and not
// the localized text. Z10A at "0.05 mm" gives 100 mm for any material, whereas Av150 at "0.025 mm"
// gives 50 mm only for the three listed materials. An empty or other text falls through to the
// scene height, unlimited.
HeightLimit HeightLimitOf(int printerType, int material, const QString& layerHeightText,
                          double sceneHeightMm) {
    if (FamilyOf(printerType) == PrinterFamily::Z10A) {
        if (layerHeightText == QLatin1String("0.025 mm")) return {50.0f, true};
        if (layerHeightText == QLatin1String("0.05 mm")) return {100.0f, true};
    }
    if (FamilyOf(printerType) == PrinterFamily::Av150 &&
        (material == 0 || material == 5 || material == 17) &&
        layerHeightText == QLatin1String("0.025 mm"))
        return {50.0f, true};
    return {static_cast<float>(sceneHeightMm), false};
}

OnBoardingProcessPresenter::OnBoardingProcessPresenter(PrinterControlRefactoring* printerControl,
                                                       DcfStore* dcfStore)
    : printerControl_(printerControl), dcfStore_(dcfStore ? dcfStore : DcfStore::Instance()) {
    GetDcfFolderPath();  // creates the folder
    printerGroup_ = JovConfigWrapper::Instance().GetSupportedPrinterGroup();
    for (const auto& [material, tank] : kMaterialTanks) materialTank_.insert(material, tank);
    dcfStore_->Refresh();
}

OnBoardingProcessPresenter::~OnBoardingProcessPresenter() = default;

// Printers

int OnBoardingProcessPresenter::PrinterTypeOf() const {
    // The range test also covers the initial -1, so callers get PRINTER_NONE before any printer is
    // selected.
    return printer_ >= 0 && printer_ < printers_.size() ? static_cast<int>(printers_[printer_].type)
                                                        : static_cast<int>(PRINTER_NONE);
}

int OnBoardingProcessPresenter::CurrentMaterial() const {
    return material_ >= 0 && material_ < materials_.size() ? materials_[material_] : -1;
}

int OnBoardingProcessPresenter::CurrentResinModel() const {
    return resinModel_ >= 0 && resinModel_ < resinModels_.size() ? resinModels_[resinModel_] : -1;
}

void OnBoardingProcessPresenter::SearchPrintersAsync(QObject* context, std::function<void()> done) {
    // The group is copied into the callback, so both searches use the same one. The callback also
    // holds a plain this pointer, so the presenter has to live as long as context does.
    const int group = printerGroup_;
    PrinterSearching().SearchAsync(
        CONNECTOR_USB, group, context, [this, group, done](QList<SearchingResult> found) {
            printers_ =
                found.isEmpty() ? PrinterSearching().Search(CONNECTOR_VIRTUAL, group) : found;
            // Only the printer list and its index are renewed here. The material and lower lists
            // still belong to the earlier selection until the owner calls SelectPrinter.
            printer_ = ClampIndex(printer_, GetPrinterCount());
            done();
        });
}

void OnBoardingProcessPresenter::SetSinglePrinter(const SearchingResult& printer) {
    // With one entry, an earlier index of 3 becomes 0, but -1 stays -1: nothing is selected and no
    // cascade runs until SelectPrinter(0, ...).
    printers_ = {printer};
    printer_ = ClampIndex(printer_, GetPrinterCount());
}

PrinterItem OnBoardingProcessPresenter::GetPrinterItem(int position) const {
    if (position < 0 || position >= GetPrinterCount()) return {};
    const int type = printers_[position].type;
    return {JovConfigWrapper::Instance().toPrinterName(type),
            PrinterSetting::GetPrinterThumbnail(type)};
}

// The 0 returned without a match is also returned for an empty list, where SelectPrinter then
// refuses it.
int OnBoardingProcessPresenter::GetDefaultPrinterIndex() const {
    JovConfigWrapper& config = JovConfigWrapper::Instance();
    const QString model = config.getSettingsRegistry(DefaultModelKey(), QString());
    const int wanted =
        model.isEmpty() ? static_cast<int>(PRINTER_NONE) : config.toPrinterType(model);
    for (int i = 0; i < GetPrinterCount(); ++i)
        if (printers_[i].type == wanted) return i;
    return 0;
}

PrinterItem OnBoardingProcessPresenter::SelectPrinter(int position, bool connect) {
    if (position < 0 || position >= GetPrinterCount()) return {};
    // The index has to be set before the rest, because PrinterTypeOf and, through it,
    // GetLastMaterialIndex, RebuildTanks and RebuildProfiles read the type from it.
    printer_ = position;
    const int type = PrinterTypeOf();
    JovResinSettingsWrapper& resins = JovResinSettingsWrapper::Instance();
    // The wrapper and the open-mode data are shared instances, so both are switched to this type
    // before the cascade below queries them.
    resins.Set_printertype(type);
    OpenModeData::Instance() = OpenModeData(type);
    const PrinterItem item = GetPrinterItem(position);

    QList<int> materials;
    resins.GetResinMaterialTypes(materials);
    materials_ = materials;
    // The full list is kept apart because the withdrawal further down shortens materials_, while
    // an older stored material position counts in the full list.
    allMaterials_ = materials;
    material_ = ClampIndex(material_, static_cast<int>(materials_.size()));
    materialLabels_ = resins.GetResinNames(materials_);
    // GetLastMaterialIndex needs both material lists in place. The qMin keeps a stored position
    // inside the list; for an empty list it gives -1, which SelectMaterial refuses.
    SelectMaterial(qMin(GetLastMaterialIndex(type), GetMaterialCount() - 1));
    SelectResinModel(0);
    SelectLayerHeight(0);
    SelectQuality(0);

    // The connection is requested before the open-mode question below, which is answered by the
    // same printer control.
    if (connect && printerControl_) printerControl_->ConnectToPrinter(printers_[position], true);

    // Open mode needs a real printer that supports it; the Arvo120 vR has
    // none. The owner's next SelectMaterial rebuilds the lower lists.
    const OpenModeOffer offer = PrinterModelOf(type).openModeOffer;
    bool withdraw = offer == OpenModeOffer::Never;
    // A virtual printer or a missing printer control counts as no support, so the professional
    // material is withdrawn for them.
    if (offer == OpenModeOffer::WhenPrinterSupports)
        withdraw =
            IsVirtualPrinter() || !printerControl_ || !printerControl_->IsOpenModeSupported();
    const int professional = materials_.indexOf(kProfessionalResin);
    if (withdraw && professional >= 0) {
        // The choice stays the material it is; the withdrawn one gives way
        // to the first entry, not to its neighbour in the list.
        const int chosen = CurrentMaterial();
        // Codes and labels are parallel lists, so both lose the same position. With the
        // professional entry at 2 and the choice at 3, the choice moves to 2 and remains the same
        // material; had the professional entry itself been chosen, the index becomes 0, or -1 if
        // nothing is left.
        materials_.removeAt(professional);
        if (professional < materialLabels_.size()) materialLabels_.removeAt(professional);
        const int kept = materials_.indexOf(chosen);
        material_ = kept >= 0 ? kept : ClampIndex(0, GetMaterialCount());
    }
    return item;
}

SearchingResult OnBoardingProcessPresenter::GetSelectedPrinter() const {
    return printer_ >= 0 && printer_ < printers_.size() ? printers_[printer_] : SearchingResult();
}

bool OnBoardingProcessPresenter::IsVirtualPrinter() const {
    return GetSelectedPrinter().connection == CONNECTOR_VIRTUAL;
}

// Choices below the printer

QString OnBoardingProcessPresenter::SelectMaterial(int position) {
    if (position < 0 || position >= GetMaterialCount()) return QString();
    material_ = position;
    QList<int> codes;
    // The position was checked against the labels, whose count can differ from that of the codes,
    // so the codes need their own check. Without a code the resin model list becomes empty.
    if (position < materials_.size())
        JovResinSettingsWrapper::Instance().GetResinTypes(materials_[position], codes);
    resinModels_ = codes;
    // The resin model keeps its position where it can, but layer heights and qualities still
    // belong to the former material until SelectResinModel and SelectLayerHeight are called.
    resinModel_ = ClampIndex(resinModel_, GetResinModelCount());
    RebuildProfiles();
    RebuildTanks();
    return GetMaterialName(position);
}

void OnBoardingProcessPresenter::RebuildProfiles() {
    QStringList profiles;
    if (CurrentMaterial() == kProfessionalResin) {
        OpenModeData::Instance().GetFileList(profiles, PrinterTypeOf(), QString(), kAnyTank);
        // The empty entry at position 0 means no profile, so files start at 1.
        // IsSmoothModeAvailable relies on this with its test for profile_ <= 0. Other materials
        // get an empty list and the index -1.
        profiles.insert(0, QString());
    }
    profiles_ = profiles;
    profile_ = ClampIndex(profile_, GetProfileCount());
}

// Only the Av120 family has tanks to choose. Material 17 gives the list {1}, material 4 gives {0},
// and a material not in materialTank_ gives {0, 1}; on other families the list is empty and tank_
// becomes -1.
void OnBoardingProcessPresenter::RebuildTanks() {
    QList<int> tanks;
    if (FamilyOf(PrinterTypeOf()) == PrinterFamily::Av120) {
        const int material = CurrentMaterial();
        if (materialTank_.contains(material))
            tanks << materialTank_.value(material);
        else
            tanks << 0 << 1;
    }
    tanks_ = tanks;
    tank_ = ClampIndex(tank_, GetTankCount());
}

void OnBoardingProcessPresenter::ReloadProfiles() {
    RebuildProfiles();
}

QString OnBoardingProcessPresenter::SelectResinModel(int position) {
    // The material is checked as well, because the height query needs its code and -1 is none.
    if (position < 0 || position >= GetResinModelCount() || CurrentMaterial() < 0) return QString();
    resinModel_ = position;
    QList<double> heights;
    JovResinSettingsWrapper::Instance().GetLayerHeightsAll(CurrentMaterial(),
                                                           resinModels_[position], heights);
    layerHeights_ = heights;
    layerHeight_ = ClampIndex(layerHeight_, GetLayerHeightCount());
    return GetResinModelText(position);
}

QString OnBoardingProcessPresenter::SelectLayerHeight(int position) {
    if (position < 0 || position >= GetLayerHeightCount() || CurrentResinModel() < 0)
        return QString();
    layerHeight_ = position;
    QList<int> qualities;
    JovResinSettingsWrapper::Instance().GetPrintQuality(CurrentMaterial(), CurrentResinModel(),
                                                        layerHeights_[position], qualities);
    qualities_ = qualities;
    // A former quality index beyond the new list moves to its last entry, so a select of the layer
    // height can change the quality.
    quality_ = ClampIndex(quality_, GetQualityCount());
    return GetLayerHeightText(position);
}

QString OnBoardingProcessPresenter::SelectQuality(int position) {
    if (position < 0 || position >= GetQualityCount()) return QString();
    // Professional material on the Av150 family is held at the second quality, whichever position
    // was asked: three qualities give index 1, a single one gives 0.
    quality_ =
        FamilyOf(PrinterTypeOf()) == PrinterFamily::Av150 && CurrentMaterial() == kProfessionalResin
            ? qMin(1, GetQualityCount() - 1)
            : position;
    return GetQualityText(position);
}

QString OnBoardingProcessPresenter::SelectTank(int position) {
    if (position < 0 || position >= GetTankCount()) return QString();
    tank_ = position;
    return GetTankText(position);
}

QString OnBoardingProcessPresenter::SelectProfile(int position, int& layerHeightPosition,
                                                  int& tankCode, bool& smooth) {
    if (position < 0 || position >= GetProfileCount()) return QString();
    QString height, tank, smoothMode;
    OpenModeData::Instance().GetProfileSettings(profiles_[position], height, tank, smoothMode);
    // The profile's height is matched by key text, so "0.05 mm" finds the entry whose
    // GetLayerHeightText is the same. Only the position is reported: the layer height and tank
    // indexes stay untouched, and the caller has to select them.
    layerHeightPosition = -1;
    for (int i = 0; i < GetLayerHeightCount(); ++i) {
        if (GetLayerHeightText(i) == height) {
            layerHeightPosition = i;
            break;
        }
    }
    bool ok = false;
    const int code = tank.toInt(&ok);
    // Empty or non-numeric tank text becomes -1, so that it is not mistaken for tank code 0.
    tankCode = !tank.isEmpty() && ok ? code : -1;
    smooth = smoothMode == QLatin1String("1");
    profile_ = position;
    return profiles_[position];
}

QString OnBoardingProcessPresenter::GetMaterialName(int position) const {
    return materialLabels_.value(position);
}

QString OnBoardingProcessPresenter::GetResinModelText(int position) const {
    return position >= 0 && position < GetResinModelCount()
               ? MaterialCodeText(resinModels_[position])
               : QString();
}

QString OnBoardingProcessPresenter::GetLayerHeightText(int position) const {
    return position >= 0 && position < GetLayerHeightCount()
               ? JovResinSettingsWrapper::LayerHeightText(layerHeights_[position])
               : QString();
}

QString OnBoardingProcessPresenter::GetShownLayerHeightText(int position) const {
    return position >= 0 && position < GetLayerHeightCount()
               ? JovResinSettingsWrapper::ShownLayerHeightText(layerHeights_[position])
               : QString();
}

QString OnBoardingProcessPresenter::GetQualityText(int position) const {
    if (position < 0 || position >= GetQualityCount()) return QString();
    return JovResinSettingsWrapper::Instance().GetQualityText(qualities_[position], PrinterTypeOf(),
                                                              CurrentMaterial());
}

QString OnBoardingProcessPresenter::GetTankText(int position) const {
    if (position < 0 || position >= GetTankCount()) return QString();
    switch (tanks_[position]) {
        case 0:
            return Tr("L_ZQFTM");
        case 1:
            return QStringLiteral("TF");
        default:
            return QStringLiteral("Unknow");
    }
}

QString OnBoardingProcessPresenter::GetProfileName(int position) const {
    return profiles_.value(position);
}

int OnBoardingProcessPresenter::GetInitialMaterialIndex() const {
    // With an empty material list this is -1 for a virtual printer and 0 for a real one;
    // SelectMaterial refuses both.
    if (!IsVirtualPrinter()) return GetCartridgeMaterialIndex();
    return qMin(GetLastMaterialIndex(PrinterTypeOf()), GetMaterialCount() - 1);
}

int OnBoardingProcessPresenter::GetCartridgeMaterialIndex() const {
    if (IsVirtualPrinter() || !printerControl_) return 0;
    const QString name =
        JovResinSettingsWrapper::Instance().GetResinText(printerControl_->GetResinInfo().resinId);
    if (name.isEmpty()) return 0;
    // A cartridge can carry a sibling name of what the list offers. For the text of L_GREY_ARVO,
    // the text of L_GREY is tried first, so its position wins when both are listed.
    for (const QString& equivalent : GetEquivalentResinNames(name)) {
        const int position = materialLabels_.indexOf(equivalent);
        if (position >= 0) return position;
    }
    return 0;
}

int OnBoardingProcessPresenter::GetLastMaterialIndex(int printerType) const {
    const QString keySetting = GetLastResinSelectedKey(printerType);
    if (keySetting.isEmpty()) return 0;
    JovConfigWrapper& config = JovConfigWrapper::Instance();
    const QString resinKey = config.getSettingsRegistry(keySetting, QString());
    const int position =
        config.getSettingsRegistry(GetLastResinSelectedIndex(printerType), QStringLiteral("0"))
            .toInt();
    // allMaterials_ belongs to the selected printer, so an older stored position can be translated
    // only for that type; for another type it is returned as stored, without a range check.
    const bool selected = printerType == PrinterTypeOf();
    int material = -1;
    if (!resinKey.isEmpty()) {
        for (int candidate : allMaterials_)
            if (ResinKeyOf(candidate) == resinKey) material = candidate;
    } else if (selected) {
        // The older form: a position in the printer's whole list.
        material = allMaterials_.value(position, -1);
    } else {
        return position;
    }
    // In a full list with the professional entry at 2, the older position 3 names the material now
    // at 2 once that entry is withdrawn. A missing material gives -1 from indexOf and so 0.
    return qMax(0, materials_.indexOf(material));
}

// Applying and loading

ResinData OnBoardingProcessPresenter::GetResinData() const {
    ResinData data;
    // Fields without a valid choice keep the default of ResinData, whereas the index fields take
    // the raw index, which can be -1.
    if (CurrentMaterial() >= 0) data.resin = CurrentMaterial();
    data.resinIndex = material_;
    if (CurrentResinModel() >= 0) data.materialCode = CurrentResinModel();
    data.materialCodeIndex = resinModel_;
    data.rowLevel = 0;
    if (layerHeight_ >= 0 && layerHeight_ < layerHeights_.size())
        data.layerHeight = layerHeights_[layerHeight_];
    data.layerHeightIndex = layerHeight_;
    if (quality_ >= 0 && quality_ < qualities_.size()) data.quality = qualities_[quality_];
    data.qualityIndex = quality_;
    data.reserved = 3;
    data.profilePath = profiles_.value(profile_);
    data.tankType = tank_ >= 0 && tank_ < tanks_.size() ? tanks_[tank_] : kAnyTank;
    return data;
}

void OnBoardingProcessPresenter::UpdateHeightLimit() {
    // Selecting the current height again also refills the qualities and can clamp quality_, so
    // this has to come before GetResinData is read. With no height chosen the text is empty and
    // the scene height applies.
    const QString heightText = SelectLayerHeight(layerHeight_);
    const HeightLimit limit = HeightLimitOf(PrinterTypeOf(), CurrentMaterial(), heightText,
                                            SceneSetting::Instance()->PlatformHeight());
    heightLimit_ = limit.limitMm;
    heightLimited_ = limit.limited;
}

void OnBoardingProcessPresenter::ApplySetting() {
    UpdateHeightLimit();
    SupportSetting& support = SupportSetting::Instance();
    // Material 6, L_FLEX in the tank table above, gets its own support values on Av150: density 2
    // and contact 1.0. Every other choice sets 1 and 0.8 again, so the flex values do not linger
    // after a change.
    const bool flex = FamilyOf(PrinterTypeOf()) == PrinterFamily::Av150 && CurrentMaterial() == 6;
    support.SetAutoDensity(flex ? 2 : 1);
    support.SetContactDiameter(flex ? 1.0 : 0.8);
    if (printerControl_) printerControl_->SetResinData(GetResinData());
    PrinterSetting& settings = PrinterSetting::Instance();
    settings.SetSolidMode(IsSolidModeAvailable());
    settings.SetSmoothMode(GetSmoothModeDefault());
    // The file name is taken from the store at this moment, so a later SelectDcfFile reaches the
    // printer setting only with another ApplySetting.
    settings.SetDcfFileName(dcfStore_->CurrentFileName());
    SaveDefaults();
}

void OnBoardingProcessPresenter::SaveDefaults() {
    const int type = PrinterTypeOf();
    if (type == PRINTER_NONE) return;
    JovConfigWrapper& config = JovConfigWrapper::Instance();
    config.setSettingsRegistry(DefaultModelKey(), config.toPrinterName(type));
    // Only the types with a last-material setting keep one.
    const QString key = GetLastResinSelectedIndex(type);
    // The position is stored beside the resin key, but GetLastMaterialIndex uses it only when no
    // key is stored, because a position shifts when the list does.
    if (!key.isEmpty()) config.setSettingsRegistry(key, QString::number(material_));
    // What the choice is, for the next start whose list may differ.
    const QString resinKey = GetLastResinSelectedKey(type);
    if (!resinKey.isEmpty() && CurrentMaterial() >= 0)
        config.setSettingsRegistry(resinKey, ResinKeyOf(CurrentMaterial()));
    if (FamilyOf(type) == PrinterFamily::Av120) dcfStore_->SaveCurrent();
}

void OnBoardingProcessPresenter::LoadCurrentSetting(const SearchingResult& printer,
                                                    const ResinData& data, const QString&) {
    // Each select refills the list that the next line searches, so this order has to stay. The
    // printer is selected without connecting to it.
    printers_ = {printer};
    SelectPrinter(0, false);
    // A choice no longer offered falls back to the first entry.
    SelectMaterial(data.resinIndex >= 0 && data.resinIndex < GetMaterialCount() ? data.resinIndex
                                                                                : 0);
    // From here on, entries are found by value and not by the stored index. indexOf gives -1 for a
    // value no longer listed, which qMax turns into the first entry; layer heights have to be
    // exactly equal to match.
    SelectResinModel(qMax(0, resinModels_.indexOf(data.materialCode)));
    SelectLayerHeight(qMax(0, layerHeights_.indexOf(data.layerHeight)));
    SelectQuality(qMax(0, qualities_.indexOf(data.quality)));
    const int profile = qMax(0, profiles_.indexOf(data.profilePath));
    // An unknown path gives 0, the empty entry for no profile. With an empty list the test fails
    // and profile_ keeps its -1.
    if (profile < GetProfileCount()) profile_ = profile;
    // A record saved without a tank holds kAnyTank, which is in no list, so it selects the first
    // tank where there are tanks.
    const int tank = qMax(0, tanks_.indexOf(data.tankType));
    if (tank < GetTankCount()) tank_ = tank;
}

bool OnBoardingProcessPresenter::GetSmoothModeDefault() const {
    const int type = PrinterTypeOf();
    if (IsLaserFamily(FamilyOf(type)) || type == PRINTER_NONE) return false;
    const ResinData data = GetResinData();
    // For Av120 the power table of the current choice holds the answer; if it cannot be loaded,
    // smooth mode is off. The other families below fall back to on.
    if (FamilyOf(type) == PrinterFamily::Av120) {
        PowerTableController table(type, nullptr);
        if (!table.LoadTable(data)) {
            qWarning() << "LoadTable failure";
            return false;
        }
        return table.GetSmoothMode();
    }
    if (data.quality == QUALITY_FINE) return true;
    PowerTableController table(type, nullptr);
    // Only standard quality with a loaded table can still turn smooth mode off. Table value 9 does
    // so at any height, value 22 only at 0.1: value 22 at 0.05 gives true.
    if (!table.LoadTable(data) || data.quality != QUALITY_STANDARD) return true;
    const int value = table.GetTableValue1();
    if (value == 9) return false;
    if (value == 22 && data.layerHeight == 0.1) return false;
    return true;
}

bool OnBoardingProcessPresenter::IsSmoothModeAvailable() const {
    return FamilyOf(PrinterTypeOf()) == PrinterFamily::Av120 && profile_ <= 0;
}

bool OnBoardingProcessPresenter::IsSolidModeAvailable() const {
    return FamilyOf(PrinterTypeOf()) == PrinterFamily::Z10A &&
           CurrentResinModel() == kSolidMaterialCode;
}

QString OnBoardingProcessPresenter::GetResinInfoUrl() const {
    if (material_ < 0) return QString();
    const QString host =
        JovConfigWrapper::Instance().getSettingsRegistry(ResinInfoHostKey(), QString());
    if (host.isEmpty()) return QString();
    const ResinInfoPage page = ResinInfoPageOf(GetMaterialName(material_), PrinterTypeOf());
    // The four-argument arg() fills all places in one pass, so a percent sign in the host setting
    // is not taken for a further place marker.
    return QStringLiteral("http://%1/%2/%3/%4")
        .arg(host, page.line, ResinInfoRegionOf(Translation::Instance()->GetLanguageIndex()),
             page.page);
}

// Calibration files

int OnBoardingProcessPresenter::GetCurrentDcfIndex() const {
    // No calibration list is copied into the presenter; every question goes to the store.
    // Positions held by a caller should be asked for again after an import or a delete.
    return dcfStore_->CurrentIndex();
}

int OnBoardingProcessPresenter::GetDcfCount() const {
    return dcfStore_->Count();
}

QString OnBoardingProcessPresenter::GetDcfName(int position) const {
    return dcfStore_->NameAt(position);
}

int OnBoardingProcessPresenter::GetStoredDcfIndex() const {
    return qMax(0, dcfStore_->StoredIndex());
}

QString OnBoardingProcessPresenter::SelectDcfFile(int position) {
    if (position < 0 || position >= dcfStore_->Count()) return QString();
    dcfStore_->SetCurrentIndex(position);
    return dcfStore_->CurrentName();
}

bool OnBoardingProcessPresenter::ImportDcfFile(const QString& path) {
    return dcfStore_->Import(path);
}

void OnBoardingProcessPresenter::DeleteDcfFile(const QString& baseName) {
    dcfStore_->Delete(baseName);
}
