/*
 * Keeps printer profiles as encrypted JSON objects in one folder and turns them into typed records
 * and back. A read goes from ProfilePath through ReadContent, Decrypt and ParseObject to
 * ReadRecord, which fills a copy through Walk and hands it over only when no key failed. A write
 * runs the field tables through a Writer and clamping runs them through a Clamper, so a key added
 * to a shared table reaches all three. Listing and checking use the same reader and so agree on
 * what is damaged. The mutex guards the printer type and the folder, not the files.
 */
#include "Controller/Printer/OpenModeData.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>
#include <variant>

#include "Common/JovConfigWrapper.h"
#include "Common/JovCryptology.h"
#include "Common/PathHelper.h"
#include "Common/StringHelper.h"
#include "Controller/Printer/OpenModeFields.h"
#include "Controller/Printer/OpenModeValueLists.h"
#include "Controller/Printer/PrinterModels.h"
#include "JovFile/ReplacingFile.h"

namespace {

/// Profile files are tiny; anything larger is not one.
constexpr qint64 kMaxProfileBytes = 1 << 20;

QString Decrypt(const QByteArray& content, const QString& key) {
    return JovCryptology::Instance().Decrypt_AES_ECB_PKSC7_BASE64(QString::fromLatin1(content),
                                                                  key);
}

/// The content of a file that can be a profile; empty otherwise.
QByteArray ReadContent(const QString& path) {
    if (path.isEmpty()) return {};
    QFile file(path);
    // The file test comes before the open, so a directory among the entries of GetFileList ends
    // here as empty content and is skipped there.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return {};
    const qint64 size = file.size();
    // A file of exactly 1048576 bytes is still read; one byte more gives empty content, which
    // callers cannot tell from a missing file.
    if (size > kMaxProfileBytes) {
        qWarning() << "Not a profile, too large:" << path;
        return {};
    }
    // Only the bytes the file holds: a read of the largest size would first
    // allocate that much for every profile of a listing.
    return file.read(size);
}

QJsonObject ParseObject(const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that does not parse, an array and a bare {} all come back as an empty object, which the
    // callers take as "no profile".
    return document.isObject() ? document.object() : QJsonObject();
}

/// Values of a profile object, each in the read form of its field type. A
/// value that is no JSON text, does not convert to its field's type or lies
/// outside the field's range makes the profile damaged; the first such key
/// is kept. A missing key, or an empty text, reads as its type's "missing"
/// value (0, false, an empty text) and is no damage.
class Reader {
  public:
    explicit Reader(const QJsonObject& object) : object_(object) {}
    // Unlike Value this marks nothing: a missing key and a JSON number both give an empty text.
    QString Text(const QString& key) const { return object_.value(key).toString(); }
    /// The text of a key that is missing or holds a text; false (the key
    /// then marked bad) for any other JSON value.
    bool Value(const QString& key, QString& text) {
        const QJsonValue value = object_.value(key);
        // A number has to be caught here, since toString would turn it into an empty text and it
        // would pass as missing. So "SX": "1" is accepted, while "SX": 1 marks SX as bad.
        if (value.isUndefined() || value.isString()) {
            text = value.toString();
            return true;
        }
        Fail(key);
        return false;
    }
    void Fail(const QString& key) {
        if (badKey_.isEmpty()) badKey_ = key;
    }
    const QString& BadKey() const { return badKey_; }

  private:
    QJsonObject object_;
    QString badKey_;
};
/// A profile object under construction, each value in its written form.
class Writer {
  public:
    void Text(const QString& key, const QString& value) { object_.insert(key, value); }
    void Int(const QString& key, int value) { Text(key, QString::number(value)); }
    void Decimal(const QString& key, double value) { Text(key, QString::number(value, 'g', 6)); }
    void Flag(const QString& key, bool value) { Text(key, BoolToString(value)); }
    QString Json() const {
        return QString::fromUtf8(QJsonDocument(object_).toJson(QJsonDocument::Indented));
    }
    const QJsonObject& Object() const { return object_; }

