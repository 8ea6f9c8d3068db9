/*
 * Decrypts a profile file into a JSON object and copies its texts, converted to whole numbers, to
 * fixed positions in a printer family's row. ProfileToTable drives this: it sizes the rows by
 * printerType_, calls ReadProfile, wraps the object in Values and passes both to the row function
 * of that family. The row functions write by index and don't check the length, so Reshape has to
 * run before them. The key is one static string, shared by all parsers in the process.
 */
#include "View/PrinterSetting/OpenModeProfileParser.h"

#include <QFile>
#include <QJsonDocument>

#include <array>

#include "Common/JovCryptology.h"
#include "Common/StringHelper.h"

namespace {

/// Profile files are tiny; anything larger is not one.
constexpr qint64 kMaxProfileBytes = 1 << 20;

// Hands out a reference to the one static string, so SetProfileKey can assign through it and later
// ReadProfile calls use the new key.
QString& Key() {
    static QString key = QStringLiteral("TramolixVenduraQ");
    return key;
}

// Keeps its own QJsonObject and converts on each read. A missing key reads as empty text and
// becomes 0 in the numeric readers.
class Values {
  public:
    explicit Values(const QJsonObject& object) : object_(object) {}
    // A value that is not a JSON string also gives empty text: 5 without quotes reads as 0, "5" as
    // 5.
    QString Text(const char* key) const { return object_.value(QLatin1String(key)).toString(); }
    // The whole text must be an integer: "3.0" fails to convert and gives 0, not 3.
    int Int(const char* key) const { return Text(key).toInt(); }
    double Decimal(const char* key) const { return Text(key).toDouble(); }
    bool Flag(const char* key) const { return StringToBool(Text(key)); }
    /// Times 10 in single precision, truncated.
    int Tenths(const char* key) const { return int(float(Decimal(key)) * 10.0f); }
    int Speed(const char* key) const;
    /// Bit 0 r, bit 1 g, bit 2 b.
    int LightFlags(const char* r, const char* g, const char* b) const {
        return (Flag(r) ? 1 : 0) | (Flag(g) ? 2 : 0) | (Flag(b) ? 4 : 0);
    }
    /// The distance, plus 16 when the moving order is off.
    int ZUp(const char* movingOrder, const char* distance) const {
        // Distance 5 gives 5 with the order on and 21 with it off. The two cases can be told apart
        // only for distances from 0 to 15.
        return Int(distance) + (Flag(movingOrder) ? 0 : 16);
    }
    // True for any text but empty, "0" or "false" in any case, so "2" and even "0.0" count as on.
    bool Digit(const char* key) const {
        const QString text = Text(key);
        return !(text.isEmpty() || text == QLatin1String("0") ||
                 text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0);
    }

