#include "Controller/Printer/OpenModeData.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include <variant>

#include "Common/JovConfigWrapper.h"
#include "Common/JovCryptology.h"
#include "Common/PathHelper.h"
#include "Common/StringHelper.h"
#include "Controller/Printer/OpenModeFields.h"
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
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return {};
    if (file.size() > kMaxProfileBytes) {
        qWarning() << "Not a profile, too large:" << path;
        return {};
    }
    return file.read(kMaxProfileBytes);
}

QJsonObject ParseObject(const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    return document.isObject() ? document.object() : QJsonObject();
}

/// Values of a profile object, each in the read form of its field type.
class Reader {
  public:
    explicit Reader(const QJsonObject& object) : object_(object) {}
    QString Text(const QString& key) const { return object_.value(key).toString(); }
    int Int(const QString& key) const { return Text(key).toInt(); }
    double Decimal(const QString& key) const { return Text(key).toDouble(); }
    bool Flag(const QString& key) const { return StringToBool(Text(key)); }

  private:
    QJsonObject object_;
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

  private:
    QJsonObject object_;
};

// Each family's keys come from its field tables, which the reader, the
// writer and the profile editor share.
void Field(const Reader& r, const QString& key, int& v) {
    v = r.Int(key);
}
void Field(const Reader& r, const QString& key, double& v) {
    v = r.Decimal(key);
}
void Field(const Reader& r, const QString& key, bool& v) {
    v = r.Flag(key);
}
void Field(const Reader& r, const QString& key, QString& v) {
    v = r.Text(key);
}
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
template <class Group, class Target>
void Walk(const Reader& r, openmode_fields::Table<Group> fields, Target& target) {
    Group& group = target;
    for (const OpenModeField<Group>& f : fields)
        std::visit([&](auto member) { Field(r, QLatin1String(f.key), group.*member); }, f.member);
}
template <class Group, class Target>
void Walk(Writer& w, openmode_fields::Table<Group> fields, const Target& target) {
    const Group& group = target;
    for (const OpenModeField<Group>& f : fields)
        std::visit([&](auto member) { Field(w, QLatin1String(f.key), group.*member); }, f.member);
}

template <class Io, class Record>
void ProjectorRecord(Io& io, Record& p) {
    using namespace openmode_fields;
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

}  // namespace

OpenModeData::OpenModeData(int printerType)
    : printerType_(printerType), folder_(GetProfilesFolderPath()) {}

OpenModeData::OpenModeData(int printerType, const QString& folder)
    : printerType_(printerType), folder_(folder) {}

OpenModeData::OpenModeData(const OpenModeData& other) {
    QMutexLocker lock(&other.mutex_);
    printerType_ = other.printerType_;
    folder_ = other.folder_;
}

OpenModeData& OpenModeData::operator=(const OpenModeData& other) {
    if (this == &other) return *this;
    int type;
    QString folder;
    {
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
        key = JovConfigWrapper::Instance().getSettingsRegistry(ProfileKeySettingName(),
                                                               DefaultProfileKey());
    } catch (const char* error) {
        qWarning() << error;
    }
    return key.isEmpty() ? DefaultProfileKey() : key;
}

bool OpenModeData::IsProfileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

QString OpenModeData::ProfilePath(const QString& name) const {
    if (!IsProfileName(name)) return QString();
    return PathCombine(Folder(), name);
}

QString OpenModeData::ModelCodeOf(int printerType) {
    switch (printerType) {
        case 0:
            return QStringLiteral("MZPRQMT13KVL");
        case 1:
            return QStringLiteral("MZPRQMT23KVL");
        case 2:
            return QStringLiteral("MZPRQMT93KVL");
        case 4:
            return QStringLiteral("MZPRQMT33KVL");
        case 5:
            return QStringLiteral("MZPRQMTC3KVL");
        case 6:
            return QStringLiteral("MZPRQMT53KVL");
        case 8:
            return QStringLiteral("MZPRQMT73KVL");
        default:
            return QString();
    }
}

QString OpenModeData::ReadEncryptedText(QString path) const {
    const QByteArray content = ReadContent(path);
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
    if (file.Device()->write(bytes) != bytes.size() || !file.Commit()) {
        qWarning() << "Profile not written:" << path;
        file.Discard();
        return false;
    }
    return true;
}