  private:
    QJsonObject object_;
};

// Each family's keys come from its field tables, which the reader, the
// writer and the profile editor share.
template <class Group>
void Field(Reader& r, const OpenModeField<Group>& f, int& v) {
    const QString key = QLatin1String(f.key);
    QString text;
    if (!r.Value(key, text)) return;
    // Returns before the range check, so a missing key gives 0 even where the range starts above
    // 0. Once such a 0 is written out as "0" it is no longer missing, and the range check then
    // refuses it.
    if (text.isEmpty()) {
        v = 0;
        return;
    }
    bool ok = true;
    const int value = text.toInt(&ok);
    const std::optional<OpenModeRange> range = RangeOf(f);
    // The whole text has to be an integer: "12a" and "1.5" both fail the key, and v keeps its
    // former value.
    if (!ok || (range && !range->Contains(value))) return r.Fail(key);
    v = value;
}
template <class Group>
void Field(Reader& r, const OpenModeField<Group>& f, double& v) {
    const QString key = QLatin1String(f.key);
    QString text;
    if (!r.Value(key, text)) return;
    if (text.isEmpty()) {
        v = 0;
        return;
    }
    bool ok = true;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return r.Fail(key);
    // A speed between the list's entries stands for code 0, "not listed".
    if (f.IsSpeed() && (value < CodeToSpeed(10) || value > CodeToSpeed(6))) return r.Fail(key);
    const std::optional<OpenModeRange> range = RangeOf(f);
    if (range && !range->Contains(value)) return r.Fail(key);
    v = value;
}
template <class Group>
void Field(Reader& r, const OpenModeField<Group>& f, bool& v) {
    QString text;
    // The key fails only for a JSON value that is no text; how the text itself is understood is
    // left to StringToBool.
    if (r.Value(QLatin1String(f.key), text)) v = StringToBool(text);
}
template <class Group>
void Field(Reader& r, const OpenModeField<Group>& f, QString& v) {
    QString text;
    if (r.Value(QLatin1String(f.key), text)) v = text;
}
/// Brings every value into its field's range.
struct Clamper {};
template <class Group>
void Field(Clamper&, const OpenModeField<Group>& f, int& v) {
    if (const std::optional<OpenModeRange> range = RangeOf(f))
        v = std::clamp(v, static_cast<int>(range->min), static_cast<int>(range->max));
}
template <class Group>
void Field(Clamper&, const OpenModeField<Group>& f, double& v) {
    const std::optional<OpenModeRange> range = RangeOf(f);
    if (!range) return;
    // NaN compares false with both ends, so std::clamp would hand it back unchanged. It becomes
    // the minimum instead, and so do both infinities.
    v = std::isfinite(v) ? std::clamp(v, range->min, range->max) : range->min;
}
// Flags and texts have no range. These empty overloads are still needed, because the visitor in
// Walk must compile for every member type a field can hold.
template <class Group>
void Field(Clamper&, const OpenModeField<Group>&, bool&) {}
template <class Group>
void Field(Clamper&, const OpenModeField<Group>&, QString&) {}

void Field(Writer& w, const QString& key, const int& v) {
    w.Int(key, v);
}
void Field(Writer& w, const QString& key, const double& v) {
    w.Decimal(key, v);
}
void Field(Writer& w, const QString& key, const bool& v) {
    w.Flag(key, v);
}
void Field(Writer& w, const QString& key, const QString& v) {
    w.Text(key, v);
}

/// Reads or writes every field of a table.
template <class Io, class Group, class Target>
requires(!std::is_same_v<Io, Writer>) void Walk(Io& io, openmode_fields::Table<Group> fields,
                                                Target& target) {
    // The table's group is the target's own type or a base of it, so a table written for a base
    // also serves the records derived from it.
    Group& group = target;
    for (const OpenModeField<Group>& f : fields)
        std::visit([&](auto member) { Field(io, f, group.*member); }, f.member);
}
// Takes the target as const, so that BadKeyOf can write a record it must not change. The
// constraint on the other Walk keeps Writer out of it: for a non-const record it would be the
// better match, and no Field overload takes a Writer together with a table entry.
template <class Group, class Target>
void Walk(Writer& w, openmode_fields::Table<Group> fields, const Target& target) {
    const Group& group = target;
    for (const OpenModeField<Group>& f : fields)
        std::visit([&](auto member) { Field(w, QLatin1String(f.key), group.*member); }, f.member);
}

template <class Io, class Record>
void ProjectorRecord(Io& io, Record& p) {
    using namespace openmode_fields;
    // Io decides what happens to the fields: a Reader fills them, a Clamper changes them in place
    // and a Writer copies them out. Record is deduced as const when BadKeyOf writes.
    Walk(io, Table<C>(kDlpCuring), p.curing);
    Walk(io, Table<M>(kDlpPeeling), p.peeling);
    Walk(io, Table<M>(kDlpAscending), p.ascending);
    Walk(io, Table<D>(kDlpDescending), p.descending);
    Walk(io, Table<P>(kDlpProfile), p);
}

template <class Io, class Record>
void Z10ARecord(Io& io, Record& p) {
    using namespace openmode_fields;
    Walk(io, Table<L>(kZ10ACuring), p.curing);
    Walk(io, Table<ZP>(kZ10APeeling), p.peeling);
    Walk(io, Table<ZR>(kZ10AProfile), p);
}

/// Every key but the grey-level scales, which only the reader takes.
template <class Io, class Record>
void AV150Record(Io& io, Record& p) {
    using namespace openmode_fields;
    Walk(io, Table<L>(kAV150Curing), p.curing);
    Walk(io, Table<AP>(kAV150Peeling), p.peeling);
    Walk(io, Table<AR>(kAV150Profile), p);
}

void Fill(Reader& r, OpenModeParamZ10A& p) {
    Z10ARecord(r, p);
}
void Fill(Reader& r, OpenModeParamAV150& p) {
    AV150Record(r, p);
    // These keys are in no other walk, so neither ClampToRanges nor OutOfRangeKey looks at them,
    // and WriteProfileAV150 does not write them.
    Walk(r, openmode_fields::Table<OpenModeParamAV150>(openmode_fields::kAV150ReadOnly), p);
}
void Fill(Reader& r, OpenModeParamZUF& p) {
    ProjectorRecord(r, p);
}
void Fill(Reader& r, OpenModeParamAV120& p) {
    ProjectorRecord(r, p);
    QString text;
    // The text passes through a digit first, so each text ends as 0 or 1 and only a JSON value of
    // another type can fail this key.
    if (r.Value(QStringLiteral("SmoothMode"), text))
        p.SmoothMode = OpenModeData::BoolTextToDigit(text).toInt();
    if (r.Value(QStringLiteral("TankType"), text)) {
        // Tank digits are 0 and 1; a missing tank is the first.
        const QString digit = OpenModeData::TankCodeToDigit(text);
        // TankCodeToDigit hands unknown texts back unchanged, which is what lets them be caught
        // here: "TF" becomes 1, an empty text converts to 0, and "7" stays "7" and fails the key.
        if (digit.isEmpty() || digit == QLatin1String("0") || digit == QLatin1String("1"))
            p.TankType = digit.toInt();
        else
            r.Fail(QStringLiteral("TankType"));
    }
}

/// Reads a whole record; the record is changed only when every value is
/// valid. badKey, when given, gets the first key that is not.
template <class Record>
bool ReadRecord(const QJsonObject& object, Record& record, QString* badKey = nullptr) {
    // badKey is left as it was in this case, so false with an empty key means there was no object
    // at all.
    if (object.isEmpty()) return false;
    Reader r(object);
    // Work is done on a copy, so a bad key found late cannot leave the caller with a half-filled
    // record. A missing key does not keep the caller's value: it resets the field to 0, false or
    // an empty text.
    Record read = record;
    QString code;
    // The code is only stored, not compared with a printer type; matching profiles to a model is
    // done by the two listings.
    if (r.Value(QStringLiteral("ModelCode"), code)) read.ModelCode = code;
    Fill(r, read);
    if (!r.BadKey().isEmpty()) {
        if (badKey) *badKey = r.BadKey();
        return false;
    }
    record = std::move(read);
    return true;
}

/// The first key whose value in the record is not one a profile may hold.
template <class Record, class Write>
QString BadKeyOf(const Record& record, Write write) {
    // The record goes through its written form and the reader's own checks, so a value is refused
    // here exactly when its stored text would be. The check therefore sees decimals after rounding
    // to six digits. The result is empty when every key passes.
    Writer w;
    write(w, record);
    Record read;
    QString key;
    ReadRecord(w.Object(), read, &key);
    return key;
}

/// The check of a decrypted profile text for the family of a printer type.
OpenModeData::ProfileCheck CheckRecordText(const QString& text, int printerType) {
    using State = OpenModeData::ProfileState;
    const QJsonObject object = ParseObject(text);
    if (object.isEmpty()) return {State::NotJson, {}};
    QString key;
    bool valid = false;
    // The family picks the record type and with it the keys that are checked; keys the type does
    // not know are ignored. Families without a case of their own are checked as OpenModeParamZUF.
    switch (PrinterModelOf(printerType).family) {
        case PrinterFamily::Z10A: {
            OpenModeParamZ10A record;
            valid = ReadRecord(object, record, &key);
            break;
        }
        case PrinterFamily::Av150: {
            OpenModeParamAV150 record;
            valid = ReadRecord(object, record, &key);
            break;
        }
        case PrinterFamily::Av120: {
            OpenModeParamAV120 record;
            valid = ReadRecord(object, record, &key);
            break;
        }
        default: {
            OpenModeParamZUF record;
            valid = ReadRecord(object, record, &key);
        }
    }
    return {valid ? State::Valid : State::Damaged, key};
}

}  // namespace

