// The open-mode profile store: the name rule, the encrypted file form (read
// back by openssl), the profile-key setting, failed writes, GetFileList with
// its filters and order, single values, each family's record against its
// golden JSON, and damaged files.
#include "Controller/Printer/OpenModeData.h"
#include "GermanDesktop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

#include <functional>
#include <limits>
#include <type_traits>

#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Controller/Printer/PrinterModels.h"
#include "OpenModeTestSupport.h"

using openmode_test::OpensslObject;
using openmode_test::ProfileFolder;

namespace {

/// Switches the profile-key setting for one scope.
class ProfileKeySetting {
  public:
    // The key takes effect for the whole process as soon as the object exists, because the profile
    // store looks the setting up when it works and holds no key of its own. Stores made earlier
    // therefore switch too.
    explicit ProfileKeySetting(const QString& key) { Set(key); }
    // Leaving the scope sets the built-in default and not the key found on entry. A nested use
    // would thus leave the outer scope on the default key, so keep one of these alive at a time.
    ~ProfileKeySetting() { Set(OpenModeData::DefaultProfileKey()); }

  private:
    static void Set(const QString& key) {
        JovConfigWrapper::Instance().setSettingsRegistry(OpenModeData::ProfileKeySettingName(),
                                                         key);
    }
};

// Hidden entries and folders are part of the list, so a leftover temporary file shows up even if
// its name begins with a dot. The sort by name lets the tests compare against a fixed list.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

}  // namespace

TEST(OpenModeData, NamesThatAreNoPlainFileNameReachNothing) {
    ProfileFolder folder;
    OpenModeData& store = folder.Store();
    ASSERT_TRUE(QDir(folder.Path()).mkdir("inner"));
    // A profile one level up, which ".." or a path would reach.
    ASSERT_TRUE(folder.Put("inner/../outside", QJsonObject{{"SX", "1"}}));
    // Each entry would lead out of the folder, into a subfolder or to the folder itself:
    // "outside/.." and "inner/.." resolve to the folder. The length 3 in the Latin-1 text keeps
    // the NUL between "a" and "b"; without it the string would end at "a", which is a valid name.
    const QString refused[] = {
        "",        ".",      "..",         "inner/x",  "inner\\x",
        "../x",    "/tmp/x", "outside/..", "a\\..\\b", QString::fromLatin1("a\0b", 3),
        "inner/.."};
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(OpenModeData::IsProfileName(name));
        EXPECT_TRUE(store.ProfilePath(name).isEmpty());
        OpenModeParamZUF record;
        // This marker shows whether a refused read touches the record. The write comes first, so
        // if a refused name did create a file, the read after it would find one and the
        // expectation below would fail as well.
        record.LayerHeight = "kept";
        EXPECT_FALSE(store.WriteProfileZUF(name, record, "MZPRQMT33KVL"));
        EXPECT_FALSE(store.ReadProfileZUF(name, record));
        EXPECT_EQ(record.LayerHeight, "kept");
        EXPECT_EQ(store.GetScale(name), qMakePair(QString("0"), QString("0")));
    }
    // The folder holds exactly what the setup put there, so none of the refused writes left a file
    // here. The next line checks the same for "inner", where "inner/x" would have landed.
    EXPECT_EQ(FilesIn(folder.Path()), QStringList({"inner", "outside"}));
    EXPECT_TRUE(FilesIn(folder.File("inner")).isEmpty());

    // Plain names, also ones that begin with dots or hold spaces, stay in
    // the folder.
    for (const QString& name :
         QStringList{"A", "b c", "..x", "x..", QString::fromUtf8("Harz \u00e4")}) {
        // The rule refuses the whole names "." and ".." and not dots at either end, so "..x" and
        // "x.." pass. The path is the folder, a slash and the name as given, with no escaping of
        // spaces or of letters outside ASCII.
        EXPECT_TRUE(OpenModeData::IsProfileName(name)) << name.toStdString();
        EXPECT_EQ(store.ProfilePath(name), folder.Path() + "/" + name);
    }
}

TEST(OpenModeData, EncryptedTextIsBase64OfAesEcbWithOneLineFeed) {
    if (!openmode_test::HaveOpenssl()) GTEST_SKIP() << "no openssl command";
    ProfileFolder folder;
    // The micro sign takes two bytes in UTF-8, so the comparison with openssl's output also pins
    // the encoding of the text before encryption. A Latin-1 conversion would give one byte there
    // and differ.
    const QString text = QString::fromUtf8("{\n    \"LayerHeight\": \"0.1 mm \u00b5\"\n}\n");
    ASSERT_TRUE(folder.Store().WriteEncryptedText(folder.File("p"), text));
    const QByteArray bytes = folder.Bytes("p");
    // The character class holds no line feed, so base64 wrapped into several lines would not
    // match. The line feed at the end is part of the file form.
    EXPECT_TRUE(
        QRegularExpression("^[A-Za-z0-9+/]+=*\n$").match(QString::fromLatin1(bytes)).hasMatch())
        << bytes.constData();
    // Decrypting with openssl checks the file form independently of the store. The read on the
    // next line alone would also pass if writer and reader shared the same deviation from it.
    EXPECT_EQ(openmode_test::OpensslDecrypt(folder.File("p"), "TramolixVenduraQ"), text.toUtf8());
    EXPECT_EQ(folder.Store().ReadEncryptedText(folder.File("p")), text);
    // Rewriting replaces the file and leaves no temporary file beside it.
    ASSERT_TRUE(folder.Store().WriteEncryptedText(folder.File("p"), "{}"));
    // The second text is much shorter than the first, so bytes left over from the earlier content
    // would spoil this read.
    EXPECT_EQ(folder.Store().ReadEncryptedText(folder.File("p")), "{}");
    EXPECT_EQ(FilesIn(folder.Path()), QStringList{"p"});
}

