// Open-mode profiles into power-table rows and back: the projector row with
// the Arvo120's appended values, the Zerin 1.0A's extra list, the Arvo150
// row, profiles named in the process-wide store, profiles that cannot be
// read, the rows a new profile starts from, and rows too short for them.
#include "Controller/Printer/OpenModeProfileParser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "Common/JovCryptology.h"
#include "Controller/Printer/OpenModeData.h"
#include "Controller/Printer/OpenModeValueLists.h"
#include "Jovvxn/PowerTableController.h"
#include "OpenModeTestSupport.h"

namespace {

// Builds the encrypted file by hand instead of through the store, so a test can choose exactly
// which keys exist and how their values are spelled. The cipher text is Base64, so toLatin1 loses
// nothing. The path comes back even if the file could not be opened; the test then fails when it
// reads the profile.
QString WriteProfile(const QTemporaryDir& dir, const char* name, const QJsonObject& object) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    const QString cipher = JovCryptology::Instance().Encrypt_AES_ECB_PKSC7_BASE64(
        QString::fromUtf8(QJsonDocument(object).toJson()), OpenModeProfileParser::ProfileKey());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(cipher.toLatin1() + '\n');
    return path;
}

// Each entry carries its own index, so an untouched one can be told from a written one: entry 24
// holds 1024, and finding 1024 there later means that the parser left it alone.
QList<int> Counting(int n) {
    QList<int> row;
    for (int i = 0; i < n; ++i) row.append(1000 + i);
    return row;
}

}  // namespace

TEST(OpenModeProfileParser, ProjectorRowsFromAProfile) {
    QTemporaryDir dir;
    const QString path = WriteProfile(dir, "mine",
                                      QJsonObject{{"ZUFBaseLyr", "5"},
                                                  {"ZUFInterLyr", "2"},
                                                  {"CT", "900"},
                                                  {"US", "0.5"},
                                                  {"UD", "3"},
                                                  {"UW", "100"},
                                                  {"US1", "2"},
                                                  {"UD1", "1.15"},
                                                  {"DS", "0.3"},
                                                  {"DW", "2000"},
                                                  {"PV", "70"},
                                                  {"DLOFF", "4"},
                                                  {"FCT", "19000"},
                                                  {"R_TOP", "True"},
                                                  {"B_TOP", "true"},
                                                  {"G_Inter", "TRUE"},
                                                  {"SmoothMode", "True"}});
    // For this printer type 47 entries is the projector length, so the parser works on top of the
    // given row instead of starting from zeros.
    QList<int> row = Counting(47), extra;
    ASSERT_TRUE(OpenModeProfileParser(6).ProfileToTable(path, row, extra));
    ASSERT_EQ(row.size(), 47);
    // Entries without a key keep the library's values.
    for (int kept : {0, 1, 12, 24, 36, 40}) EXPECT_EQ(row[kept], 1000 + kept) << kept;
    EXPECT_EQ(row[2], 5);
    EXPECT_EQ(row[3], 2);
    EXPECT_EQ(row[4], 19000);
    // Speeds become positions in the speed list (0.5 gives 2, 2 gives 6) and distances become
    // tenths with the rest cut off (3 gives 30, 1.15 gives 11). DS 0.3 is not a listed speed and
    // falls to 0. Entry 36 keeps its library value 1036.
    const int normal[12] = {900, 2, 30, 100, 6, 11, 0, 0, 1036, 2000, 70, 4};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(row[28 + k], normal[k]) << 28 + k;
    EXPECT_EQ(row[41], 0);
    // Colour flags are packed as bits: R counts 1, G 2 and B 4. G_Inter alone gives 2, and R_TOP
    // with B_TOP gives 5. The mixed spellings "True", "true" and "TRUE" in the profile show that
    // case does not matter.
    EXPECT_EQ(row[43], 2);
    EXPECT_EQ(row[45], 5);
    EXPECT_EQ(row[46], 5);
    EXPECT_TRUE(extra.isEmpty());

    // The Arvo120: its 50-entry library row is not the projector length, so
    // it starts from zeros; smooth mode and the two scales follow.
    QList<int> arvo = Counting(50);
    ASSERT_TRUE(OpenModeProfileParser(5).ProfileToTable(path, arvo, extra));
    ASSERT_EQ(arvo.size(), 50);
    EXPECT_EQ(arvo[1], 0);
    EXPECT_EQ(arvo[2], 5);
    // SmoothMode "True" becomes 1. The profile has no scale keys, so both scales take the default
    // 1.0, stored as 10000.
    EXPECT_EQ(arvo.mid(47), QList<int>({1, 10000, 10000}));
}