OpenModeData::OpenModeData(int printerType)
    : printerType_(printerType), folder_(GetProfilesFolderPath()) {}

OpenModeData::OpenModeData(int printerType, const QString& folder)
    : printerType_(printerType), folder_(folder) {}

OpenModeData::OpenModeData(const OpenModeData& other) {
    // The members are assigned in the body, not in an initialiser list, because the other object's
    // lock must be held before they are read. The new object needs no lock, as no other thread
    // knows it yet.
    QMutexLocker lock(&other.mutex_);
    printerType_ = other.printerType_;
    folder_ = other.folder_;
}

OpenModeData& OpenModeData::operator=(const OpenModeData& other) {
    if (this == &other) return *this;
    int type;
    QString folder;
    {
        // The two locks are taken one after the other, never together: two threads assigning a to
        // b and b to a at once would otherwise wait for each other forever.
        QMutexLocker lock(&other.mutex_);
        type = other.printerType_;
        folder = other.folder_;
    }
    QMutexLocker lock(&mutex_);
    printerType_ = type;
    folder_ = folder;
    return *this;
}

OpenModeData& OpenModeData::Instance() {
    // Made at the first call, with printer type 0. Copies of the store have a folder and a mutex
    // of their own, so SetFolder on one does not reach the others.
    static OpenModeData store(0);
    return store;
}