TEST(OpenModeData, ProfileKeyIsASettingWithTheBuiltInDefault) {
    // This check comes before the skip so that the built-in default is tested on machines without
    // openssl too.
    EXPECT_EQ(OpenModeData::ProfileKey(), "TramolixVenduraQ");
    if (!openmode_test::HaveOpenssl()) GTEST_SKIP() << "no openssl command";
    ProfileFolder folder;
    ASSERT_TRUE(folder.Put("old", QJsonObject{{"ModelCode", "MZPRQMT33KVL"}}));
    {
        // The test key has 16 characters, the length the cipher needs. The inner block bounds its
        // life: at the closing brace the default is back, and the checks below rely on that.
        const ProfileKeySetting setting("0123456789abcdef");
        EXPECT_EQ(OpenModeData::ProfileKey(), "0123456789abcdef");
        ASSERT_TRUE(folder.Put("new", QJsonObject{{"ModelCode", "MZPRQMT33KVL"}}));
        EXPECT_EQ(OpensslObject(folder.File("new"), "0123456789abcdef").value("ModelCode"),
                  "MZPRQMT33KVL");
        // Files of the other key do not decrypt, and are not listed.
        QStringList names;
        // Type 4 is the model whose code both files carry, the empty layer height matches every
        // profile and tank 2 means no tank filter. The key is thus the one thing that can keep
        // "old" out of the list.
        EXPECT_TRUE(folder.Store().GetFileList(names, 4, "", 2));
        EXPECT_EQ(names, QStringList{"new"});
    }
    EXPECT_EQ(OpenModeData::ProfileKey(), "TramolixVenduraQ");
    QStringList names;
    // With the default key back the picture is reversed: "old" is listed again and "new" has
    // dropped out. A file that does not decrypt does not make the call fail; it is just left out.
    EXPECT_TRUE(folder.Store().GetFileList(names, 4, "", 2));
    EXPECT_EQ(names, QStringList{"old"});
}

TEST(OpenModeData, FailedWritesAreReportedAndKeepTheOldFile) {
    ProfileFolder folder;
    OpenModeParamZ10A record;
    ASSERT_TRUE(folder.Store().WriteProfileZ10A("mine", record));
    const QByteArray before = folder.Bytes("mine");

    // A key the cipher refuses (not 16 bytes): nothing is encrypted.
    {
        const ProfileKeySetting setting("short");
        // The record now differs from the stored one, whose BrimPower is the default 60. If a
        // failed write did get through, the byte comparison and the read at the end of the test
        // would show 99.
        record.curing.BrimPower = 99;
        EXPECT_FALSE(folder.Store().WriteProfileZ10A("mine", record));
        // "mine" checks that an existing file survives a refused key, and "other" that a new name
        // leaves no empty or partial file. The folder listing further down would show it.
        EXPECT_FALSE(folder.Store().WriteProfileZ10A("other", record));
    }
    EXPECT_EQ(folder.Bytes("mine"), before);

    // A folder entry that is no file, and a folder that does not exist.
    ASSERT_TRUE(QDir(folder.Path()).mkdir("taken"));
    EXPECT_FALSE(folder.Store().WriteProfileZ10A("taken", record));
    // The writer does not create a missing folder. It reports failure, and the check two lines
    // down confirms that no folder has appeared.
    OpenModeData missing(1, folder.File("missing"));
    EXPECT_FALSE(missing.WriteProfileZ10A("mine", record));
    EXPECT_FALSE(QFileInfo::exists(folder.File("missing")));

    // No profile that was not written is listed.
    QStringList names;
    EXPECT_TRUE(folder.Store().GetFileList(names, 1, "", 2));
    EXPECT_EQ(names, QStringList{"mine"});
    EXPECT_EQ(FilesIn(folder.Path()), QStringList({"mine", "taken"}));
    OpenModeParamZ10A read;
    ASSERT_TRUE(folder.Store().ReadProfileZ10A("mine", read));
    EXPECT_EQ(read.curing.BrimPower, 60);
}

