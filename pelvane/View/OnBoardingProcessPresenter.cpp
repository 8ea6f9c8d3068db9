#include "View/OnBoardingProcessPresenter.h"

#include <algorithm>

#include "Common/JovConfigWrapper.h"
#include "Common/JovResinSettingsWrapper.h"
#include "Common/Translation.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Setting/PrinterSetting.h"
#include "Setting/SettingKeys.h"
#include "View/PrinterSetting/OpenModeData.h"

namespace {

constexpr int kPrinterArvo120 = 5;
constexpr int kAnyTank = 2;

/// The index clamped into a list of count entries (-1 for an empty list).
int Clamp(int index, int count) {
    return index >= count ? count - 1 : index;
}

}  // namespace

OnBoardingProcessPresenter::OnBoardingProcessPresenter(PrinterControlRefactoring* printerControl)
    : printerControl_(printerControl) {
    for (int material : {17, 20, 21, 22, 23, 24}) materialTank_.insert(material, 1);
    for (int material : {4, 6}) materialTank_.insert(material, 0);
}

OnBoardingProcessPresenter::~OnBoardingProcessPresenter() = default;

int OnBoardingProcessPresenter::PrinterTypeOf() const {
    return printer_ >= 0 && printer_ < printers_.size() ? static_cast<int>(printers_[printer_].type)
                                                        : static_cast<int>(PRINTER_NONE);
}

bool OnBoardingProcessPresenter::IsProfessional() const {
    return material_ >= 0 && material_ < materials_.size() &&
           ResinKeyOf(materials_[material_]) == QLatin1String("L_PROFESSIONAL");
}

void OnBoardingProcessPresenter::LoadCurrentSetting(const SearchingResult& printer,
                                                    const ResinData& data, const QString&) {
    printers_ = {printer};
    SelectPrinter(0);

    SelectMaterial(data.resinIndex >= 0 && data.resinIndex < GetMaterialCount() ? data.resinIndex
                                                                                : 0);
    SelectResinModel(qMax(0, resinModels_.indexOf(data.materialCode)));
    SelectLayerHeight(qMax(0, layerHeights_.indexOf(data.layerHeight)));
    SelectQuality(qMax(0, qualities_.indexOf(data.quality)));
    if (!profiles_.isEmpty()) {
        int height = -1, tankCode = -1;
        bool smooth = false;
        SelectProfile(qMax(0, profiles_.indexOf(data.profilePath)), height, tankCode, smooth);
    }
    if (!tanks_.isEmpty()) SelectTank(qMax(0, tanks_.indexOf(data.tankType)));
}

void OnBoardingProcessPresenter::SelectPrinter(int position) {
    printer_ = position;
    const int type = PrinterTypeOf();
    JovResinSettingsWrapper& resins = JovResinSettingsWrapper::Instance();
    resins.Set_printertype(type);
    QList<int> materials;
    resins.GetResinMaterialTypes(materials);
    bool withoutProfessional = type == kPrinterArvo120;
    if (!withoutProfessional && (type == 1 || type == 2 || type == 6 || type == 8)) {
        const SearchingResult& printer = printers_[printer_];
        withoutProfessional = printer.connection == CONNECTOR_VIRTUAL || !printerControl_ ||
                              !printerControl_->IsOpenModeSupported();
    }
    if (withoutProfessional) {
        materials.erase(std::remove_if(materials.begin(), materials.end(),
                                       [](int material) {
                                           return ResinKeyOf(material) ==
                                                  QLatin1String("L_PROFESSIONAL");
                                       }),
                        materials.end());
    }
    materials_ = materials;
    material_ = resinModel_ = layerHeight_ = quality_ = tank_ = profile_ = -1;
    resinModels_.clear();
    layerHeights_.clear();
    qualities_.clear();
    tanks_.clear();
    profiles_.clear();
}

QString OnBoardingProcessPresenter::SelectMaterial(int position) {
    if (position < 0 || position >= GetMaterialCount()) return QString();
    material_ = position;
    QList<int> codes;
    JovResinSettingsWrapper::Instance().GetResinTypes(materials_[material_], codes);
    resinModels_ = codes;
    resinModel_ = Clamp(resinModel_, GetResinModelCount());
    RebuildProfiles();
    profile_ = Clamp(profile_, GetProfileCount());
    RebuildTanks();
    tank_ = Clamp(tank_, GetTankCount());
    return GetMaterialName(position);
}

void OnBoardingProcessPresenter::RebuildProfiles() {
    profiles_.clear();
    if (!IsProfessional()) return;
    QStringList names;
    OpenModeData::Instance().GetFileList(names, PrinterTypeOf(), QString(), kAnyTank);
    profiles_ << QString() << names;
}

void OnBoardingProcessPresenter::RebuildTanks() {
    tanks_.clear();
    if (PrinterTypeOf() != kPrinterArvo120) return;
    const int material = materials_[material_];
    if (materialTank_.contains(material))
        tanks_ << materialTank_.value(material);
    else
        tanks_ << 0 << 1;
}

void OnBoardingProcessPresenter::ReloadProfiles() {
    RebuildProfiles();
    profile_ = Clamp(profile_, GetProfileCount());
}

