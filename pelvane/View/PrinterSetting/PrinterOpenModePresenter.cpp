/*
 * Serves the open-mode profile page: it answers the form's signals by checking, reading, writing
 * or removing a profile and shows the result through the form's setters. The printer's family
 * selects one of four profile types, and templates over Family<Profile> run the same load, save
 * and defaults sequences for each. The form's fields are the working copy: a new profile is first
 * put into them from the resin row, then saved by reading them back, as an edited one is. A failed
 * save leaves its reason in outOfRangeKey_, which is empty when the write itself failed.
 */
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
        // The finite check comes before the clamp because NaN compares false with both bounds and
        // would pass through std::clamp unchanged. A result of 7.2 becomes 5.0 and -100 becomes
        // -5.0, while NaN or an infinity becomes 0.0, which is no correction.
        const double value = PrinterSetting::ScaleToPercentage(factor);
        return std::isfinite(value) ? std::clamp(value, -5.0, 5.0) : 0.0;
    };
    return QSizeF(percent(scale.width()), percent(scale.height()));
}

/// What differs between the profile families: the store's read and write,
/// the form's fields, and the resin row's layout. The scale and the layer
/// height are common to all.
template <class Profile>
struct Family;

// The primary template is declared but not defined, so using a profile type without a
// specialization fails to compile. A new family needs the whole set of functions below, since the
// member templates of the presenter call them by name.
template <>
struct Family<Z10AProfile> {
    static bool Read(const QString& name, Z10AProfile& p) {
        return OpenModeData::Instance().ReadProfileZ10A(name, p);
    }
    static bool Write(const QString& name, const Z10AProfile& p, int printerType) {
        return OpenModeData::Instance().WriteProfileZ10A(name, p, printerType);
    }
    static void Show(PrinterOpenModeForm& form, const Z10AProfile& p) {
        form.SetZ10ACuringValues(p.curing);
        form.SetZ10APeelingValues(p.peeling);
    }
    // Empty because this family has no field beyond the common ones; the shared load and defaults
    // code calls it for every family, so it must exist.
    static void ShowExtra(PrinterOpenModeForm&, const Z10AProfile&) {}
    static void Take(PrinterOpenModeForm& form, Z10AProfile& p) {
        p.curing = form.GetZ10ACuringValues();
        p.peeling = form.GetZ10APeelingValues();
    }
    static void TakeExtra(PrinterOpenModeForm&, int, Z10AProfile&) {}
    static void FromRow(int printerType, const std::vector<int>& row, Z10AProfile& p) {
        // A row too short for the family leaves both records at their defaults.
        OpenModeProfileParser(printerType).TableToZ10AValues(row, p.curing, p.peeling);
        // A new profile starts inside every field's range.
        OpenModeData::ClampToRanges(p);
    }
};

template <>
struct Family<AV150Profile> {
    static bool Read(const QString& name, AV150Profile& p) {
        return OpenModeData::Instance().ReadProfileAV150(name, p);
    }
    static bool Write(const QString& name, const AV150Profile& p, int printerType) {
        return OpenModeData::Instance().WriteProfileAV150(name, p, printerType);
    }
    static void Show(PrinterOpenModeForm& form, const AV150Profile& p) {
        form.SetAV150CuringValues(p.curing);
        form.SetAV150PeelingValues(p.peeling);
    }
    static void ShowExtra(PrinterOpenModeForm&, const AV150Profile&) {}
    static void Take(PrinterOpenModeForm& form, AV150Profile& p) {
        p.curing = form.GetAV150CuringValues();
        p.peeling = form.GetAV150PeelingValues();
    }
    static void TakeExtra(PrinterOpenModeForm&, int, AV150Profile&) {}
    static void FromRow(int printerType, const std::vector<int>& row, AV150Profile& p) {
        OpenModeProfileParser(printerType).TableToAV150Values(row, p.curing, p.peeling);
        OpenModeData::ClampToRanges(p);
    }
};

/// The four records of the projector families (DlpProfile and AV120Profile).
template <class Profile>
void ShowDlp(PrinterOpenModeForm& form, const Profile& p) {
    form.SetCuringValues(p.curing);
    form.SetPeelingValues(p.peeling);
    form.SetAscendingValues(p.ascending);
    form.SetDescendingValues(p.descending);
}

// The counterpart of ShowDlp: a record added to one must be added to the other, or a save would
// store that record's defaults in place of what the page shows.
template <class Profile>
void TakeDlp(PrinterOpenModeForm& form, Profile& p) {
    p.curing = form.GetCuringValues();
    p.peeling = form.GetPeelingValues();
    p.ascending = form.GetAscendingValues();
    p.descending = form.GetDescendingValues();
}