TEST(OpenModeData, FileListFiltersAndOrder) {
    ProfileFolder folder;
    // A null tank becomes a JSON null, which is neither tank kind in the filters below. The ASSERT
    // inside the lambda leaves the lambda and not the test, so a failed setup step is reported and
    // the remaining lines still run.
    const auto profile = [&](const QString& name, const char* code, const char* layerHeight,
                             const char* tank) {
        const int type = QString(code) == "MZPRQMTC3KVL" ? 5 : 4;
        QJsonObject changes{{"ModelCode", code}, {"LayerHeight", layerHeight}};
        changes.insert("TankType", tank ? QJsonValue(tank) : QJsonValue(QJsonValue::Null));
        ASSERT_TRUE(folder.PutValid(name, type, changes));
    };
    profile("b", "MZPRQMT33KVL", "0.1 mm", nullptr);
    profile("A", "MZPRQMT33KVL", "0.1 mm", nullptr);
    profile(".hidden", "MZPRQMT33KVL", "0.1 mm", nullptr);
    profile("arvo-tf", "MZPRQMTC3KVL", "0.1 mm", "TF");
    profile("Arvo-1", "MZPRQMTC3KVL", "10.1 mm", "1");
    profile("arvo-zqf", "MZPRQMTC3KVL", "0.05 mm", "ZQF-2");
    profile("arvo-none", "MZPRQMTC3KVL", "0.1 mm", nullptr);
    // This text is encrypted like a profile and names the Arvo120 code, but does not parse. "junk"
    // below is the counterpart: it holds both codes as raw bytes that do not decrypt, so its codes
    // must count for nothing.
    ASSERT_TRUE(folder.PutText("notjson", "MZPRQMTC3KVL, and no JSON"));
    ASSERT_TRUE(folder.PutBytes("zero", ""));
    ASSERT_TRUE(folder.PutBytes("junk", "MZPRQMT33KVL MZPRQMTC3KVL\n"));
    ASSERT_TRUE(QDir(folder.Path()).mkdir("sub"));

    // The tank filter is 2 for any tank, 1 for "TF" or "1", and 0 for the ZQF kinds. A profile
    // whose tank is null matches neither 0 nor 1.
    struct Case {
        int printerType;
        const char* layerHeight;
        int tank;
        QStringList names;
    };
    // For type 5 and "0.1 mm", "Arvo-1" is listed because its "10.1 mm" contains that text, while
    // "arvo-zqf" with "0.05 mm" drops out. Adding tank 0 then leaves nothing, as the one ZQF
    // profile is the one just dropped. ".hidden" carries the code of type 4 and still appears in
    // no row.
    const Case cases[] = {
        {4, "", 2, {"A", "b"}},
        {6, "", 2, {}},
        {8, "", 2, {}},
        {3, "", 2, {}},
        // A text that is no JSON is damaged: never listed here.
        {5, "", 2, {"Arvo-1", "arvo-none", "arvo-tf", "arvo-zqf"}},
        // Containment, not equality.
        {5, "0.1 mm", 2, {"Arvo-1", "arvo-none", "arvo-tf"}},
        {5, "", 1, {"Arvo-1", "arvo-tf"}},
        {5, "", 0, {"arvo-zqf"}},
        {5, "0.1 mm", 0, {}},
        {4, "0.1 mm", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.printerType << " '" << c.layerHeight << "' " << c.tank);
        // The list comes in with an entry to show that GetFileList appends and does not clear. A
        // caller that reuses a list has to empty it first.
        QStringList names{"earlier"};
        EXPECT_TRUE(folder.Store().GetFileList(names, c.printerType, c.layerHeight, c.tank));
        EXPECT_EQ(names, QStringList{"earlier"} + c.names);
    }
    // The damaged ones: files that do not decrypt for every model (empty
    // ones included), and for the Arvo120 the one naming it without JSON.
    const std::pair<int, QStringList> damaged[] = {
        {4, {"junk", "zero"}}, {5, {"junk", "notjson", "zero"}}, {3, {"junk", "zero"}}};
    // A file that does not decrypt cannot be tied to a model, so it counts as damaged for each
    // type asked here, even for type 3, which has no profile in the folder. "notjson" can be read
    // as text, so it counts just for the model whose code the text holds.
    for (const auto& [type, expected] : damaged) {
        QStringList names{"earlier"};
        EXPECT_TRUE(folder.Store().GetDamagedFileList(names, type));
        EXPECT_EQ(names, QStringList{"earlier"} + expected) << type;
    }

    QStringList names{"kept"};
    // False means that the folder cannot be listed, either because it is missing or because its
    // path is empty. An existing folder without profiles gives true and adds nothing, so callers
    // can tell the two cases apart.
    EXPECT_FALSE(OpenModeData(4, folder.File("missing")).GetFileList(names, 4, "", 2));
    EXPECT_FALSE(OpenModeData(4, QString()).GetFileList(names, 4, "", 2));
    EXPECT_TRUE(OpenModeData(4, folder.File("sub")).GetFileList(names, 4, "", 2));
    EXPECT_EQ(names, QStringList{"kept"});
}

// Every model of a laser or Arvo family saves under its own row's code, the
// one its list is read by: a second model of a family sees its profiles.
TEST(OpenModeData, EachFamilyModelListsTheProfilesItWrites) {
    for (const PrinterModel& model : PrinterModels()) {
        // A new folder for each model makes sure that the one "mine" in it was written under this
        // model's type and not left by the model before.
        ProfileFolder folder;
        const OpenModeData& store = folder.Store();
        bool written = false;
        switch (model.family) {
            case PrinterFamily::Z10A:
                written = store.WriteProfileZ10A("mine", OpenModeParamZ10A(), model.type);
                break;
            case PrinterFamily::Av150:
                written = store.WriteProfileAV150("mine", OpenModeParamAV150(), model.type);
                break;
            case PrinterFamily::Av120:
                written = store.WriteProfileAV120("mine", OpenModeParamAV120(), model.type);
                break;
            default:
                // This continues the loop over the models, not the switch, so other families skip
                // the checks below. The projector writer takes its model code from the caller as
                // text, so there is no type to derive a code from.
                continue;
        }
        ASSERT_TRUE(written) << model.name;
        // The code is read from the decrypted text first, so a wrong code in the file can be told
        // from a list that looks for the wrong one.
        const QJsonObject saved =
            QJsonDocument::fromJson(store.ReadEncryptedText(folder.File("mine")).toUtf8()).object();
        EXPECT_EQ(saved.value("ModelCode").toString(), OpenModeData::ModelCodeOf(model.type))
            << model.name;
        QStringList names;
        EXPECT_TRUE(store.GetFileList(names, model.type, "", 2));
        EXPECT_EQ(names, QStringList{"mine"}) << model.name;
    }
}

