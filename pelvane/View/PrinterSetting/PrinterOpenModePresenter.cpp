#include "View/PrinterSetting/PrinterOpenModePresenter.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "Common/JovResinSettingsWrapper.h"
#include "Controller/Printer/OpenModeData.h"
#include "Controller/Printer/OpenModeProfileParser.h"
#include "Controller/Printer/OpenModeValueLists.h"
#include "Controller/Printer/PrinterModels.h"
#include "Setting/PrinterSetting.h"
#include "View/PrinterSetting/PrinterOpenModeForm.h"

namespace {

/// The print settings' scale as the percent corrections of the scale row.
QSizeF PrintScalePercent() {
    const QSizeF scale = PrinterSetting::Instance().GetScale();
    // A new profile starts inside the scale row's range (the printer's
    // scale is 0 before its settings are read).
    const auto percent = [](double factor) {
        const double value = PrinterSetting::ScaleToPercentage(factor);
        return std::isfinite(value) ? std::clamp(value, -5.0, 5.0) : 0.0;
    };
    return QSizeF(percent(scale.width()), percent(scale.height()));
}

}  // namespace

PrinterOpenModePresenter::PrinterOpenModePresenter(PrinterOpenModeForm* form,
                                                   std::vector<int> powerTable, int printerType,
                                                   double layerHeightMm, QStringList profileNames,
                                                   QString currentProfile)
    : QObject(nullptr),
      form_(form),
      powerTable_(std::move(powerTable)),
      printerType_(printerType),
      layerHeightText_(JovResinSettingsWrapper::LayerHeightText(layerHeightMm)),
      currentProfile_(std::move(currentProfile)),
      profileNames_(std::move(profileNames)) {
    form_->SetSpeedList(GetSpeedList());
    connect(form_, &PrinterOpenModeForm::signalVisibilityChanged, this,
            &PrinterOpenModePresenter::OnVisibilityChanged);
    connect(form_, &PrinterOpenModeForm::signalNewProfile, this,
            &PrinterOpenModePresenter::OnNewProfile);
    connect(form_, &PrinterOpenModeForm::signalSaveProfile, this,
            &PrinterOpenModePresenter::OnSaveProfile);
    connect(form_, &PrinterOpenModeForm::signalDeleteProfile, this,
            &PrinterOpenModePresenter::OnDeleteProfile);
    connect(form_, &PrinterOpenModeForm::signalProfileChanged, this,
            &PrinterOpenModePresenter::OnProfileChanged);
    connect(form_, &PrinterOpenModeForm::signalReloadProfile, this,
            &PrinterOpenModePresenter::OnReloadProfile);
    int b = 0, r = 0, g = 0;
    SharesOf(printerType_, b, r, g);
    SetPowerLevelShares(b, r, g);
    form_->SetReadOnly(!HasOwnProfileFormat(printerType_));
}

PrinterOpenModePresenter::PrinterOpenModePresenter(PrinterOpenModeForm* form,
                                                   std::vector<int> powerTable, int printerType,
                                                   double layerHeightMm, int tankType,
                                                   QStringList profileNames, QString currentProfile)
    : PrinterOpenModePresenter(form, std::move(powerTable), printerType, layerHeightMm,
                               std::move(profileNames), std::move(currentProfile)) {
    tankType_ = tankType;
}

PrinterOpenModePresenter::~PrinterOpenModePresenter() = default;

void PrinterOpenModePresenter::ShowForm() {
    form_->show();
}

bool PrinterOpenModePresenter::HasOwnProfileFormat(int printerType) {
    return PrinterModelOf(printerType).openModeProfiles;
}

QString PrinterOpenModePresenter::DlpModelCode(int printerType) {
    // Models without a profile format of their own write the Zerin Ultrafine's.
    const PrinterModel& model = PrinterModelOf(printerType);
    const bool own = model.openModeProfiles && model.family == PrinterFamily::Standard;
    return QString::fromLatin1(own ? model.modelCode
                                   : PrinterModelOf(PRINTER_ZERIN_ULTRAFINE).modelCode);
}