template <>
struct Family<DlpProfile> {
    static bool Read(const QString& name, DlpProfile& p) {
        return OpenModeData::Instance().ReadProfileZUF(name, p);
    }
    // Unlike the other families' writers, this one is handed the model code text and not the
    // printer type number.
    static bool Write(const QString& name, const DlpProfile& p, int printerType) {
        return OpenModeData::Instance().WriteProfileZUF(
            name, p, PrinterOpenModePresenter::DlpModelCode(printerType));
    }
    static void Show(PrinterOpenModeForm& form, const DlpProfile& p) { ShowDlp(form, p); }
    static void ShowExtra(PrinterOpenModeForm&, const DlpProfile&) {}
    static void Take(PrinterOpenModeForm& form, DlpProfile& p) { TakeDlp(form, p); }
    static void TakeExtra(PrinterOpenModeForm&, int, DlpProfile&) {}
    static void FromRow(int printerType, const std::vector<int>& row, DlpProfile& p) {
        OpenModeProfileParser(printerType)
            .TableToDlpValues(row, p.curing, p.peeling, p.ascending, p.descending);
        OpenModeData::ClampToRanges(p);
    }
};

template <>
struct Family<AV120Profile> {
    static bool Read(const QString& name, AV120Profile& p) {
        return OpenModeData::Instance().ReadProfileAV120(name, p);
    }
    static bool Write(const QString& name, const AV120Profile& p, int printerType) {
        return OpenModeData::Instance().WriteProfileAV120(name, p, printerType);
    }
    static void Show(PrinterOpenModeForm& form, const AV120Profile& p) { ShowDlp(form, p); }
    /// After the scale, as the form expects the smooth mode last.
    static void ShowExtra(PrinterOpenModeForm& form, const AV120Profile& p) {
        // Only the value 1 counts as on; any other number shows as off, and TakeExtra then stores
        // it as 0.
        form.SetSmoothMode(p.SmoothMode == 1);
    }
    static void Take(PrinterOpenModeForm& form, AV120Profile& p) { TakeDlp(form, p); }
    static void TakeExtra(PrinterOpenModeForm& form, int tankType, AV120Profile& p) {
        p.SmoothMode = form.GetSmoothMode() ? 1 : 0;
        // The tank type has no field on the page. It comes from the presenter, so a save stores
        // the presenter's tank type and not the one read from the file.
        p.TankType = tankType;
    }
    static void FromRow(int printerType, const std::vector<int>& row, AV120Profile& p) {
        bool smoothMode = false;
        OpenModeProfileParser(printerType)
            .TableToAV120Values(row, p.curing, p.peeling, p.ascending, p.descending, smoothMode);
        OpenModeData::ClampToRanges(p);
        // The row's smooth mode, whatever the range of the stored field.
        p.SmoothMode = smoothMode ? 1 : 0;
    }
};

}  // namespace

// The form must not be null, as it is used right here. There is no QObject parent, so whoever
// creates the presenter has to delete it. The layer height is turned into text once, and every
// later save stores that same text.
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
    // The speed boxes are filled before any signal is connected, so they have their items when the
    // first profile is loaded into them.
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
    // The shares have to be in force before the first load, because the form's SetCuringValues
    // refills its power-level lists from them before it selects a value.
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
    // Assigned after the delegated constructor has finished. That is early enough, as the value is
    // first needed when an AV120 profile is saved.
    tankType_ = tankType;
}

PrinterOpenModePresenter::~PrinterOpenModePresenter() = default;

// Loads nothing itself: the list and the first profile follow from the form's visibility signal,
// handled in OnVisibilityChanged. The presenter must therefore exist before the form is shown.
void PrinterOpenModePresenter::ShowForm() {
    form_->show();
}

bool PrinterOpenModePresenter::HasOwnProfileFormat(int printerType) {
    return PrinterModelOf(printerType).openModeProfiles;
}

QString PrinterOpenModePresenter::DlpModelCode(int printerType) {
    // Models without a profile format of their own write the Zerin Ultrafine's.
    const PrinterModel& model = PrinterModelOf(printerType);
    // Both conditions are needed: a model of another family may have profiles of its own, but its
    // code does not belong in a file of this format. Such a model gets the fallback code, just
    // like one without profiles.
    const bool own = model.openModeProfiles && model.family == PrinterFamily::Standard;
    return QString::fromLatin1(own ? model.modelCode
                                   : PrinterModelOf(PRINTER_ZERIN_ULTRAFINE).modelCode);
}

// Each set of shares adds up to 100: 24 + 29 + 47 and 15 + 33 + 52. The order is b, r, g, and the
// constructor passes them on in that same order.
void PrinterOpenModePresenter::SharesOf(int printerType, int& b, int& r, int& g) {
    if (FamilyOf(printerType) == PrinterFamily::Av120) {
        b = 24, r = 29, g = 47;
    } else {
        b = 15, r = 33, g = 52;
    }
}

// Compares without regard to case, so with an entry "Resin" in the folder the name "RESIN" is
// taken. This keeps a new profile from replacing a file on file systems that ignore case. Folders
// count as entries too.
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
    // The comparison is case-sensitive and keeps a damaged name that is already in profileNames_
    // from being listed twice.
    for (const QString& name : damaged)
        if (!names.contains(name)) names.append(name);
    // Names that differ only in case compare equal, and the stable sort leaves them in their
    // earlier order: "b", "A" with the damaged "a" appended becomes "A", "a", "b".
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // Marked before the list is shown, since showing it loads the current.
    form_->SetProfileList(names, currentProfile_, damaged);
}