TEST(OpenModeData, SingleValuesOfAProfile) {
    ProfileFolder folder;
    // The tank and smooth values are stored in older or freer spellings on purpose: "ZQF" has to
    // come back as "0" and "2" as "1", while the layer height and the scales come back as they are
    // in the file.
    ASSERT_TRUE(folder.Put("full", QJsonObject{{"LayerHeight", "0.1 mm"},
                                               {"TankType", "ZQF"},
                                               {"SmoothMode", "2"},
                                               {"SX", "0.25"},
                                               {"SY", "-1"}}));
    ASSERT_TRUE(folder.Put("bare", QJsonObject{{"ModelCode", "MZPRQMTC3KVL"}}));
    ASSERT_TRUE(folder.Put("numbers", QJsonObject{{"TankType", 1}, {"SX", 1.5}, {"SY", "2"}}));

    struct Case {
        const char* name;
        QString layerHeight, tank, smooth, sx, sy;
    };
    // An absent key and a value of the wrong kind differ for the scale. "bare" has neither SX nor
    // SY and gives two empty texts. In "numbers" SX is the JSON number 1.5, so both parts become
    // "0" and the proper text "2" of SY is dropped with it.
    const Case cases[] = {
        {"full", "0.1 mm", "0", "1", "0.25", "-1"},
        {"bare", "", "", "0", "", ""},
        // Values that are no JSON strings count as empty texts; a scale
        // that is no text is no scale at all.
        {"numbers", "", "", "0", "0", "0"},
        // No file: the outputs keep what the caller put in them.
        {"missing", "in", "in", "in", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs start with a text that no profile holds, which tells an output set to empty
        // from one left alone. For the missing file GetProfileSettings leaves all three, while
        // GetScale, which returns its result, gives the pair of zeros.
        QString layerHeight = "in", tank = "in", smooth = "in";
        folder.Store().GetProfileSettings(c.name, layerHeight, tank, smooth);
        EXPECT_EQ(layerHeight, c.layerHeight);
        EXPECT_EQ(tank, c.tank);
        EXPECT_EQ(smooth, c.smooth);
        EXPECT_EQ(folder.Store().GetScale(c.name), qMakePair(c.sx, c.sy));
    }

    // Just the empty text, "0" and "false" in any letter case give "0". Everything else tried here
    // counts as on, even "no".
    const std::pair<const char*, const char*> bools[] = {{"", "0"},      {"0", "0"}, {"FALSE", "0"},
                                                         {"fAlSe", "0"}, {"2", "1"}, {"no", "1"},
                                                         {"true", "1"}};
    for (const auto& [text, digit] : bools)
        EXPECT_EQ(OpenModeData::BoolTextToDigit(text), digit) << text;
    // Unlike the switch texts, the tank codes are matched with their letter case: "ZQF2" becomes
    // "0" by its beginning, but "zqf" passes through unchanged. Texts that are no known code, the
    // empty one included, also come back as they were.
    const std::pair<const char*, const char*> tanks[] = {
        {"TF", "1"},    {"tf", "tf"}, {"ZQF", "0"}, {"ZQF2", "0"},
        {"zqf", "zqf"}, {"1", "1"},   {"", ""}};
    for (const auto& [text, digit] : tanks)
        EXPECT_EQ(OpenModeData::TankCodeToDigit(text), digit) << text;
}

namespace {

// One family's record with values unlike its defaults, and the JSON its
// writer must produce for it.
struct Family {
    // The name labels failures in the trace; the matching with the key counts in CheckFamilies
    // goes by position.
    const char* name;
    std::function<bool(const OpenModeData&, const QString&)> write;
    /// Reads the profile and writes what it read under another name.
    std::function<bool(const OpenModeData&, const QString&, const QString&)> copy;
    QJsonObject golden;
};

OpenModeParamZUF ProjectorRecord() {
    OpenModeParamZUF p;
    // The golden JSON holds the code handed to the writer, so this text would turn up in the file
    // if the writer took the record's own code instead.
    p.ModelCode = "not written";
    // The values are positional and follow the golden keys from ZUFBaseLyr to DLOFF, with the
    // colours in the order B, R, G. Each group of three switches has its false in another place
    // (B, R_Inter, G_TOP), so a mixed-up group or colour changes the file.
    p.curing = {5,    2,    12000, 1100, 5,    61,   71,    72, false, true,
                true, true, false, true, true, true, false, 10, 20,    30};
    // The two long fractions pin the number form of six significant digits: 0.1234567 is written
    // as "0.123457" and 12.34567 as "12.3457". The other numbers here need fewer digits and are
    // written without trailing zeros.
    p.peeling = {0.75, 1.5, 2, 6, 0.1234567, 12.34567, 15000, 100, 200};
    // The cast assigns the MoveParamZUF part of the member from a positional list. Its nine values
    // become FUS1 to UW1 in the golden JSON: three speeds, three distances and three waits, in the
    // order of the keys there.
    static_cast<MoveParamZUF&>(p.ascending) = {0.125, 0.1875, 0.0625, 0.5, 1.25, 2.5, 1, 2, 3};
    p.descending = {1, 0.25, 0.5, 9000, 1500, 1600};
    p.SX = 0.2;
    p.SY = -0.1;
    p.LayerHeight = "0.05 mm";
    p.AutoRepair = true;
    p.Raft = 3;
    return p;
}

QJsonObject ProjectorGolden(const char* code) {
    // Every value is a JSON string, switches being "True" and "False" and numbers plain decimal
    // text. The order of the pairs here does not matter, since QJsonObject keeps its keys sorted
    // and so the text made from it is the same.
    return QJsonObject{{"ModelCode", code},    {"ZUFBaseLyr", "5"},  {"ZUFInterLyr", "2"},
                       {"FCT", "12000"},       {"ICT", "1100"},      {"CT", "5"},
                       {"FPV", "61"},          {"IPV", "71"},        {"PV", "72"},
                       {"B", "False"},         {"R", "True"},        {"G", "True"},
                       {"B_Inter", "True"},    {"R_Inter", "False"}, {"G_Inter", "True"},
                       {"B_TOP", "True"},      {"R_TOP", "True"},    {"G_TOP", "False"},
                       {"FDLOFF", "10"},       {"IDLOFF", "20"},     {"DLOFF", "30"},
                       {"FUS", "0.75"},        {"IUS", "1.5"},       {"US", "2"},
                       {"FUD", "6"},           {"IUD", "0.123457"},  {"UD", "12.3457"},
                       {"FUW", "15000"},       {"IUW", "100"},       {"UW", "200"},
                       {"FUS1", "0.125"},      {"IUS1", "0.1875"},   {"US1", "0.0625"},
                       {"FUD1", "0.5"},        {"IUD1", "1.25"},     {"UD1", "2.5"},
                       {"FUW1", "1"},          {"IUW1", "2"},        {"UW1", "3"},
                       {"FDS", "1"},           {"IDS", "0.25"},      {"DS", "0.5"},
                       {"FDW", "9000"},        {"IDW", "1500"},      {"DW", "1600"},
                       {"SX", "0.2"},          {"SY", "-0.1"},       {"LayerHeight", "0.05 mm"},
                       {"AutoRepair", "True"}, {"Raft", "3"}};
}

LaserCuringParam LaserCuring() {
    // Both laser families share these values, so LaserGolden can serve both. No two are equal, so
    // a writer that puts a field under a neighbour's key is noticed.
    return {7, 4, 61, 62, 63, 31, 32, 33, 0.9, 1.1, 2.5};
}

OpenModeParamZ10A Z10ARecord() {
    OpenModeParamZ10A p;
    p.ModelCode = "not written";
    p.curing = LaserCuring();
    p.peeling = {1, 2, 3, true, false, true};
    p.SX = 0.3;
    // A whole zero has to come out as "0" in the golden JSON, not as "0.0" or an empty text.
    p.SY = 0;
    p.LayerHeight = "0.1 mm";
    p.Raft = 2;
    return p;
}

OpenModeParamAV150 AV150Record() {
    OpenModeParamAV150 p;
    p.curing = LaserCuring();
    p.peeling = {1.5, 2.5, 3.5, 0.1, 0.2, 0.3, 4, 5, 6};
    p.SX = -0.4;
    p.SY = 0.5;
    p.LayerHeight = "0.025 mm";
    p.Raft = 1;
    p.BLightScanTimes = 1;
    p.ILightScanTimes = 2;
    p.MLightScanTimes = 3;
    // These three values have no key in the golden JSON. If the writer began to save them, the
    // byte comparison and the reader's check for 0 in Families would both fail.
    p.BGreyLevelScale = 7;
    p.IGreyLevelScale = 8;
    p.MGreyLevelScale = 9;
    return p;
}

// The key of the base layer count is the one curing key that differs between the two families,
// "Z10ABaseLyr" against "AV150vRBaseLyr", so it is passed in. The result has 12 keys, to which
// each family adds its own.
QJsonObject LaserGolden(const char* code, const char* baseLayerKey) {
    return QJsonObject{{"ModelCode", code},
                       {baseLayerKey, "7"},
                       {"LSUIntermediateLayerNum", "4"},
                       {"BrimPower", "61"},
                       {"IntermediatePower", "62"},
                       {"ModelPower", "63"},
                       {"LSUPPSForBrim", "31"},
                       {"LSUPPSForIntermediate", "32"},
                       {"LSUPPSForModel", "33"},
                       {"BPPSScale", "0.9"},
                       {"IPPSScale", "1.1"},
                       {"MPPSScale", "2.5"}};
}

// The first object is taken by value, so the caller's stays as it was. A key present in both takes
// the value of the second and adds no entry, which the key counts in CheckFamilies would reveal.
QJsonObject Merged(QJsonObject object, const QJsonObject& more) {
    for (auto it = more.begin(); it != more.end(); ++it) object.insert(it.key(), it.value());
    return object;
}

std::vector<Family> Families() {
    OpenModeParamAV120 av120;
    // The Arvo120 record is the projector record plus fields of its own. The shared part is
    // assigned first through the base type, then the extra fields are set. The writer lambda keeps
    // a copy of the whole record, as this local is gone when the list is used.
    static_cast<OpenModeParamZUF&>(av120) = ProjectorRecord();
    av120.SmoothMode = 1;
    av120.TankType = 1;
    // XScale is set to an unusual value that has no key in the golden JSON, so a writer that saved
    // it would fail the comparison.
    av120.XScale = 12345;
    return {
        {"ZUF",
         [](const OpenModeData& s, const QString& n) {
             return s.WriteProfileZUF(n, ProjectorRecord(), "MZPRQMT53KVL");
         },
         [](const OpenModeData& s, const QString& from, const QString& to) {
             OpenModeParamZUF p;
             // The reader has to fill ModelCode from the file, and that code is then what the copy
             // is written under. If it came back empty or as "not written", the condition would
             // stop before the second write.
             return s.ReadProfileZUF(from, p) && p.ModelCode == "MZPRQMT53KVL" &&
                    s.WriteProfileZUF(to, p, p.ModelCode);
         },
         ProjectorGolden("MZPRQMT53KVL")},
        {"AV120",
         [av120](const OpenModeData& s, const QString& n) { return s.WriteProfileAV120(n, av120); },
         [](const OpenModeData& s, const QString& from, const QString& to) {
             OpenModeParamAV120 p;
             // 777 is neither the 12345 of the written record nor a default, so finding it after
             // the read shows that the reader left the field alone. YScale is not set here and has
             // to keep its default of 10000.
             p.XScale = 777;
             // The scale fields are not in the file: the reading record's stay.
             return s.ReadProfileAV120(from, p) && p.XScale == 777 && p.YScale == 10000 &&
                    s.WriteProfileAV120(to, p);
         },
         Merged(ProjectorGolden("MZPRQMTC3KVL"), {{"SmoothMode", "1"}, {"TankType", "1"}})},
        {"Z10A",
         [](const OpenModeData& s, const QString& n) {
             return s.WriteProfileZ10A(n, Z10ARecord());
         },
         [](const OpenModeData& s, const QString& from, const QString& to) {
             OpenModeParamZ10A p;
             return s.ReadProfileZ10A(from, p) && s.WriteProfileZ10A(to, p);
         },
         Merged(LaserGolden("MZPRQMT23KVL", "Z10ABaseLyr"), {{"BZUpDist", "1"},
                                                             {"IZUpDist", "2"},
                                                             {"MZUpDist", "3"},
                                                             {"BMovingOrder", "True"},
                                                             {"IMovingOrder", "False"},
                                                             {"MMovingOrder", "True"},
                                                             {"SX", "0.3"},
                                                             {"SY", "0"},
                                                             {"LayerHeight", "0.1 mm"},
                                                             {"Raft", "2"}})},
        {"AV150",
         [](const OpenModeData& s, const QString& n) {
             return s.WriteProfileAV150(n, AV150Record());
         },
         [](const OpenModeData& s, const QString& from, const QString& to) {
             OpenModeParamAV150 p;
             // Grey-level scales are read, never written.
             return s.ReadProfileAV150(from, p) && p.BGreyLevelScale == 0 &&
                    s.WriteProfileAV150(to, p);
         },
         Merged(LaserGolden("MZPRQMT93KVL", "AV150vRBaseLyr"), {{"BZUpDist", "1.5"},
                                                                {"IZUpDist", "2.5"},
                                                                {"MZUpDist", "3.5"},
                                                                {"BWaitTime1", "0.1"},
                                                                {"IWaitTime1", "0.2"},
                                                                {"WaitTime1", "0.3"},
                                                                {"BWaitTime5", "4"},
                                                                {"IWaitTime5", "5"},
                                                                {"WaitTime5", "6"},
                                                                {"SX", "-0.4"},
                                                                {"SY", "0.5"},
                                                                {"LayerHeight", "0.025 mm"},
                                                                {"Raft", "1"},
                                                                {"BLightScanTimes", "1"},
                                                                {"ILightScanTimes", "2"},
                                                                {"MLightScanTimes", "3"}})},
    };
}

void CheckFamilies() {
    // The entries must stand in the order of Families(), because the loop pairs them by index and
    // does not compare the names. The counts guard the golden objects themselves: a key typed
    // twice would collapse into one. Z10A has 12 shared keys and 10 of its own, 22 in all, and
    // AV150 has 12 and 16, which makes 28.
    const std::pair<const char*, int> keyCounts[] = {
        {"ZUF", 50}, {"AV120", 52}, {"Z10A", 22}, {"AV150", 28}};
    int index = 0;
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        EXPECT_EQ(family.golden.size(), keyCounts[index++].second);
        ProfileFolder folder;
        // A failed ASSERT here ends CheckFamilies, so the families after it are not tested in that
        // run, while a failed EXPECT lets the loop go on.
        ASSERT_TRUE(family.write(folder.Store(), "p"));
        // The written file against openssl's decryption of it, byte for byte.
        const std::string golden =
            QJsonDocument(family.golden).toJson(QJsonDocument::Indented).toStdString();
        EXPECT_EQ(openmode_test::OpensslDecrypt(folder.File("p"), "TramolixVenduraQ").toStdString(),
                  golden);
        // What the reader makes of it is written again unchanged.
        ASSERT_TRUE(family.copy(folder.Store(), "p", "copy"));
        // Going through the reader and the writer once more would show a field that is lost,
        // swapped or rounded again. "0.123457", for example, has to be read and written as the
        // same six digits.
        EXPECT_EQ(
            openmode_test::OpensslDecrypt(folder.File("copy"), "TramolixVenduraQ").toStdString(),
            golden);
    }
}

}  // namespace