QString OnBoardingProcessPresenter::SelectResinModel(int position) {
    if (position < 0 || position >= GetResinModelCount()) return QString();
    resinModel_ = position;
    QList<double> heights;
    JovResinSettingsWrapper::Instance().GetLayerHeightsAll(materials_[material_],
                                                           resinModels_[resinModel_], heights);
    layerHeights_ = heights;
    layerHeight_ = Clamp(layerHeight_, GetLayerHeightCount());
    return GetResinModelText(position);
}

QString OnBoardingProcessPresenter::SelectLayerHeight(int position) {
    if (position < 0 || position >= GetLayerHeightCount()) return QString();
    layerHeight_ = position;
    QList<int> qualities;
    JovResinSettingsWrapper::Instance().GetPrintQuality(
        materials_[material_], resinModels_[resinModel_], layerHeights_[layerHeight_], qualities);
    qualities_ = qualities;
    quality_ = Clamp(quality_, GetQualityCount());
    return GetLayerHeightText(position);
}

QString OnBoardingProcessPresenter::SelectQuality(int position) {
    if (position < 0 || position >= GetQualityCount()) return QString();
    quality_ = PrinterTypeOf() == 2 && IsProfessional() ? qMin(1, GetQualityCount() - 1) : position;
    return GetQualityText(quality_);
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
    layerHeightPosition = -1;
    for (int i = 0; i < GetLayerHeightCount(); ++i) {
        if (GetLayerHeightText(i) == height) {
            layerHeightPosition = i;
            break;
        }
    }
    bool ok = false;
    const int code = tank.toInt(&ok);
    tankCode = ok ? code : -1;
    smooth = smoothMode == QLatin1String("1");
    profile_ = position;
    return profiles_[position];
}

bool OnBoardingProcessPresenter::IsSmoothModeAvailable() const {
    return PrinterTypeOf() == kPrinterArvo120 && profile_ <= 0;
}

bool OnBoardingProcessPresenter::IsSolidModeAvailable() const {
    return PrinterTypeOf() == 1 && resinModel_ >= 0 && resinModels_[resinModel_] == 14;
}

QString OnBoardingProcessPresenter::GetMaterialName(int position) const {
    if (position < 0 || position >= GetMaterialCount()) return QString();
    const QStringList names =
        JovResinSettingsWrapper::Instance().GetResinNames({materials_[position]});
    return names.value(0);
}

QString OnBoardingProcessPresenter::GetResinModelText(int position) const {
    return position >= 0 && position < GetResinModelCount()
               ? MaterialCodeToText(resinModels_[position])
               : QString();
}

QString OnBoardingProcessPresenter::GetLayerHeightText(int position) const {
    return position >= 0 && position < GetLayerHeightCount()
               ? JovResinSettingsWrapper::LayerHeightText(layerHeights_[position])
               : QString();
}

QString OnBoardingProcessPresenter::GetQualityText(int position) const {
    if (position < 0 || position >= GetQualityCount() || material_ < 0) return QString();
    return JovResinSettingsWrapper::Instance().GetQualityText(qualities_[position], PrinterTypeOf(),
                                                              materials_[material_]);
}

QString OnBoardingProcessPresenter::GetTankText(int position) const {
    if (position < 0 || position >= GetTankCount()) return QString();
    switch (tanks_[position]) {
        case 0:
            return Translation::Instance()->GetText("L_ZQFTM");
        case 1:
            return QStringLiteral("TF");
        default:
            return QStringLiteral("Unknow");
    }
}

QString OnBoardingProcessPresenter::GetProfileName(int position) const {
    return profiles_.value(position);
}

ResinData OnBoardingProcessPresenter::GetResinData() const {
    ResinData data;
    data.resin = material_ >= 0 ? materials_[material_] : data.resin;
    data.resinIndex = material_;
    data.materialCode = resinModel_ >= 0 ? resinModels_[resinModel_] : data.materialCode;
    data.materialCodeIndex = resinModel_;
    data.rowLevel = 0;
    data.layerHeight = layerHeight_ >= 0 ? layerHeights_[layerHeight_] : data.layerHeight;
    data.layerHeightIndex = layerHeight_;
    data.quality = quality_ >= 0 ? qualities_[quality_] : data.quality;
    data.qualityIndex = quality_;
    data.reserved = 3;
    data.profilePath = profile_ > 0 ? profiles_[profile_] : QString();
    data.tankType = tank_ >= 0 ? tanks_[tank_] : kAnyTank;
    return data;
}

SearchingResult OnBoardingProcessPresenter::GetSelectedPrinter() const {
    return printer_ >= 0 && printer_ < printers_.size() ? printers_[printer_] : SearchingResult();
}

void OnBoardingProcessPresenter::ApplySetting() {
    if (printerControl_) printerControl_->SetResinData(GetResinData());
    PrinterSetting& settings = PrinterSetting::Instance();
    settings.SetSolidMode(IsSolidModeAvailable());
    const int type = PrinterTypeOf();
    settings.SetSmoothMode(type != 1 && type != 2);
    JovConfigWrapper& config = JovConfigWrapper::Instance();
    config.setSettingsRegistry(DefaultModelKey(), config.toPrinterName(type));
}