TEST(OpenModeProfileParser, LaserRowsFromAProfile) {
    QTemporaryDir dir;
    const QString path = WriteProfile(
        dir, "laser", QJsonObject{{"Z10ABaseLyr", "9"},        {"AV150vRBaseLyr", "7"},
                                  {"LSUPPSForBrim", "30"},     {"LSUPPSForModel", "31"},
                                  {"BrimPower", "60"},         {"ModelPower", "61"},
                                  {"BZUpDist", "3"},           {"BMovingOrder", "False"},
                                  {"BPPSScale", "0.9"},        {"LSUIntermediateLayerNum", "4"},
                                  {"IntermediatePower", "62"}, {"LSUPPSForIntermediate", "32"},
                                  {"IPPSScale", "2.3"},        {"MPPSScale", "1"},
                                  {"IZUpDist", "2"},           {"IMovingOrder", "True"},
                                  {"MZUpDist", "1"},           {"MMovingOrder", "True"},
                                  {"BWaitTime1", "1.5"},       {"WaitTime5", "0.05"}});
    // The extra list starts with stale entries on purpose: the parser has to replace its content,
    // not append to it.
    QList<int> row = Counting(17), extra{1, 2};
    ASSERT_TRUE(OpenModeProfileParser(1).ProfileToTable(path, row, extra));
    // The profile carries a base layer key for each laser family with different values, so reading
    // the other family's key would show: 9 belongs here, 7 to the Arvo150 row below.
    EXPECT_EQ(row[2], 9);
    EXPECT_EQ(row[4], 1004);
    // Moving order and distance share one entry: the distance, plus 16 when the order is false.
    // BZUpDist 3 with BMovingOrder "False" gives 16 + 3 = 19.
    EXPECT_EQ(row[15], 19);
    EXPECT_EQ(row[16], 9);
    // In order: the intermediate layer count 4, its power 62 and its speed value 32, then the two
    // scales in tenths (2.3 gives 23, 1 gives 10), then the packed distances. Both orders are
    // "True" there, so 2 and 1 stand without the added 16.
    EXPECT_EQ(extra, QList<int>({4, 62, 32, 23, 10, 2, 1}));

    QList<int> arvo = Counting(56);
    ASSERT_TRUE(OpenModeProfileParser(2).ProfileToTable(path, arvo, extra));
    EXPECT_EQ(arvo[2], 7);
    EXPECT_EQ(arvo[3], 4);
    // Waiting times are stored in tenths: BWaitTime1 of 1.5 gives 15.
    EXPECT_EQ(arvo[16], 15);
    EXPECT_EQ(arvo[27], 0);
    EXPECT_EQ(arvo[30], 30);
    EXPECT_EQ(arvo[7], 1007);
}