void PrinterOpenModePresenter::SharesOf(int printerType, int& b, int& r, int& g) {
    if (FamilyOf(printerType) == PrinterFamily::Av120) {
        b = 24, r = 29, g = 47;
    } else {
        b = 15, r = 33, g = 52;
    }
}

bool PrinterOpenModePresenter::IsNameTaken(const QString& folder, const QString& name) {
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::System);
    // "." and ".." are entries of every folder, listed or not.
    entries << QStringLiteral(".") << QStringLiteral("..");
    const QString upper = name.toUpper();
    for (const QString& entry : entries)
        if (entry.toUpper() == upper) return true;
    return false;
}

void PrinterOpenModePresenter::OnVisibilityChanged(bool visible) {
    if (!visible) return;
    if (profileNames_.isEmpty()) {
        // Nothing can be created for a model without a format of its own.
        if (form_->IsReadOnly()) return;
        form_->ShowNewProfileDialog(false);
        return;
    }
    // Damaged files are listed too, so that their names can be understood
    // and freed.
    QStringList damaged;
    OpenModeData::Instance().GetDamagedFileList(damaged, printerType_);
    QStringList names = profileNames_;
    for (const QString& name : damaged)
        if (!names.contains(name)) names.append(name);
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // Marked before the list is shown, since showing it loads the current.
    form_->SetProfileList(names, currentProfile_, damaged);
}

void PrinterOpenModePresenter::OnNewProfile(QString name, bool& success) {
    success = true;
    if (form_->IsReadOnly() || IsNameTaken(OpenModeData::Instance().GetFolder(), name)) {
        success = false;
        return;
    }
    ApplyNewProfileValues();
    if (!SaveProfile(name)) {
        // Reported here; the form then adds nothing and the dialog stays.
        // The page shows the current profile's stored values again instead
        // of the new ones, which belong to no listed profile.
        if (outOfRangeKey_.isEmpty())
            form_->ShowSaveFailed(name);
        else
            form_->ShowValueOutOfRange(outOfRangeKey_);
        success = false;
        LoadProfile(form_->CurrentProfileName());
    }
}

void PrinterOpenModePresenter::OnSaveProfile(QString name) {
    if (form_->IsReadOnly()) return;
    const bool damaged = form_->IsProfileDamaged(name);
    if (damaged && !form_->ConfirmReplaceDamaged(name)) return;
    if (!SaveProfile(name)) {
        if (outOfRangeKey_.isEmpty())
            form_->ShowSaveFailed(name);
        else
            form_->ShowValueOutOfRange(outOfRangeKey_);
        return;
    }
    if (damaged) form_->SetProfileDamaged(name, false);
}

void PrinterOpenModePresenter::OnDeleteProfile(QString name) {
    const QString path = OpenModeData::Instance().ProfilePath(name);
    // A name that is no plain file name, the empty one included, names the
    // folder or something outside it: nothing is removed.
    if (path.isEmpty() || QFileInfo(path).isDir()) {
        qWarning() << "failed to remove file.";
        return;
    }
    if (QFileInfo::exists(path) && !QFile::remove(path)) qWarning() << "failed to remove file.";
}

void PrinterOpenModePresenter::OnProfileChanged(QString name) {
    LoadProfile(name);
}

void PrinterOpenModePresenter::OnReloadProfile(QString name) {
    LoadProfile(name);
}

void PrinterOpenModePresenter::LoadProfile(const QString& name) {
    const OpenModeData::ProfileCheck check =
        OpenModeData::Instance().CheckProfile(name, printerType_);
    if (check.state == OpenModeData::ProfileState::Missing) return;
    if (check.state != OpenModeData::ProfileState::Valid) {
        qWarning() << "Damaged profile" << name << check.key;
        // Neither its values nor the ones shown before belong to it: the
        // page shows a new profile's values, which Save can write over it.
        ApplyNewProfileValues();
        form_->SetProfileDamaged(name, true);
        if (!reportedDamaged_.contains(name)) {
            reportedDamaged_.append(name);
            form_->ShowProfileDamaged(name);
        }
        return;
    }
    switch (FamilyOf(printerType_)) {
        case PrinterFamily::Z10A:
            LoadProfileZ10A(name);
            break;
        case PrinterFamily::Av150:
            LoadProfileAV150(name);
            break;
        case PrinterFamily::Av120:
            LoadProfileAV120(name);
            break;
        default:
            LoadProfileZUF(name);
    }
}