int OpenModeData::GetPrinterType() const {
    QMutexLocker lock(&mutex_);
    return printerType_;
}

void OpenModeData::SetFolder(QString folder) {
    QMutexLocker lock(&mutex_);
    folder_ = std::move(folder);
}

QString OpenModeData::GetFolder() const {
    return Folder();
}

QString OpenModeData::Folder() const {
    QMutexLocker lock(&mutex_);
    // Returns a copy made under the lock, so that file work can go on without holding the mutex
    // while another thread sets a new folder.
    return folder_;
}

QString OpenModeData::ProfileKeySettingName() {
    return QStringLiteral("OpenModeProfileKey");
}

QString OpenModeData::DefaultProfileKey() {
    return QStringLiteral("TramolixVenduraQ");
}

QString OpenModeData::ProfileKey() {
    QString key;
    try {
        // The setting is looked up again for each read, write or listing, so a change counts from
        // the next one on. Files already written stay encrypted with the key used then. A lookup
        // that throws a message and an empty setting both lead to the default.
        key = JovConfigWrapper::Instance().getSettingsRegistry(ProfileKeySettingName(),
                                                               DefaultProfileKey());
    } catch (const char* error) {
        qWarning() << error;
    }
    return key.isEmpty() ? DefaultProfileKey() : key;
}