QString OpenModeData::BoolTextToDigit(QString text) {
    if (text.isEmpty() || text == QLatin1String("0") ||
        text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    return QStringLiteral("1");
}

QString OpenModeData::TankCodeToDigit(QString text) {
    if (text == QLatin1String("TF")) return QStringLiteral("1");
    if (text.startsWith(QLatin1String("ZQF"))) return QStringLiteral("0");
    return text;
}

void OpenModeData::GetProfileSettings(QString name, QString& layerHeight, QString& tankType,
                                      QString& smoothMode) const {
    const QJsonObject object = ParseObject(ReadEncryptedText(ProfilePath(name)));
    if (object.isEmpty()) return;
    const Reader r(object);
    layerHeight = r.Text("LayerHeight");
    tankType = TankCodeToDigit(r.Text("TankType"));
    smoothMode = BoolTextToDigit(r.Text("SmoothMode"));
}

bool OpenModeData::GetFileList(QStringList& names, int printerType, QString layerHeightFilter,
                               int tankFilter) const {
    const QDir dir(Folder());
    if (Folder().isEmpty() || !dir.exists()) return false;
    const QString code = ModelCodeOf(printerType);
    const QString key = ProfileKey();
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
                if (!layerHeightFilter.isEmpty() &&
                    !r.Text("LayerHeight").contains(layerHeightFilter))
                    continue;
                if (tankFilter != 2 &&
                    !TankCodeToDigit(r.Text("TankType")).contains(QString::number(tankFilter)))
                    continue;
            }
        }
        if (code.isEmpty() || !text.contains(code)) continue;
        names.append(entry.fileName());
    }
    return true;
}

QPair<QString, QString> OpenModeData::GetScale(QString name) const {
    const QJsonObject object = ParseObject(ReadEncryptedText(ProfilePath(name)));
    if (object.isEmpty()) return {QStringLiteral("0"), QStringLiteral("0")};
    const Reader r(object);
    return {r.Text("SX"), r.Text("SY")};
}

bool OpenModeData::ReadProfileZ10A(QString name, OpenModeParamZ10A& record) const {
    const QJsonObject object = ParseObject(ReadEncryptedText(ProfilePath(name)));
    if (object.isEmpty()) return false;
    const Reader r(object);
    record.ModelCode = r.Text("ModelCode");
    Z10ARecord(r, record);
    return true;
}

bool OpenModeData::ReadProfileAV150(QString name, OpenModeParamAV150& record) const {
    const QJsonObject object = ParseObject(ReadEncryptedText(ProfilePath(name)));
    if (object.isEmpty()) return false;
    const Reader r(object);
    record.ModelCode = r.Text("ModelCode");
    AV150Record(r, record);
    Walk(r, openmode_fields::Table<OpenModeParamAV150>(openmode_fields::kAV150ReadOnly), record);
    return true;
}

bool OpenModeData::ReadProfileZUF(QString name, OpenModeParamZUF& record) const {
    const QJsonObject object = ParseObject(ReadEncryptedText(ProfilePath(name)));
    if (object.isEmpty()) return false;
    const Reader r(object);
    record.ModelCode = r.Text("ModelCode");
    ProjectorRecord(r, record);
    return true;
}

bool OpenModeData::ReadProfileAV120(QString name, OpenModeParamAV120& record) const {
    const QJsonObject object = ParseObject(ReadEncryptedText(ProfilePath(name)));
    if (object.isEmpty()) return false;
    const Reader r(object);
    record.ModelCode = r.Text("ModelCode");
    ProjectorRecord(r, record);
    record.SmoothMode = BoolTextToDigit(r.Text("SmoothMode")).toInt();
    record.TankType = TankCodeToDigit(r.Text("TankType")).toInt();
    return true;
}

bool OpenModeData::WriteProfileZ10A(QString name, OpenModeParamZ10A record) const {
    Writer w;
    w.Text("ModelCode", ModelCodeOf(1));
    Z10ARecord(w, record);
    return WriteEncryptedText(ProfilePath(name), w.Json());
}

bool OpenModeData::WriteProfileAV150(QString name, OpenModeParamAV150 record) const {
    Writer w;
    w.Text("ModelCode", ModelCodeOf(2));
    AV150Record(w, record);
    return WriteEncryptedText(ProfilePath(name), w.Json());
}

bool OpenModeData::WriteProfileZUF(QString name, OpenModeParamZUF record, QString modelCode) const {
    Writer w;
    w.Text("ModelCode", modelCode);
    ProjectorRecord(w, record);
    return WriteEncryptedText(ProfilePath(name), w.Json());
}

bool OpenModeData::WriteProfileAV120(QString name, OpenModeParamAV120 record) const {
    Writer w;
    w.Text("ModelCode", ModelCodeOf(5));
    ProjectorRecord(w, record);
    w.Int("SmoothMode", record.SmoothMode);
    w.Int("TankType", record.TankType);
    return WriteEncryptedText(ProfilePath(name), w.Json());
}