TEST(OpenModeData, EachFamilyAgainstItsGoldenJson) {
    if (!openmode_test::HaveOpenssl()) GTEST_SKIP() << "no openssl command";
    CheckFamilies();
}

TEST(OpenModeData, EachFamilyUnderAGermanLocale) {
    if (!openmode_test::HaveOpenssl()) GTEST_SKIP() << "no openssl command";
    // This has to stand before the call of CheckFamilies, so that files are written and read back
    // under the German settings. The golden texts are the same as in the test above, so 0.75 must
    // still be written as "0.75" and not as "0,75", and be read as that number.
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    CheckFamilies();
}

TEST(OpenModeData, ReadersTakeWhatTheFileHolds) {
    ProfileFolder folder;
    // One Z10A profile is read below by both laser readers. The three order switches hold
    // different spellings of yes, to show which of them the reader accepts.
    ASSERT_TRUE(folder.PutValid("laser", 1,
                                {{"Z10ABaseLyr", "4"},
                                 {"IPPSScale", "0.1234567"},
                                 {"BMovingOrder", "true"},
                                 {"IMovingOrder", "1"},
                                 {"MMovingOrder", "yes"},
                                 {"LayerHeight", "0.1 mm"}}));
    OpenModeParamAV150 av150;
    av150.LayerHeight = "before";
    // The reader does not insist on its own family's code. It takes the code found in the file
    // into the record, and a key that the other family names differently counts as missing and
    // gives 0.
    ASSERT_TRUE(folder.Store().ReadProfileAV150("laser", av150));
    EXPECT_EQ(av150.ModelCode, "MZPRQMT23KVL");
    EXPECT_EQ(av150.curing.BaseLyr, 0);  // "AV150vRBaseLyr" is missing
    // All seven digits arrive, so the limit of six significant digits belongs to writing and not
    // to reading. Saving this record again would round the value.
    EXPECT_EQ(av150.curing.IPPSScale, 0.1234567);
    EXPECT_EQ(av150.LayerHeight, "0.1 mm");
    OpenModeParamZ10A z10a;
    ASSERT_TRUE(folder.Store().ReadProfileZ10A("laser", z10a));
    EXPECT_EQ(z10a.curing.BaseLyr, 4);
    // The moving orders know "true" in any letter case tried in this file, and "1" and "yes" give
    // false. SmoothMode follows the looser rule of BoolTextToDigit, where "2" below counts as on.
    EXPECT_EQ(z10a.peeling.BMovingOrder, true);
    EXPECT_EQ(z10a.peeling.IMovingOrder, false);
    EXPECT_EQ(z10a.peeling.MMovingOrder, false);

    struct Case {
        QJsonObject changes;
        int smooth, tank;
    };
    // Each row changes a few keys of a valid Arvo120 profile. A JSON null for either key gives 0
    // and does not make the profile damaged, and the last row shows that a projector's model code
    // does not stop this reader.
    const Case cases[] = {
        {{{"SmoothMode", "2"}, {"TankType", "TF"}}, 1, 1},
        {{{"SmoothMode", "false"}, {"TankType", "ZQF"}}, 0, 0},
        {{{"SmoothMode", "True"}, {"TankType", "1"}}, 1, 1},
        {{{"SmoothMode", QJsonValue()}, {"TankType", QJsonValue()}}, 0, 0},
        {{{"ModelCode", "MZPRQMT33KVL"}}, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(folder.PutValid("arvo", 5, c.changes));
        OpenModeParamAV120 record;
        // 7 is a result no row expects, so a reader that left either field untouched would fail,
        // also in the rows that expect 0.
        record.SmoothMode = record.TankType = 7;
        ASSERT_TRUE(folder.Store().ReadProfileAV120("arvo", record));
        EXPECT_EQ(record.SmoothMode, c.smooth) << QJsonDocument(c.changes).toJson().constData();
        EXPECT_EQ(record.TankType, c.tank) << QJsonDocument(c.changes).toJson().constData();
    }
    // A projector profile read as an Arvo120's.
    ASSERT_TRUE(folder.PutValid("projector", 4));
    OpenModeParamAV120 record;
    EXPECT_TRUE(folder.Store().ReadProfileAV120("projector", record));
}

// Every value of a profile is checked against its field's range (the
// editor's hints; speeds within the speed list's; whole numbers without a
// hint are 16-bit entries): a profile with one value outside is damaged. It
// is not read, not listed, listed as damaged, and gives no scale.
TEST(OpenModeData, AValueOutsideItsRangeMakesTheProfileDamaged) {
    struct Case {
        int printerType;
        const char* key;
        QJsonValue value;
    };
    // Several rows sit just beyond a limit: 65536 is one more than a 16-bit entry holds, 0 is too
    // low for FPV and 121 too high for PV. Others fail by form, such as "12abc" with text after
    // the number or a JSON number where a text is due. BGreyLevelScale is checked although the
    // writer does not save it.
    const Case cases[] = {
        {4, "FUD", "nan"},
        {4, "FUD", "inf"},
        {4, "UD1", "1e30"},
        {4, "IUD", "-1e30"},
        {4, "FUD", "20.5"},
        {4, "FCT", "-5"},
        {4, "FCT", "65536"},
        {4, "CT", "99999999999"},
        {4, "FPV", "0"},
        {4, "PV", "121"},
        {4, "ZUFBaseLyr", "6001"},
        {4, "FUS", "2.5"},  // beyond the speed list
        {4, "DS", "12abc"},
        {4, "SX", "inf"},
        {4, "SY", "1e300"},
        {4, "SX", "5.1"},
        {4, "Raft", "-1"},
        {1, "BrimPower", 100},  // a JSON number, no text
        {1, "ModelPower", "161"},
        {1, "BPPSScale", "1,5"},  // a decimal comma is no number
        {1, "MPPSScale", "25.6"},
        {1, "BZUpDist", "21"},
        {1, "LSUPPSForBrim", "4"},
        {1, "LayerHeight", 1},
        {2, "BWaitTime1", "100.5"},
        {2, "MZUpDist", "-0.1"},
        {2, "BGreyLevelScale", "70000"},
        {5, "TankType", "2"},
        {5, "FDW", "65536"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.printerType << " " << c.key << " "
                                        << QJsonDocument(QJsonObject{{"v", c.value}})
                                               .toJson(QJsonDocument::Compact)
                                               .constData());
        ProfileFolder folder;
        ASSERT_TRUE(folder.PutValid("good", c.printerType));
        // "bad" differs from "good" in one key, so whatever is reported about it comes from that
        // value. "good" also shows that the unchanged base profile of this type passes the check.
        ASSERT_TRUE(folder.PutValid("bad", c.printerType, {{c.key, c.value}}));
        const OpenModeData::ProfileCheck check = folder.Store().CheckProfile("bad", c.printerType);
        EXPECT_EQ(check.state, OpenModeData::ProfileState::Damaged);
        EXPECT_EQ(check.key, c.key);
        EXPECT_EQ(folder.Store().CheckProfile("good", c.printerType).state,
                  OpenModeData::ProfileState::Valid);
        QStringList listed, damaged;
        // The two lists split the folder between them: a profile refused by one has to turn up in
        // the other, so that a user's file does not vanish without notice.
        EXPECT_TRUE(folder.Store().GetFileList(listed, c.printerType, "", 2));
        EXPECT_EQ(listed, QStringList{"good"});
        EXPECT_TRUE(folder.Store().GetDamagedFileList(damaged, c.printerType));
        EXPECT_EQ(damaged, QStringList{"bad"});
        // The record comes by value, so each call works on its own copy. The choice of reader has
        // to be "if constexpr", because a plain "if" would compile every reader call for every
        // record type. The types are compared exactly, so an Arvo120 record does not end up with
        // the projector reader of its base.
        const auto unchanged = [&](auto record) {
            const auto before = record;
            // Starting from true makes the expectation depend on the reader's answer and not on
            // the initial value.
            bool read = true;
            if constexpr (std::is_same_v<decltype(record), OpenModeParamZ10A>)
                read = folder.Store().ReadProfileZ10A("bad", record);
            else if constexpr (std::is_same_v<decltype(record), OpenModeParamAV150>)
                read = folder.Store().ReadProfileAV150("bad", record);
            else if constexpr (std::is_same_v<decltype(record), OpenModeParamAV120>)
                read = folder.Store().ReadProfileAV120("bad", record);
            else
                read = folder.Store().ReadProfileZUF("bad", record);
            EXPECT_FALSE(read);
            EXPECT_EQ(record.LayerHeight, before.LayerHeight);
            EXPECT_EQ(record.SX, before.SX);
        };
        OpenModeParamZUF zuf;
        zuf.LayerHeight = "kept";
        OpenModeParamZ10A z10a;
        z10a.LayerHeight = "kept";
        OpenModeParamAV150 av150;
        av150.LayerHeight = "kept";
        OpenModeParamAV120 av120;
        av120.LayerHeight = "kept";
        if (c.printerType == 1) unchanged(z10a);
        if (c.printerType == 2) unchanged(av150);
        if (c.printerType == 4) unchanged(zuf);
        if (c.printerType == 5) unchanged(av120);
        // In this table the keys that begin with S are just SX and SY. A new row for SmoothMode
        // would take this branch too. One bad part is enough to drop the pair, as the other one is
        // valid here.
        if (QString(c.key).startsWith('S')) {
            EXPECT_EQ(folder.Store().GetScale("bad"), qMakePair(QString("0"), QString("0")));
        }
    }
}

// What the editor hands over is judged as the readers judge a file.
TEST(OpenModeData, OutOfRangeKeyOfARecord) {
    // A freshly made record of each family has to pass, since an empty result means that no key is
    // out of range. The checks below can then change one field and know that it is the cause.
    EXPECT_EQ(OpenModeData::OutOfRangeKey(OpenModeParamZUF()), "");
    EXPECT_EQ(OpenModeData::OutOfRangeKey(OpenModeParamAV120()), "");
    EXPECT_EQ(OpenModeData::OutOfRangeKey(OpenModeParamZ10A()), "");
    EXPECT_EQ(OpenModeData::OutOfRangeKey(OpenModeParamAV150()), "");
    OpenModeParamZUF zuf;
    zuf.curing.FPV = 0;
    EXPECT_EQ(OpenModeData::OutOfRangeKey(zuf), "FPV");
    // The first value is put right before the next is spoiled. The function names a single key, so
    // with both wrong the result would depend on the order of its checks.
    zuf.curing.FPV = 60;
    zuf.peeling.FUD = std::numeric_limits<double>::infinity();
    EXPECT_EQ(OpenModeData::OutOfRangeKey(zuf), "FUD");
    OpenModeParamAV120 av120;
    // The tank is a choice between 0 and 1, so 3 is refused just as the text "2" is in a file.
    av120.TankType = 3;
    EXPECT_EQ(OpenModeData::OutOfRangeKey(av120), "TankType");
    OpenModeParamZ10A z10a;
    z10a.peeling.MZUpDist = 21;
    EXPECT_EQ(OpenModeData::OutOfRangeKey(z10a), "MZUpDist");
    OpenModeParamAV150 av150;
    av150.SY = -6;
    EXPECT_EQ(OpenModeData::OutOfRangeKey(av150), "SY");
}

TEST(OpenModeData, DamagedFilesGiveNothingAndStayAsTheyWere) {
    ProfileFolder folder;
    OpenModeParamZUF record = ProjectorRecord();
    ASSERT_TRUE(folder.Store().WriteProfileZUF("good", record, "MZPRQMT33KVL"));
    const QByteArray good = folder.Bytes("good");
    // In the second entry the cut of 6 takes the line feed and five base64 characters, and four
    // padding signs and a line feed are added. The text is then one character shorter than before
    // and no longer a multiple of four. The PNG bytes need their length of 11, or the text would
    // end at the first NUL. The last entry has 1048586 bytes, all of them valid base64 characters.
    const QByteArray damaged[] = {
        good.left(good.size() / 2),                 // truncated
        good.left(good.size() - 6) + "====\n",      // damaged padding
        QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11),  // not a profile
        QByteArray(),                               // empty
        QByteArray((1 << 20) + 10, 'A'),            // far too large
    };
    int n = 0;
    for (const QByteArray& bytes : damaged) {
        const QString name = QString("damaged%1").arg(n++);
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(folder.PutBytes(name, bytes));
        OpenModeParamZUF read;
        read.LayerHeight = "kept";
        // Two fields far apart in the record are marked, so a reader that filled some of it before
        // noticing the damage would be seen.
        read.curing.FCT = 1;
        EXPECT_FALSE(folder.Store().ReadProfileZUF(name, read));
        EXPECT_EQ(read.LayerHeight, "kept");
        EXPECT_EQ(read.curing.FCT, 1);
        EXPECT_TRUE(folder.Store().ReadEncryptedText(folder.File(name)).isEmpty());
        EXPECT_EQ(folder.Store().GetScale(name), qMakePair(QString("0"), QString("0")));
        // Reading must not repair, truncate or remove the file: after all the attempts above its
        // bytes are the ones put there.
        EXPECT_EQ(folder.Bytes(name), bytes);
    }
    // The good profile is still listed and read; the damaged ones are not.
    QStringList names;
    EXPECT_TRUE(folder.Store().GetFileList(names, 4, "", 2));
    EXPECT_EQ(names, QStringList{"good"});
    OpenModeParamZUF read;
    ASSERT_TRUE(folder.Store().ReadProfileZUF("good", read));
    // The 5 comes from ProjectorRecord, so the valid profile beside the damaged ones is read with
    // its content and not with defaults.
    EXPECT_EQ(read.curing.CT, 5);
}

TEST(OpenModeData, ProcessWideStoreIsReinitialisedInPlace) {
    OpenModeData& store = OpenModeData::Instance();
    const QString profiles = GetProfilesFolderPath();
    EXPECT_TRUE(QDir(profiles).exists());
    // The folder is moved away first so that the next step has something to undo. Without this the
    // check after the assignment would pass even if the folder were left alone.
    store.SetFolder("/nonexistent/folder");
    EXPECT_EQ(store.GetFolder(), "/nonexistent/folder");
    // The assignment replaces the content of the one shared object, so references taken earlier,
    // like this one, stay valid and see the new state. A store made with a type alone uses the
    // profiles folder, which replaces the path set above.
    store = OpenModeData(5);
    EXPECT_EQ(store.GetFolder(), profiles);
    EXPECT_EQ(store.GetPrinterType(), 5);
    // The object outlives this test, so it is put back to type 0 and the profiles folder for
    // whatever runs later in the same process.
    store = OpenModeData(0);
}