bool OpenModeData::IsProfileName(const QString& name) {
    // Both separators are refused on every platform, and so are the two directory names, since a
    // name has to stand for one entry of the folder. For a refused name ProfilePath gives an empty
    // path, on which reads return no text and writes return false.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

QString OpenModeData::ProfilePath(const QString& name) const {
    if (!IsProfileName(name)) return QString();
    return PathCombine(Folder(), name);
}

QString OpenModeData::ModelCodeOf(int printerType) {
    return QString::fromLatin1(PrinterModelOf(printerType).modelCode);
}

QString OpenModeData::ReadEncryptedText(QString path) const {
    const QByteArray content = ReadContent(path);
    // An empty result covers a refused name, a missing, empty or oversized file and a failed
    // decryption alike; CheckProfile tells some of these apart.
    if (content.isEmpty()) return QString();
    return Decrypt(content, ProfileKey());
}

bool OpenModeData::WriteEncryptedText(QString path, QString text) const {
    if (path.isEmpty()) return false;
    const QString cipher =
        JovCryptology::Instance().Encrypt_AES_ECB_PKSC7_BASE64(text, ProfileKey());
    if (cipher.isEmpty()) {
        qWarning() << "Profile not written, it cannot be encrypted:" << path;
        return false;
    }
    // The folder is not made here; the temporary file is hidden, so that a
    // save cut short never shows in the list as a profile of its own.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        qWarning() << "Profile not written, no such folder:" << path;
        return false;
    }
    ReplacingFile file(path, ReplacingFile::TemporaryName::Hidden);
    if (!file.Open()) {
        qWarning() << "Profile not written:" << path;
        return false;
    }
    const QByteArray bytes = cipher.toLatin1() + '\n';
    // Commit is tried only after all bytes were taken, so a short write ends in Discard and never
    // becomes the profile.
    if (file.Device()->write(bytes) != bytes.size() || !file.Commit()) {
        qWarning() << "Profile not written:" << path;
        file.Discard();
        return false;
    }
    return true;
}

QString OpenModeData::BoolTextToDigit(QString text) {
    // An empty text, "0" and "false" in any case give 0; every other text gives 1, so "True" and
    // "2" both do.
    if (text.isEmpty() || text == QLatin1String("0") ||
        text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    return QStringLiteral("1");
}

QString OpenModeData::TankCodeToDigit(QString text) {
    if (text == QLatin1String("TF")) return QStringLiteral("1");
    if (text.startsWith(QLatin1String("ZQF"))) return QStringLiteral("0");
    // Digits pass through unchanged, as does an unknown code, so that the caller can decide about
    // it.
    return text;
}

void OpenModeData::GetProfileSettings(QString name, QString& layerHeight, QString& tankType,
                                      QString& smoothMode) const {
    const QJsonObject object = ParseObject(ReadEncryptedText(ProfilePath(name)));
    // The three results keep what the caller put in them when the profile cannot be read, so they
    // need a starting value.
    if (object.isEmpty()) return;
    const Reader r(object);
    layerHeight = r.Text("LayerHeight");
    tankType = TankCodeToDigit(r.Text("TankType"));
    smoothMode = BoolTextToDigit(r.Text("SmoothMode"));
}

bool OpenModeData::GetFileList(QStringList& names, int printerType, QString layerHeightFilter,
                               int tankFilter) const {
    const QDir dir(Folder());
    // False means there is no folder to list. A folder without matching profiles gives true, and
    // names is only appended to, not cleared.
    if (Folder().isEmpty() || !dir.exists()) return false;
    const QString code = ModelCodeOf(printerType);
    // Fetched once, so the whole listing uses one key even if the setting changes meanwhile.
    const QString key = ProfileKey();
    // A tank filter of 2 stands for any tank; 0 and 1 are compared with the digit of the profile's
    // tank.
    const bool filtered = !layerHeightFilter.isEmpty() || tankFilter != 2;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                                    QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const QByteArray content = ReadContent(entry.filePath());
        if (content.isEmpty()) continue;
        const QString text = Decrypt(content, key);
        if (filtered) {
            const QJsonObject object = ParseObject(text);
            if (!object.isEmpty()) {
                const Reader r(object);
                // Matched as a part of the text, so a filter of 0.1 lets 0.10 and 0.15 through as
                // well.
                if (!layerHeightFilter.isEmpty() &&
                    !r.Text("LayerHeight").contains(layerHeightFilter))
                    continue;
                if (tankFilter != 2 &&
                    !TankCodeToDigit(r.Text("TankType")).contains(QString::number(tankFilter)))
                    continue;
            }
        }
        // The code is searched for in the whole decrypted text, before the costlier check of all
        // fields. A printer type without a code lists nothing, since every text contains the empty
        // string.
        if (code.isEmpty() || !text.contains(code)) continue;
        // A damaged profile is listed by GetDamagedFileList only: it never
        // reaches a print job.
        if (CheckRecordText(text, printerType).state != ProfileState::Valid) continue;
        names.append(entry.fileName());
    }
    return true;
}