  private:
    QJsonObject object_;
};

// Rounds to four decimals before comparing texts, so "0.25" and "0.2500" both give code 1. A value
// outside the table, such as 0.3 ("0.3000"), gives 0, just like a missing key.
int Values::Speed(const char* key) const {
    // The texts need exactly four decimals or they can never match. The codes do not rise with the
    // speed: 0.1875 is 12, 0.2500 is 1.
    static const std::array<std::pair<const char*, int>, 9> kSpeeds = {{{"0.0625", 10},
                                                                        {"0.1250", 11},
                                                                        {"0.1875", 12},
                                                                        {"0.2500", 1},
                                                                        {"0.5000", 2},
                                                                        {"0.7500", 3},
                                                                        {"1.0000", 4},
                                                                        {"1.5000", 5},
                                                                        {"2.0000", 6}}};
    const QString text = QString::number(Decimal(key), 'f', 4);
    for (const auto& [speed, code] : kSpeeds) {
        if (text == QLatin1String(speed)) return code;
    }
    return 0;
}

void Reshape(QList<int>& row, int length) {
    if (row.size() == length) return;
    row.clear();
    for (int i = 0; i < length; ++i) row.append(0);
}

// Needs at least 47 entries. Entries 0, 1 and 40 are not written, nor is the ninth of each block
// (12, 24 and 36).
void ProjectorRow(const Values& v, QList<int>& t) {
    t[2] = v.Int("ZUFBaseLyr");
    t[3] = v.Int("ZUFInterLyr");
    struct Block {
        int start;
        const char* ct;
        const char* us;
        const char* ud;
        const char* uw;
        const char* us1;
        const char* ud1;
        const char* uw1;
        const char* ds;
        const char* dw;
        const char* pv;
        const char* dloff;
    };
    const Block blocks[3] = {
        {4, "FCT", "FUS", "FUD", "FUW", "FUS1", "FUD1", "FUW1", "FDS", "FDW", "FPV", "FDLOFF"},
        {16, "ICT", "IUS", "IUD", "IUW", "IUS1", "IUD1", "IUW1", "IDS", "IDW", "IPV", "IDLOFF"},
        {28, "CT", "US", "UD", "UW", "US1", "UD1", "UW1", "DS", "DW", "PV", "DLOFF"}};
    // Each block spans twelve entries: the one starting at 16 puts ICT at 16, IDS at 23 and, after
    // the gap at 24, IDW at 25.
    for (const Block& b : blocks) {
        const int c = b.start;
        t[c] = v.Int(b.ct);
        t[c + 1] = v.Speed(b.us);
        // Tenths turns "1.25" into 12: the half left after multiplying is cut off, not rounded.
        t[c + 2] = v.Tenths(b.ud);
        t[c + 3] = v.Int(b.uw);
        t[c + 4] = v.Speed(b.us1);
        t[c + 5] = v.Tenths(b.ud1);
        t[c + 6] = v.Int(b.uw1);
        t[c + 7] = v.Speed(b.ds);
        t[c + 9] = v.Int(b.dw);
        t[c + 10] = v.Int(b.pv);
        t[c + 11] = v.Int(b.dloff);
    }
    // The same mask fills both entries: R and B on without G gives 1 + 4 = 5 in 41 and 42.
    t[41] = t[42] = v.LightFlags("R", "G", "B");
    t[43] = t[44] = v.LightFlags("R_Inter", "G_Inter", "B_Inter");
    t[45] = t[46] = v.LightFlags("R_TOP", "G_TOP", "B_TOP");
}

// Needs 17 entries in t and 7 in e. All of e is written, while t keeps its entries 0, 1, 4, 6 and
// 9 to 14.
void Zerin10ARows(const Values& v, QList<int>& t, QList<int>& e) {
    t[2] = v.Int("Z10ABaseLyr");
    t[3] = v.Int("LSUPPSForBrim");
    t[5] = v.Int("LSUPPSForModel");
    t[7] = v.Int("BrimPower");
    t[8] = v.Int("ModelPower");
    t[15] = v.ZUp("BMovingOrder", "BZUpDist");
    t[16] = v.Tenths("BPPSScale");
    e[0] = v.Int("LSUIntermediateLayerNum");
    e[1] = v.Int("IntermediatePower");
    e[2] = v.Int("LSUPPSForIntermediate");
    e[3] = v.Tenths("IPPSScale");
    e[4] = v.Tenths("MPPSScale");
    e[5] = v.ZUp("IMovingOrder", "IZUpDist");
    e[6] = v.ZUp("MMovingOrder", "MZUpDist");
}

void Arvo150Row(const Values& v, QList<int>& t) {
    const std::pair<int, const char*> ints[] = {
        {2, "AV150vRBaseLyr"},    {3, "LSUIntermediateLayerNum"},
        {4, "LSUPPSForBrim"},     {5, "LSUPPSForIntermediate"},
        {6, "LSUPPSForModel"},    {8, "BrimPower"},
        {9, "ModelPower"},        {11, "BGreyLevelScale"},
        {12, "BLightScanTimes"},  {13, "MLightScanTimes"},
        {48, "IntermediatePower"}};
    for (const auto& [entry, key] : ints) t[entry] = v.Int(key);
    // The ZUpDist keys are scaled here, while Zerin10ARows reads them as integers: "1.5" gives 15
    // here.
    const std::pair<int, const char*> tenths[] = {
        {16, "BWaitTime1"}, {20, "IWaitTime1"}, {24, "WaitTime1"}, {19, "BWaitTime5"},
        {23, "IWaitTime5"}, {27, "WaitTime5"},  {29, "BPPSScale"}, {30, "BZUpDist"},
        {36, "IZUpDist"},   {42, "MZUpDist"},   {49, "IPPSScale"}, {50, "MPPSScale"}};
    for (const auto& [entry, key] : tenths) t[entry] = v.Tenths(key);
}

}  // namespace

QString OpenModeProfileParser::ProfileKey() {
    return Key();
}

void OpenModeProfileParser::SetProfileKey(const QString& key) {
    Key() = key;
}

// Every handled failure ends in the same empty object, so a caller cannot tell an unreadable file
// from a wrong key or from a JSON object without members.
QJsonObject OpenModeProfileParser::ReadProfile(const QString& path) {
    QFile file(path);
    // The size is tested before anything is read; a file of exactly 1 << 20 bytes still passes.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxProfileBytes) return {};
    const QString cipher = QString::fromLatin1(file.readAll()).trimmed();
    QString plain;
    // Only a thrown const char* becomes an empty result; an exception of another type goes on to
    // the caller.
    try {
        plain = JovCryptology::Instance().Decrypt_AES_ECB_PKSC7_BASE64(cipher, Key());
    } catch (const char*) {
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(plain.toUtf8());
    return document.isObject() ? document.object() : QJsonObject();
}

bool OpenModeProfileParser::ProfileToTable(const QString& profilePath, QList<int>& table,
                                           QList<int>& extra) const {
    // Sizing comes before reading, so the table has its family's length even when the profile
    // fails. The extra list is touched for type 1 only.
    switch (printerType_) {
        case 1:
            Reshape(table, 17);
            Reshape(extra, 7);
            break;
        case 2:
            Reshape(table, 56);
            break;
        default:
            // Type 5 lands here too: its finished row of 50 entries is not 47 long, so passing it
            // in again clears it and the three extra entries are not appended twice.
            Reshape(table, 47);
            break;
    }
    const QJsonObject object = ReadProfile(profilePath);
    if (object.isEmpty()) return false;
    const Values values(object);
    switch (printerType_) {
        case 1:
            Zerin10ARows(values, table, extra);
            break;
        case 2:
            Arvo150Row(values, table);
            break;
        case 5:
            ProjectorRow(values, table);
            // Goes to entry 47, with the two scales at 48 and 49. After a failed read the row
            // stays at 47 entries.
            table.append(values.Digit("SmoothMode") ? 1 : 0);
            // The Arvo120's profile scale reaches the images through the
            // print-scale setting, not the row.
            table.append(10000);
            table.append(10000);
            break;
        default:
            ProjectorRow(values, table);
            break;
    }
    return true;
}