// The form reads success once its signal returns, so the result must be settled before this slot
// ends. A taken name is refused before the fields are touched, which leaves the values on the page
// as they were.
void PrinterOpenModePresenter::OnNewProfile(QString name, bool& success) {
    success = true;
    if (form_->IsReadOnly() || IsNameTaken(OpenModeData::Instance().GetFolder(), name)) {
        success = false;
        return;
    }
    // Must come before SaveProfile, which takes its values from the form: without it the new
    // profile would be a copy of whatever the page shows.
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
    // The mark is read before saving and removed only after a successful write, so a refused or
    // failed replacement leaves the profile marked as damaged.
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

// Removes the file and leaves the form's list alone. A file that is already gone counts as deleted
// and gives no warning.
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

// Checks the file before reading it, with three outcomes: a missing profile leaves the page
// unchanged, a damaged one shows a new profile's values, and a valid one is read as its family's
// type.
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
        // Each damaged name is reported once and then remembered, so selecting or reloading it
        // again does not bring the message back. The name is recorded before the message is shown.
        if (!reportedDamaged_.contains(name)) {
            reportedDamaged_.append(name);
            form_->ShowProfileDamaged(name);
        }
        return;
    }
    // SaveProfile and ApplyNewProfileValues map families to profile types in the same way. The
    // three must stay in step, or a profile would be written in one format and read in another.
    switch (FamilyOf(printerType_)) {
        case PrinterFamily::Z10A:
            LoadProfileOf<Z10AProfile>(name);
            break;
        case PrinterFamily::Av150:
            LoadProfileOf<AV150Profile>(name);
            break;
        case PrinterFamily::Av120:
            LoadProfileOf<AV120Profile>(name);
            break;
        default:
            LoadProfileOf<DlpProfile>(name);
    }
}

// Keeps the key of the offending field for the caller's message; an empty key means that the
// record is in range.
template <class Record>
bool PrinterOpenModePresenter::InRange(const Record& record) {
    outOfRangeKey_ = OpenModeData::OutOfRangeKey(record);
    return outOfRangeKey_.isEmpty();
}

bool PrinterOpenModePresenter::SaveProfile(const QString& name) {
    // Cleared first so that a key from an earlier attempt cannot make a later write failure look
    // like a range error.
    outOfRangeKey_.clear();
    switch (FamilyOf(printerType_)) {
        case PrinterFamily::Z10A:
            return SaveProfileOf<Z10AProfile>(name);
        case PrinterFamily::Av150:
            return SaveProfileOf<AV150Profile>(name);
        case PrinterFamily::Av120:
            return SaveProfileOf<AV120Profile>(name);
        default:
            return SaveProfileOf<DlpProfile>(name);
    }
}

void PrinterOpenModePresenter::ApplyNewProfileValues() {
    switch (FamilyOf(printerType_)) {
        case PrinterFamily::Z10A:
            ApplyResinDefaultsOf<Z10AProfile>();
            break;
        case PrinterFamily::Av150:
            ApplyResinDefaultsOf<AV150Profile>();
            break;
        case PrinterFamily::Av120:
            ApplyResinDefaultsOf<AV120Profile>();
            break;
        default:
            ApplyResinDefaultsOf<DlpProfile>();
    }
}

// The member templates are defined here, next to the Family specializations they need, and so can
// be instantiated only in this source file.
template <class Profile>
void PrinterOpenModePresenter::LoadProfileOf(const QString& name) {
    Profile profile;
    // The profile is read into a local object first, so a failed read leaves the fields on the
    // page untouched.
    if (!Family<Profile>::Read(name, profile)) return;
    Family<Profile>::Show(*form_, profile);
    form_->SetScaleValues(QSizeF(profile.SX, profile.SY));
    Family<Profile>::ShowExtra(*form_, profile);
}

template <class Profile>
bool PrinterOpenModePresenter::SaveProfileOf(const QString& name) {
    Profile profile;
    Family<Profile>::Take(*form_, profile);
    const QSizeF scale = form_->GetScaleValues();
    profile.SX = scale.width();
    profile.SY = scale.height();
    profile.LayerHeight = layerHeightText_;
    Family<Profile>::TakeExtra(*form_, tankType_, profile);
    // The range check follows the last assignment so that it covers the whole record, and precedes
    // the write so that a value out of range leaves the stored file as it was.
    if (!InRange(profile)) return false;
    return Family<Profile>::Write(name, profile, printerType_);
}

// Fills the page without writing a file. The scale comes from the print settings and not from the
// resin row, and the extra fields follow it in the same order as in LoadProfileOf.
template <class Profile>
void PrinterOpenModePresenter::ApplyResinDefaultsOf() {
    Profile profile;
    Family<Profile>::FromRow(printerType_, powerTable_, profile);
    Family<Profile>::Show(*form_, profile);
    form_->SetScaleValues(PrintScalePercent());
    Family<Profile>::ShowExtra(*form_, profile);
}