template <class Record>
bool PrinterOpenModePresenter::InRange(const Record& record) {
    outOfRangeKey_ = OpenModeData::OutOfRangeKey(record);
    return outOfRangeKey_.isEmpty();
}

bool PrinterOpenModePresenter::SaveProfile(const QString& name) {
    outOfRangeKey_.clear();
    switch (FamilyOf(printerType_)) {
        case PrinterFamily::Z10A:
            return SaveProfileZ10A(name);
        case PrinterFamily::Av150:
            return SaveProfileAV150(name);
        case PrinterFamily::Av120:
            return SaveProfileAV120(name);
        default:
            return SaveProfileZUF(name);
    }
}

void PrinterOpenModePresenter::ApplyNewProfileValues() {
    switch (FamilyOf(printerType_)) {
        case PrinterFamily::Z10A:
            ApplyResinDefaultsZ10A(powerTable_);
            break;
        case PrinterFamily::Av150:
            ApplyResinDefaultsAV150(powerTable_);
            break;
        case PrinterFamily::Av120:
            ApplyResinDefaultsAV120(powerTable_);
            break;
        default:
            ApplyResinDefaultsZUF(powerTable_);
    }
}

void PrinterOpenModePresenter::LoadProfileZ10A(QString name) {
    Z10AProfile profile;
    if (!OpenModeData::Instance().ReadProfileZ10A(name, profile)) return;
    form_->SetZ10ACuringValues(profile.curing);
    form_->SetZ10APeelingValues(profile.peeling);
    form_->SetScaleValues(QSizeF(profile.SX, profile.SY));
}

bool PrinterOpenModePresenter::SaveProfileZ10A(QString name) {
    Z10AProfile profile;
    profile.curing = form_->GetZ10ACuringValues();
    profile.peeling = form_->GetZ10APeelingValues();
    const QSizeF scale = form_->GetScaleValues();
    profile.SX = scale.width();
    profile.SY = scale.height();
    profile.LayerHeight = layerHeightText_;
    if (!InRange(profile)) return false;
    return OpenModeData::Instance().WriteProfileZ10A(name, profile);
}

void PrinterOpenModePresenter::ApplyResinDefaultsZ10A(const std::vector<int>& row) {
    Z10AProfile profile;
    // A row too short for the family leaves both records at their defaults.
    OpenModeProfileParser(printerType_).TableToZ10AValues(row, profile.curing, profile.peeling);
    // A new profile starts inside every field's range.
    OpenModeData::ClampToRanges(profile);
    form_->SetZ10ACuringValues(profile.curing);
    form_->SetZ10APeelingValues(profile.peeling);
    form_->SetScaleValues(PrintScalePercent());
}

void PrinterOpenModePresenter::LoadProfileAV150(QString name) {
    AV150Profile profile;
    if (!OpenModeData::Instance().ReadProfileAV150(name, profile)) return;
    form_->SetAV150CuringValues(profile.curing);
    form_->SetAV150PeelingValues(profile.peeling);
    form_->SetScaleValues(QSizeF(profile.SX, profile.SY));
}

bool PrinterOpenModePresenter::SaveProfileAV150(QString name) {
    AV150Profile profile;
    profile.curing = form_->GetAV150CuringValues();
    profile.peeling = form_->GetAV150PeelingValues();
    const QSizeF scale = form_->GetScaleValues();
    profile.SX = scale.width();
    profile.SY = scale.height();
    profile.LayerHeight = layerHeightText_;
    if (!InRange(profile)) return false;
    return OpenModeData::Instance().WriteProfileAV150(name, profile);
}