QPair<QString, QString> OpenModeData::GetScale(QString name) const {
    const QJsonObject object = ParseObject(ReadEncryptedText(ProfilePath(name)));
    if (object.isEmpty()) return {QStringLiteral("0"), QStringLiteral("0")};
    // Only the two scale keys are checked, so damage elsewhere in the profile does not matter
    // here. SX and SY must stay the first two entries of kDlpProfile, or other keys would be
    // checked in their place.
    Reader r(object);
    OpenModeParamZUF scale;
    // The scale entries of the table: SX and SY.
    Walk(r, openmode_fields::Table<openmode_fields::P>(openmode_fields::kDlpProfile).first(2),
         scale);
    if (!r.BadKey().isEmpty()) return {QStringLiteral("0"), QStringLiteral("0")};
    // Gives the texts as they stand in the file, not the parsed numbers; a missing scale is thus
    // an empty text, not "0".
    return {r.Text("SX"), r.Text("SY")};
}

bool OpenModeData::ReadProfileZ10A(QString name, OpenModeParamZ10A& record) const {
    // As in the other ReadProfile methods, false does not say why, and record is then unchanged;
    // CheckProfile gives the reason.
    return ReadRecord(ParseObject(ReadEncryptedText(ProfilePath(name))), record);
}

bool OpenModeData::ReadProfileAV150(QString name, OpenModeParamAV150& record) const {
    return ReadRecord(ParseObject(ReadEncryptedText(ProfilePath(name))), record);
}

bool OpenModeData::ReadProfileZUF(QString name, OpenModeParamZUF& record) const {
    return ReadRecord(ParseObject(ReadEncryptedText(ProfilePath(name))), record);
}

bool OpenModeData::ReadProfileAV120(QString name, OpenModeParamAV120& record) const {
    return ReadRecord(ParseObject(ReadEncryptedText(ProfilePath(name))), record);
}

OpenModeData::ProfileCheck OpenModeData::CheckProfile(QString name, int printerType) const {
    const QString path = ProfilePath(name);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {ProfileState::Missing, {}};
    const QString text = ReadEncryptedText(path);
    // A file that is empty or above the size limit also ends here, as it gives no text either.
    if (text.isEmpty()) return {ProfileState::Undecryptable, {}};
    return CheckRecordText(text, printerType);
}

bool OpenModeData::GetDamagedFileList(QStringList& names, int printerType) const {
    const QDir dir(Folder());
    if (Folder().isEmpty() || !dir.exists()) return false;
    const QString code = ModelCodeOf(printerType);
    const QString key = ProfileKey();
    const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const QByteArray content = ReadContent(entry.filePath());
        // An empty or oversized file has no text and is therefore listed as damaged for every
        // printer type.
        const QString text = content.isEmpty() ? QString() : Decrypt(content, key);
        // A file that does not decrypt may be anyone's; one that does is
        // damaged only for the model it names.
        const bool damaged =
            text.isEmpty() || (!code.isEmpty() && text.contains(code) &&
                               CheckRecordText(text, printerType).state != ProfileState::Valid);
        if (damaged) names.append(entry.fileName());
    }
    return true;
}

