#include "View/PrinterSetting/PrinterOpenModePresenter.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Common/JovResinSettingsWrapper.h"
#include "Controller/Printer/OpenModeData.h"
#include "Controller/Printer/OpenModeProfileParser.h"
#include "Controller/Printer/OpenModeValueLists.h"
#include "Setting/PrinterSetting.h"
#include "View/PrinterSetting/PrinterOpenModeForm.h"

namespace {

/// The print settings' scale as the percent corrections of the scale row.
QSizeF PrintScalePercent() {
    const QSizeF scale = PrinterSetting::Instance().GetScale();
    return QSizeF(PrinterSetting::ScaleToPercentage(scale.width()),
                  PrinterSetting::ScaleToPercentage(scale.height()));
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
    switch (printerType) {
        case 1:
        case 2:
        case 4:
        case 5:
        case 6:
        case 8:
            return true;
        default:
            return false;
    }
}

QString PrinterOpenModePresenter::DlpModelCode(int printerType) {
    switch (printerType) {
        case 6:
            return QStringLiteral("MZPRQMT53KVL");
        case 8:
            return QStringLiteral("MZPRQMT73KVL");
        default:
            return QStringLiteral("MZPRQMT33KVL");
    }
}

void PrinterOpenModePresenter::SharesOf(int printerType, int& b, int& r, int& g) {
    if (printerType == 5) {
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
    form_->SetProfileList(profileNames_, currentProfile_);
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
        form_->ShowSaveFailed(name);
        success = false;
        LoadProfile(form_->CurrentProfileName());
    }
}

void PrinterOpenModePresenter::OnSaveProfile(QString name) {
    if (form_->IsReadOnly()) return;
    if (!SaveProfile(name)) form_->ShowSaveFailed(name);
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
    switch (printerType_) {
        case 1:
            LoadProfileZ10A(name);
            break;
        case 2:
            LoadProfileAV150(name);
            break;
        case 5:
            LoadProfileAV120(name);
            break;
        default:
            LoadProfileZUF(name);
    }
}

bool PrinterOpenModePresenter::SaveProfile(const QString& name) {
    switch (printerType_) {
        case 1:
            return SaveProfileZ10A(name);
        case 2:
            return SaveProfileAV150(name);
        case 5:
            return SaveProfileAV120(name);
        default:
            return SaveProfileZUF(name);
    }
}

void PrinterOpenModePresenter::ApplyNewProfileValues() {
    switch (printerType_) {
        case 1:
            ApplyResinDefaultsZ10A(powerTable_);
            break;
        case 2:
            ApplyResinDefaultsAV150(powerTable_);
            break;
        case 5:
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
    return OpenModeData::Instance().WriteProfileZ10A(name, profile);
}

void PrinterOpenModePresenter::ApplyResinDefaultsZ10A(const std::vector<int>& row) {
    Z10ACuringValues curing;
    Z10APeelingValues peeling;
    // A row too short for the family leaves both records at their defaults.
    OpenModeProfileParser(printerType_).TableToZ10AValues(row, curing, peeling);
    form_->SetZ10ACuringValues(curing);
    form_->SetZ10APeelingValues(peeling);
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
    return OpenModeData::Instance().WriteProfileAV150(name, profile);
}

void PrinterOpenModePresenter::ApplyResinDefaultsAV150(const std::vector<int>& row) {
    AV150CuringValues curing;
    AV150PeelingValues peeling;
    OpenModeProfileParser(printerType_).TableToAV150Values(row, curing, peeling);
    form_->SetAV150CuringValues(curing);
    form_->SetAV150PeelingValues(peeling);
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
    return OpenModeData::Instance().WriteProfileZUF(name, profile, DlpModelCode(printerType_));
}

void PrinterOpenModePresenter::ApplyResinDefaultsZUF(const std::vector<int>& row) {
    DlpCuringValues curing;
    DlpPeelingValues peeling;
    DlpAscendingValues ascending;
    DlpDescendingValues descending;
    OpenModeProfileParser(printerType_)
        .TableToDlpValues(row, curing, peeling, ascending, descending);
    form_->SetCuringValues(curing);
    form_->SetPeelingValues(peeling);
    form_->SetAscendingValues(ascending);
    form_->SetDescendingValues(descending);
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
    return OpenModeData::Instance().WriteProfileAV120(name, profile);
}

void PrinterOpenModePresenter::ApplyResinDefaultsAV120(const std::vector<int>& row) {
    DlpCuringValues curing;
    DlpPeelingValues peeling;
    DlpAscendingValues ascending;
    DlpDescendingValues descending;
    bool smoothMode = false;
    OpenModeProfileParser(printerType_)
        .TableToAV120Values(row, curing, peeling, ascending, descending, smoothMode);
    form_->SetCuringValues(curing);
    form_->SetPeelingValues(peeling);
    form_->SetAscendingValues(ascending);
    form_->SetDescendingValues(descending);
    form_->SetScaleValues(PrintScalePercent());
    form_->SetSmoothMode(smoothMode);
}