void PrinterOpenModePresenter::ApplyResinDefaultsAV150(const std::vector<int>& row) {
    AV150Profile profile;
    OpenModeProfileParser(printerType_).TableToAV150Values(row, profile.curing, profile.peeling);
    OpenModeData::ClampToRanges(profile);
    form_->SetAV150CuringValues(profile.curing);
    form_->SetAV150PeelingValues(profile.peeling);
    form_->SetScaleValues(PrintScalePercent());
}

void PrinterOpenModePresenter::LoadProfileZUF(QString name) {
    DlpProfile profile;
    if (!OpenModeData::Instance().ReadProfileZUF(name, profile)) return;
    form_->SetCuringValues(profile.curing);
    form_->SetPeelingValues(profile.peeling);
    form_->SetAscendingValues(profile.ascending);
    form_->SetDescendingValues(profile.descending);
    form_->SetScaleValues(QSizeF(profile.SX, profile.SY));
}

bool PrinterOpenModePresenter::SaveProfileZUF(QString name) {
    DlpProfile profile;
    profile.curing = form_->GetCuringValues();
    profile.peeling = form_->GetPeelingValues();
    profile.ascending = form_->GetAscendingValues();
    profile.descending = form_->GetDescendingValues();
    const QSizeF scale = form_->GetScaleValues();
    profile.SX = scale.width();
    profile.SY = scale.height();
    profile.LayerHeight = layerHeightText_;
    if (!InRange(profile)) return false;
    return OpenModeData::Instance().WriteProfileZUF(name, profile, DlpModelCode(printerType_));
}

void PrinterOpenModePresenter::ApplyResinDefaultsZUF(const std::vector<int>& row) {
    DlpProfile profile;
    OpenModeProfileParser(printerType_)
        .TableToDlpValues(row, profile.curing, profile.peeling, profile.ascending,
                          profile.descending);
    OpenModeData::ClampToRanges(profile);
    form_->SetCuringValues(profile.curing);
    form_->SetPeelingValues(profile.peeling);
    form_->SetAscendingValues(profile.ascending);
    form_->SetDescendingValues(profile.descending);
    form_->SetScaleValues(PrintScalePercent());
}

void PrinterOpenModePresenter::LoadProfileAV120(QString name) {
    AV120Profile profile;
    if (!OpenModeData::Instance().ReadProfileAV120(name, profile)) return;
    form_->SetCuringValues(profile.curing);
    form_->SetPeelingValues(profile.peeling);
    form_->SetAscendingValues(profile.ascending);
    form_->SetDescendingValues(profile.descending);
    form_->SetScaleValues(QSizeF(profile.SX, profile.SY));
    form_->SetSmoothMode(profile.SmoothMode == 1);
}

bool PrinterOpenModePresenter::SaveProfileAV120(QString name) {
    AV120Profile profile;
    profile.curing = form_->GetCuringValues();
    profile.peeling = form_->GetPeelingValues();
    profile.ascending = form_->GetAscendingValues();
    profile.descending = form_->GetDescendingValues();
    const QSizeF scale = form_->GetScaleValues();
    profile.SX = scale.width();
    profile.SY = scale.height();
    profile.LayerHeight = layerHeightText_;
    profile.SmoothMode = form_->GetSmoothMode() ? 1 : 0;
    profile.TankType = tankType_;
    if (!InRange(profile)) return false;
    return OpenModeData::Instance().WriteProfileAV120(name, profile);
}

void PrinterOpenModePresenter::ApplyResinDefaultsAV120(const std::vector<int>& row) {
    AV120Profile profile;
    bool smoothMode = false;
    OpenModeProfileParser(printerType_)
        .TableToAV120Values(row, profile.curing, profile.peeling, profile.ascending,
                            profile.descending, smoothMode);
    OpenModeData::ClampToRanges(profile);
    form_->SetCuringValues(profile.curing);
    form_->SetPeelingValues(profile.peeling);
    form_->SetAscendingValues(profile.ascending);
    form_->SetDescendingValues(profile.descending);
    form_->SetScaleValues(PrintScalePercent());
    form_->SetSmoothMode(smoothMode);
}