void OpenModeData::ClampToRanges(OpenModeParamZ10A& record) {
    Clamper c;
    Z10ARecord(c, record);
}

void OpenModeData::ClampToRanges(OpenModeParamAV150& record) {
    Clamper c;
    AV150Record(c, record);
}

void OpenModeData::ClampToRanges(OpenModeParamZUF& record) {
    Clamper c;
    ProjectorRecord(c, record);
}

void OpenModeData::ClampToRanges(OpenModeParamAV120& record) {
    Clamper c;
    ProjectorRecord(c, record);
    // These two are not in the field tables, so the walk does not reach them and they are limited
    // by hand: 3 becomes 1 and -1 becomes 0.
    record.SmoothMode = std::clamp(record.SmoothMode, 0, 1);
    record.TankType = std::clamp(record.TankType, 0, 1);
}

QString OpenModeData::OutOfRangeKey(const OpenModeParamZ10A& record) {
    return BadKeyOf(record, [](Writer& w, const OpenModeParamZ10A& p) { Z10ARecord(w, p); });
}

QString OpenModeData::OutOfRangeKey(const OpenModeParamAV150& record) {
    return BadKeyOf(record, [](Writer& w, const OpenModeParamAV150& p) { AV150Record(w, p); });
}

QString OpenModeData::OutOfRangeKey(const OpenModeParamZUF& record) {
    return BadKeyOf(record, [](Writer& w, const OpenModeParamZUF& p) { ProjectorRecord(w, p); });
}

QString OpenModeData::OutOfRangeKey(const OpenModeParamAV120& record) {
    return BadKeyOf(record, [](Writer& w, const OpenModeParamAV120& p) {
        ProjectorRecord(w, p);
        // Both keys have to be added by hand. Left out, they would read as missing, which is no
        // damage, and a tank type of 2 would go unreported; written as "2", it fails the key
        // TankType.
        w.Int("SmoothMode", p.SmoothMode);
        w.Int("TankType", p.TankType);
    });
}

bool OpenModeData::WriteProfileZ10A(QString name, OpenModeParamZ10A record, int printerType) const {
    Writer w;
    // The code comes from printerType, and the record's own ModelCode is ignored. Values are
    // written without a range check: one out of range is stored, and the profile is then read as
    // damaged, so clamp or check the record first.
    w.Text("ModelCode", ModelCodeOf(printerType));
    Z10ARecord(w, record);
    return WriteEncryptedText(ProfilePath(name), w.Json());
}

bool OpenModeData::WriteProfileAV150(QString name, OpenModeParamAV150 record,
                                     int printerType) const {
    Writer w;
    w.Text("ModelCode", ModelCodeOf(printerType));
    AV150Record(w, record);
    return WriteEncryptedText(ProfilePath(name), w.Json());
}

bool OpenModeData::WriteProfileZUF(QString name, OpenModeParamZUF record, QString modelCode) const {
    Writer w;
    // Here the caller supplies the code itself; it must be the one ModelCodeOf gives for the
    // printer type, or GetFileList will not find the profile under that type.
    w.Text("ModelCode", modelCode);
    ProjectorRecord(w, record);
    return WriteEncryptedText(ProfilePath(name), w.Json());
}

bool OpenModeData::WriteProfileAV120(QString name, OpenModeParamAV120 record,
                                     int printerType) const {
    Writer w;
    w.Text("ModelCode", ModelCodeOf(printerType));
    ProjectorRecord(w, record);
    // Written as digits whatever the file held before: a tank read from "TF" is stored as "1",
    // which TankCodeToDigit passes through at the next read.
    w.Int("SmoothMode", record.SmoothMode);
    w.Int("TankType", record.TankType);
    return WriteEncryptedText(ProfilePath(name), w.Json());
}