TEST(OpenModeProfileParser, UnreadableProfilesFailTheJob) {
    QTemporaryDir dir;
    QFile garbage(dir.filePath("garbage"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a profile\n");
    garbage.close();
    for (const QString& path : {dir.filePath("garbage"), dir.filePath("missing")}) {
        QList<int> row = Counting(10), extra;
        EXPECT_FALSE(OpenModeProfileParser(8).ProfileToTable(path, row, extra));
        // Even a failed read replaces a row of the wrong length: the 10 entries become 47 zeros. A
        // row that already has 47 entries is kept on failure, as the test of profiles by name
        // checks.
        EXPECT_EQ(row, QVector<int>(47, 0).toList());
    }

    // Through the controller: the error callback hears 0x4002 and the
    // library row stays.
    QList<int> errors;
    PowerTableController controller(8, nullptr, [&errors](int code) { errors.append(code); });
    controller.Table().SetTable(Counting(47));
    EXPECT_FALSE(controller.UpdateTableFromProfile(dir.filePath("garbage")));
    EXPECT_EQ(errors, QList<int>{PowerTableController::kErrorProfile});
    EXPECT_EQ(controller.Table().GetTable(), Counting(47));

    // A readable one replaces the row, and for the laser printers the
    // 0.1 mm row too.
    const QString path = WriteProfile(dir, "good", QJsonObject{{"Z10ABaseLyr", "3"}});
    // No error callback is passed, since this update is expected to succeed.
    PowerTableController laser(1, nullptr);
    laser.Table().SetTable(Counting(17));
    ASSERT_TRUE(laser.UpdateTableFromProfile(path));
    EXPECT_EQ(laser.Table().GetTable().at(2), 3);
    // The base layer count follows the new row: 3 from the profile, where the counting row had
    // 1002.
    EXPECT_EQ(laser.GetBaseLayerCount(), 3);
    EXPECT_EQ(laser.GetPrintParameterZ10A(0, true).Value(1), 0);
}

namespace {

/// Points the process-wide store at a fresh folder for one test.
class StoreFolder : public openmode_test::ProfileFolder {
  public:
    // The base class is built first, so Path() is valid in the body, and the old folder is stored
    // before the store is redirected. Reading it afterwards would save the temporary folder
    // instead.
    StoreFolder() : previous_(OpenModeData::Instance().GetFolder()) {
        OpenModeData::Instance().SetFolder(Path());
    }
    // This body runs before the base class is destroyed, so the store is pointed back while the
    // temporary folder object still exists.
    ~StoreFolder() { OpenModeData::Instance().SetFolder(previous_); }

  private:
    QString previous_;
};

// The count lives in a static because qInstallMessageHandler takes a plain function pointer, which
// cannot carry any state. The returned reference lets a test reset it.
int& Warnings() {
    static int count = 0;
    return count;
}

// While installed, this replaces Qt's own output, so messages of every type are swallowed and only
// warnings are counted.
void CountWarnings(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type == QtWarningMsg) ++Warnings();
}

// ProfileToTable fills a QList while the conversions back take a std::vector, so a round trip
// needs this copy.
std::vector<int> Vector(const QList<int>& list) {
    return std::vector<int>(list.begin(), list.end());
}

/// The profile JSON that a projector record's groups make.
std::string ProjectorJson(const CuringParamZUF& c, const MoveParamZUF& p, const MoveParamZUF& a,
                          const DescendParamZUF& d) {
    // The groups go through a store on a private folder and come back as text, so one string
    // comparison covers every value that a profile keeps. The process-wide store is not touched. A
    // failed write gives an empty string.
    openmode_test::ProfileFolder folder;
    OpenModeParamZUF record;
    record.curing = c;
    record.peeling = p;
    record.ascending = a;
    record.descending = d;
    if (!folder.Store().WriteProfileZUF("p", record, "MZPRQMT33KVL")) return {};
    return folder.Store().ReadEncryptedText(folder.File("p")).toStdString();
}

// Both laser families share the curing type but not the peeling type, so each needs its own helper
// and its own writer.
std::string LaserJson(const LaserCuringParam& c, const PeelingParamZ10A& p) {
    openmode_test::ProfileFolder folder;
    OpenModeParamZ10A record;
    record.curing = c;
    record.peeling = p;
    if (!folder.Store().WriteProfileZ10A("p", record)) return {};
    return folder.Store().ReadEncryptedText(folder.File("p")).toStdString();
}

std::string Arvo150Json(const LaserCuringParam& c, const PeelingParamAV150& p) {
    openmode_test::ProfileFolder folder;
    OpenModeParamAV150 record;
    record.curing = c;
    record.peeling = p;
    if (!folder.Store().WriteProfileAV150("p", record)) return {};
    return folder.Store().ReadEncryptedText(folder.File("p")).toStdString();
}

}  // namespace

TEST(OpenModeProfileParser, ProfilesByNameInTheProcessWideStore) {
    StoreFolder folder;
    OpenModeParamZUF dlp;
    dlp.peeling.FUS = 0.5;
    dlp.peeling.IUS = 0.3;
    dlp.peeling.FUD = 6.0;
    dlp.curing.B = true;
    dlp.curing.R_TOP = dlp.curing.G_TOP = dlp.curing.B_TOP = true;
    ASSERT_TRUE(OpenModeData::Instance().WriteProfileZUF("dlp", dlp, "MZPRQMT33KVL"));
    OpenModeParamAV120 arvo;
    arvo.SmoothMode = 1;
    ASSERT_TRUE(OpenModeData::Instance().WriteProfileAV120("arvo", arvo));

    for (int type : {4, 12, 3}) {
        SCOPED_TRACE(type);
        // An empty row is not of projector length, so the parser starts from 47 zeros. That is why
        // the entries without a key are 0 here and not library values.
        QList<int> row, extra;
        ASSERT_TRUE(OpenModeProfileParser(type).ProfileToTable("dlp", row, extra));
        ASSERT_EQ(row.size(), 47);
        for (int kept : {0, 1, 12, 24, 36, 40}) EXPECT_EQ(row[kept], 0) << kept;
        EXPECT_EQ(row[5], 2);
        EXPECT_EQ(row[17], 0);  // 0.3 is no listed speed
        EXPECT_EQ(row[6], 60);
        // The store's value 0.5 became list position 2 above, while a distance of 6.0 is written
        // as 60 tenths; only B is set, so the colour entry holds 4.
        EXPECT_EQ(row[41], 4);
        EXPECT_EQ(row[42], 4);
        EXPECT_EQ(row[45], 7);
        EXPECT_TRUE(extra.isEmpty());
    }
    QList<int> row = Counting(50), extra;
    ASSERT_TRUE(OpenModeProfileParser(5).ProfileToTable("arvo", row, extra));
    ASSERT_EQ(row.size(), 50);
    for (int zero : {0, 1, 12, 24, 36, 40}) EXPECT_EQ(row[zero], 0) << zero;
    EXPECT_EQ(row.mid(47), QList<int>({1, 10000, 10000}));

    OpenModeParamZ10A laser;
    laser.curing.BPPSScale = 0.9;
    laser.peeling.BZUpDist = 1;
    laser.peeling.MZUpDist = 3;
    laser.peeling.MMovingOrder = false;
    ASSERT_TRUE(OpenModeData::Instance().WriteProfileZ10A("laser", laser));
    // A 17-entry row is the right length for this printer, so entries without a key must keep
    // their counting values, unlike the Arvo120 row above, which was rebuilt from zeros.
    row = Counting(17);
    extra.clear();
    ASSERT_TRUE(OpenModeProfileParser(1).ProfileToTable("laser", row, extra));
    for (int kept : {0, 1, 4, 6, 9, 10, 11, 12, 13, 14}) EXPECT_EQ(row[kept], 1000 + kept) << kept;
    EXPECT_EQ(row[16], 9);
    // BZUpDist 1 stays 1 because its moving order keeps the default, true. MZUpDist 3 with the
    // order switched off gives 16 + 3 = 19 in the last extra entry.
    EXPECT_EQ(row[15], 1);
    ASSERT_EQ(extra.size(), 7);
    EXPECT_EQ(extra[6], 19);

    // Names with no file, and names that are no plain file name.
    for (const char* name : {"missing", "../dlp", "", ".."}) {
        SCOPED_TRACE(name);
        // Two rows show both outcomes of a failure: the one with 47 entries comes back unchanged,
        // the one with 10 becomes 47 zeros.
        QList<int> library = Counting(47), shortRow = Counting(10), none;
        EXPECT_FALSE(OpenModeProfileParser(4).ProfileToTable(name, library, none));
        EXPECT_EQ(library, Counting(47));
        EXPECT_FALSE(OpenModeProfileParser(4).ProfileToTable(name, shortRow, none));
        EXPECT_EQ(shortRow, QVector<int>(47, 0).toList());
    }
}

TEST(OpenModeProfileParser, RowsIntoTheValuesOfANewProfile) {
    const OpenModeProfileParser dlp(4);
    std::vector<int> row(47, 0);
    row[41] = 4;
    // 3 is 1 + 2, so R and G are set for the intermediate layers and B is not.
    row[43] = 3;
    row[5] = 2;
    row[17] = 0;
    // The speed list ends at position 6, so 7 is out of range and reads as the slowest speed,
    // 0.0625, just as position 0 does.
    row[29] = 7;
    row[6] = 60;
    row[9] = 10;
    row[18] = 3;
    CuringParamZUF c;
    MoveParamZUF peel;
    DlpAscendingValues ascend;
    DescendParamZUF descend;
    ASSERT_TRUE(dlp.TableToParamZUF(row, c, peel, ascend, descend));
    EXPECT_TRUE(c.B);
    EXPECT_FALSE(c.R || c.G);
    EXPECT_TRUE(c.R_Inter && c.G_Inter);
    EXPECT_FALSE(c.B_Inter);
    EXPECT_EQ(peel.FUS, 0.5);
    EXPECT_EQ(peel.IUS, 0.0625);
    EXPECT_EQ(peel.US, 0.0625);
    EXPECT_EQ(peel.FUD, 6.0);
    EXPECT_EQ(ascend.FUD, 1.0);
    // The entry 3 means 0.3 computed in single precision and then widened, so the exact double
    // differs from the literal 0.3. The whole tenths tested above, 60 and 10, divide without such
    // a remainder.
    EXPECT_EQ(peel.IUD, 0.30000001192092896);

    std::vector<int> arvo(50, 0);
    // Only an entry of exactly 1 turns smooth mode on; 2 counts as off, not as any non-zero value.
    for (const auto& [entry, smooth] : {std::pair{1, true}, {0, false}, {2, false}}) {
        arvo[47] = entry;
        arvo[48] = arvo[49] = 10000;
        // Starting from the opposite of the expected value makes the check fail if the parser
        // never writes the output.
        bool smoothMode = !smooth;
        double x = 0, y = 0;
        ASSERT_TRUE(OpenModeProfileParser(5).TableToParamAV120(arvo, c, peel, ascend, descend,
                                                               smoothMode, x, y));
        EXPECT_EQ(smoothMode, smooth) << entry;
        EXPECT_EQ(x, 1.0);
        EXPECT_EQ(y, 1.0);
        bool editorSmooth = !smooth;
        ASSERT_TRUE(OpenModeProfileParser(5).TableToAV120Values(arvo, c, peel, ascend, descend,
                                                                editorSmooth));
        EXPECT_EQ(editorSmooth, smooth);
    }

    std::vector<int> z10a(17, 0);
    LaserCuringParam laser;
    PeelingParamZ10A z10aPeel;
    // 19 splits into 16 for a false moving order and distance 3; 2 has no 16 in it, so the order
    // is true. This row has a single such entry, which fills the base, intermediate and normal
    // groups alike.
    for (const auto& [word, order, distance] : {std::tuple{19, false, 3}, std::tuple{2, true, 2}}) {
        z10a[15] = word;
        ASSERT_TRUE(OpenModeProfileParser(1).TableToParamZ10A(z10a, laser, z10aPeel));
        EXPECT_EQ(z10aPeel.BMovingOrder, order);
        EXPECT_EQ(z10aPeel.IMovingOrder, order);
        EXPECT_EQ(z10aPeel.MMovingOrder, order);
        EXPECT_EQ(z10aPeel.BZUpDist, distance);
        EXPECT_EQ(z10aPeel.IZUpDist, distance);
        EXPECT_EQ(z10aPeel.MZUpDist, distance);
        EXPECT_EQ(laser.LSUIntermediateLayerNum, 0);
    }

    std::vector<int> av150(43, 0);
    // One entry feeds several fields: 29 gives all three scales (9 becomes 0.9 in single
    // precision), 42 gives both the intermediate and the normal distance (25 becomes 2.5), and
    // entry 9 below supplies both the intermediate and the model power.
    av150[29] = 9;
    av150[42] = 25;
    av150[8] = 70;
    av150[9] = 65;
    PeelingParamAV150 av150Peel;
    ASSERT_TRUE(OpenModeProfileParser(2).TableToAV150Values(av150, laser, av150Peel));
    for (double scale : {laser.BPPSScale, laser.IPPSScale, laser.MPPSScale})
        EXPECT_EQ(scale, 0.8999999761581421);
    EXPECT_EQ(av150Peel.IZUpDist, 2.5);
    EXPECT_EQ(av150Peel.MZUpDist, 2.5);
    EXPECT_EQ(laser.BrimPower, 70);
    EXPECT_EQ(laser.IntermediatePower, 65);
    EXPECT_EQ(laser.ModelPower, 65);
}

TEST(OpenModeProfileParser, ProjectorProfileToRowAndBack) {
    StoreFolder folder;
    OpenModeParamZUF p;
    // These lists are filled by position, so a change in the member order of a group silently
    // shifts the values.
    p.curing = {5,    2,    12000, 1100, 800,  61,   71,    72, false, true,
                true, true, false, true, true, true, false, 10, 20,    30};
    p.peeling = {0.75, 1.5, 2, 6, 0.3, 2.5, 15000, 100, 200};
    // The cast assigns only the move values of the ascending group, leaving whatever its derived
    // type adds at the defaults. The third speed, 0.3, is deliberately not in the list.
    static_cast<MoveParamZUF&>(p.ascending) = {0.125, 0.1875, 0.3, 0.5, 1.2, 2.5, 1, 2, 3};
    p.descending = {1, 0.25, 0.5, 9000, 1500, 1600};
    ASSERT_TRUE(OpenModeData::Instance().WriteProfileZUF("p", p, "MZPRQMT33KVL"));
    QList<int> row, extra;
    ASSERT_TRUE(OpenModeProfileParser(4).ProfileToTable("p", row, extra));

    OpenModeParamZUF back;
    ASSERT_TRUE(OpenModeProfileParser(4).TableToDlpValues(Vector(row), back.curing, back.peeling,
                                                          back.ascending, back.descending));
    // The same values, but that a speed outside the list comes back as the
    // slowest and distances pass through single precision.
    OpenModeParamZUF expected = p;
    expected.ascending.US = 0.0625;
    // Only 0.3 and 1.2 need this: the other distances, 6, 2.5 and 0.5, are exact in binary and
    // survive single precision unchanged.
    expected.peeling.IUD = double(0.3f);
    expected.ascending.IUD = double(1.2f);
    EXPECT_EQ(
        ProjectorJson(back.curing, back.peeling, back.ascending, back.descending),
        ProjectorJson(expected.curing, expected.peeling, expected.ascending, expected.descending));
}

TEST(OpenModeProfileParser, ShortRowsGiveACompleteDefaultProfile) {
    Warnings() = 0;
    // The previous handler has to be restored at the end. Only EXPECT checks are used in between,
    // because a failing ASSERT would return from the test and leave the counting handler
    // installed.
    const QtMessageHandler old = qInstallMessageHandler(CountWarnings);
    const OpenModeParamZUF projector;
    const std::string projectorDefaults = ProjectorJson(projector.curing, projector.peeling,
                                                        projector.ascending, projector.descending);
    const OpenModeParamZ10A z10a;
    const OpenModeParamAV150 av150;
    int expectedWarnings = 0;
    // The lengths sit just below each minimum: 16 for the 17 entries of the Zerin, 42 for the 43
    // of the Arvo150, 45 for the 46 a projector conversion needs and 49 for the 50 of the Arvo120.
    for (int length : {0, 1, 16, 42, 45, 49}) {
        SCOPED_TRACE(length);
        // Values unlike the defaults, so that a group left as it came in shows.
        const std::vector<int> row(length, 3);
        CuringParamZUF c;
        c.FCT = 1;
        MoveParamZUF peel;
        peel.FUS = 2;
        DlpAscendingValues ascend;
        ascend.FUW = 5;
        DescendParamZUF descend;
        descend.DW = 1;
        const bool zufOk = OpenModeProfileParser(4).TableToParamZUF(row, c, peel, ascend, descend);
        EXPECT_EQ(zufOk, length >= 46);
        if (!zufOk) {
            EXPECT_EQ(ProjectorJson(c, peel, ascend, descend), projectorDefaults);
            ++expectedWarnings;
        }

        // The projector call may just have reset this field to its default, so it is spoiled
        // again. At length 49 that call succeeded, and all four groups now hold values read from
        // the row, which the failing call below must clear.
        c.FCT = 1;
        // The three outputs start away from their fallbacks, off and 1.0, so a conversion that
        // returns early without setting them is noticed.
        bool smooth = true;
        double x = 0, y = 0;
        // No length in the list reaches 50, so this conversion fails and warns on every pass.
        EXPECT_FALSE(OpenModeProfileParser(5).TableToParamAV120(row, c, peel, ascend, descend,
                                                                smooth, x, y));
        EXPECT_EQ(ProjectorJson(c, peel, ascend, descend), projectorDefaults);
        EXPECT_FALSE(smooth);
        EXPECT_EQ(x, 1.0);
        EXPECT_EQ(y, 1.0);
        ++expectedWarnings;

        LaserCuringParam laser;
        laser.BrimPower = 1;
        PeelingParamZ10A z10aPeel;
        z10aPeel.BMovingOrder = false;
        const bool z10aOk = OpenModeProfileParser(1).TableToZ10AValues(row, laser, z10aPeel);
        EXPECT_EQ(z10aOk, length >= 17);
        if (!z10aOk) {
            EXPECT_EQ(LaserJson(laser, z10aPeel), LaserJson(z10a.curing, z10a.peeling));
            ++expectedWarnings;
        }

        // Spoiled again because the previous conversion may have put the default power back.
        laser.BrimPower = 1;
        PeelingParamAV150 av150Peel;
        av150Peel.WaitTime5 = 1;
        const bool av150Ok = OpenModeProfileParser(2).TableToAV150Values(row, laser, av150Peel);
        EXPECT_EQ(av150Ok, length >= 43);
        if (!av150Ok) {
            EXPECT_EQ(Arvo150Json(laser, av150Peel), Arvo150Json(av150.curing, av150.peeling));
            ++expectedWarnings;
        }
    }
    qInstallMessageHandler(old);
    // Each failed conversion must warn exactly once: 5 for the projector, 6 for the Arvo120, 3 for
    // the Zerin and 4 for the Arvo150 make 18.
    EXPECT_EQ(Warnings(), expectedWarnings);
    // A complete profile: every key of the family.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(projectorDefaults)).object().size(),
              50);
}
