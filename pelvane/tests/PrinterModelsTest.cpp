// Every decision the program makes by printer model, a row per type, as the
// program decided it before the rules moved into the model table.
#include "Controller/Printer/PrinterModels.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "Common/JovConfigWrapper.h"
#include "Common/JovResinSettingsWrapper.h"
#include "Controller/Printer/OpenModeData.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterJobInfoWrapper.h"
#include "Controller/Printer/PrinterSearching.h"
#include "Controller/Support/SupportAutoTask.h"
#include "Controller/View3DControl.h"
#include "JovFile/AutoRotate.h"
#include "Jovvxn/JovFileWrapper.h"
#include "Jovvxn/VexanFileRules.h"
#include "Jovvxn/VexanFileWrapper.h"
#include "Setting/PrinterSetting.h"
#include "Setting/SettingKeys.h"
#include "View/PrinterSetting/PrinterOpenModePresenter.h"
#include "View/ToolBar/ToolPrintRules.h"
#include "View/ToolBar/ToolSliceRules.h"

namespace {

using F = PrinterFamily;
using P = PowerTableKind;
using O = OpenModeOffer;

// What the program must answer for one type number. The values are written out here rather than
// read from the model table, so a changed table entry fails a test instead of changing its
// expectation too.
struct Row {
    int type;
    F family;
    double area[3];      // printable width, depth, height
    // Differs from the printable area for type 5 only: models are placed on 114 x 64 mm, while the
    // layer images cover 115.2 x 64.8 mm.
    double platform[2];  // what the layer images cover
    int image[2];        // at quality 0
    // Quality changes the height alone. Type 1 goes from 3024 x 3024 to 3024 x 6048; for the
    // others the height stays the same.
    int fineHeightPx;    // image height at quality 1
    float liftMm;
    float baseZScale;
    int firstThreshold;  // of the densest automatic supports
    bool nickName;
    bool wifi;
    int port;
    const char* thumbnail;  // after the resource folder's "ic-thumbnail-"
    const char* word;
    const char* fileVersionKey;
    // Types without a code have an empty tail here, and Code then gives an empty string instead of
    // the bare prefix.
    const char* modelCode;  // after "MZPRQMT"
    bool ownProfiles;
    // Unlike modelCode this is filled in for each row: types 6 and 8 have their own, the others
    // share "33KVL".
    const char* dlpCode;  // after "MZPRQMT"
    bool jobRecords;
    // The search group: 0 for types 0, 1 and 4; 1 for types 2, 5, 6 and 8; 2 for the rest,
    // including no printer and unknown numbers.
    int group;
    int lowResolutionLimit;
    P powerTable;
    bool waitsForStop;
    bool skipsUnchecked;
    const char* professionalKey;
    O offer;
    bool virtualInSearch;
};

// 115.2f widened to double is about 115.199997, not 115.2. The test compares doubles exactly, so
// the expected values have to take the same way through float.
constexpr double kA120W = double(115.2f), kA120D = double(64.8f);

// clang-format off
const Row kRows[] = {
//  type family     area             platform        image        fine  lift  baseZ thr    nick   wifi   port  thumbnail            word          file version              code   own    dlp    rec    grp lowRes power        stop   skip   professional key          offer                  virtual
    {0,  F::Z10,      {128, 128, 200}, {128, 128},    {3024, 3024}, 3024, 6.0f, 0.6f, 80000, false, false, 6013, "zerin-1-0",         "",           "",                       "13KVL", false, "33KVL", false, 0, 0,   P::Zuf,      true,  false, "L_PROFESSIONAL",         O::Always,              false},
    {1,  F::Z10A,     {128, 128, 200}, {128, 128},    {3024, 3024}, 6048, 6.0f, 1.2f, 80000, false, false, 6013, "zerin-1-0-a",       "Z10A",       "Z10A_FileVersion",       "23KVL", true,  "33KVL", true,  0, 100, P::Z10A,     true,  false, "L_PROFESSIONAL",         O::WhenPrinterSupports, true},
    {2,  F::Av150,    {150, 150, 200}, {150, 150},    {3552, 7104}, 7104, 6.0f, 1.2f, 50000, false, false, 6015, "arvo-150-v-r",      "ARVO150VR",  "ZARVO150VR_FileVersion", "93KVL", true,  "33KVL", true,  1, 50,  P::Av150,    false, false, "L_PROFESSIONAL",         O::WhenPrinterSupports, true},
    {3,  F::Standard, {64, 40, 120},   {64, 40},      {1280, 800},  800,  6.0f, 0.6f, 50000, false, false, 6013, "brisa-100-v-r",     "",           "",                       "",      false, "33KVL", false, 2, 0,   P::Zuf,      true,  false, "L_PROFESSIONAL",         O::Always,              true},
    {4,  F::Standard, {64, 40, 120},   {64, 40},      {1280, 800},  800,  4.5f, 0.6f, 70000, true,  true,  6013, "zerin-ultrafine",   "ZUF",        "ZUF_FileVersion",        "33KVL", true,  "33KVL", true,  0, 0,   P::Zuf,      true,  true,  "L_PROFESSIONAL",         O::Always,              true},
    {5,  F::Av120,    {114, 64, 100},  {kA120W, kA120D}, {1920, 1080}, 1080, 4.5f, 0.6f, 50000, true, false, 6014, "arvo-120-v-r",   "ARVO120VR",  "ZARVO120VR_FileVersion", "C3KVL", true,  "33KVL", true,  1, 0,   P::Av120,    false, false, "L_PROFESSIONAL",         O::Never,               true},
    {6,  F::Standard, {64, 40, 120},   {64, 40},      {1280, 800},  800,  4.5f, 0.6f, 70000, true,  true,  6013, "brisa-100-v-r",     "BRISA100VR", "ZUF_FileVersion",        "53KVL", true,  "53KVL", true,  1, 0,   P::Brisa100, true,  false, "L_PROFESSIONAL_BRISA",   O::WhenPrinterSupports, true},
    {7,  F::Standard, {64, 40, 120},   {64, 40},      {1280, 800},  800,  6.0f, 0.6f, 50000, false, false, 6013, "brisa-100-v-r",     "",           "",                       "",      false, "33KVL", false, 2, 0,   P::Zuf,      true,  false, "L_PROFESSIONAL",         O::Always,              true},
    {8,  F::Standard, {64, 40, 120},   {64, 40},      {1280, 800},  800,  4.5f, 0.6f, 70000, true,  true,  6013, "arvo-100-v-r",      "ARVO100VR",  "ZUF_FileVersion",        "73KVL", true,  "73KVL", true,  1, 0,   P::Av100,    true,  false, "L_PROFESSIONAL_ARVO",    O::WhenPrinterSupports, true},
    {9,  F::Standard, {64, 40, 120},   {64, 40},      {1280, 800},  800,  6.0f, 0.6f, 50000, false, false, 6013, "brisa-100-v-r",     "",           "",                       "",      false, "33KVL", false, 2, 0,   P::Zuf,      true,  false, "L_PROFESSIONAL",         O::Always,              true},
    {10, F::Standard, {64, 40, 120},   {64, 40},      {1280, 800},  800,  6.0f, 0.6f, 50000, false, false, 6013, "brisa-100-v-r",     "",           "",                       "",      false, "33KVL", false, 2, 0,   P::Zuf,      true,  false, "L_PROFESSIONAL",         O::Always,              true},
    {11, F::Standard, {64, 40, 120},   {64, 40},      {1280, 800},  800,  6.0f, 0.6f, 50000, false, false, 6013, "brisa-100-v-r",     "",           "",                       "",      false, "33KVL", false, 2, 0,   P::Zuf,      true,  false, "L_PROFESSIONAL",         O::Always,              true},
    // No printer, and a value that names no model.
    {PRINTER_NONE, F::Standard, {64, 40, 120},   {64, 40},      {1280, 800},  800,  6.0f, 0.6f, 50000, false, false, 6013, "brisa-100-v-r",     "",           "",                       "",      false, "33KVL", false, 2, 0,   P::Zuf,      true,  false, "L_PROFESSIONAL",         O::Always,              false},
    {14, F::Standard, {64, 40, 120},   {64, 40},      {1280, 800},  800,  6.0f, 0.6f, 50000, false, false, 6013, "brisa-100-v-r",     "",           "",                       "",      false, "33KVL", false, 2, 0,   P::Zuf,      true,  false, "L_PROFESSIONAL",         O::Always,              false},
};
// clang-format on

QString Code(const char* tail) {
    // Looks at the first character, so the tail must not be null. "13KVL" gives "MZPRQMT13KVL".
    return *tail ? QStringLiteral("MZPRQMT") + QLatin1String(tail) : QString();
}

// Each TEST_P below runs once for each of the 14 rows, so a failure names both the rule and the
// type. A new model needs a row here, or none of its rules are checked.
class PrinterModelRow : public testing::TestWithParam<Row> {};

}  // namespace

TEST_P(PrinterModelRow, PlacesAndDrawsOnTheModelsArea) {
    const Row& r = GetParam();
    double size[3];
    // The 3D view and the automatic rotation each answer for the plate size through their own
    // function. Both are held to the same row, so a model cannot be placed on one size and rotated
    // for another.
    View3DControl::PlatformSizeOf(r.type, size);
    EXPECT_EQ(size[0], r.area[0]);
    EXPECT_EQ(size[1], r.area[1]);
    EXPECT_EQ(size[2], r.area[2]);
    const std::array<double, 3> plate = AutoRotate::PlateSizeOf(r.type);
    // The extra parentheses are needed: without them the preprocessor would split the braced list
    // into several macro arguments at its commas.
    EXPECT_EQ(plate, (std::array<double, 3>{r.area[0], r.area[1], r.area[2]}));
    const PrinterModel& model = PrinterModelOf(r.type);
    EXPECT_EQ(model.platformWidthMm, r.platform[0]);
    EXPECT_EQ(model.platformDepthMm, r.platform[1]);
    // The second argument is the quality. The width is the same for 0 and 1, so only the height is
    // taken from a different column.
    EXPECT_EQ(VexanFileWrapper::GetImageSize(r.type, 0), QSize(r.image[0], r.image[1]));
    EXPECT_EQ(VexanFileWrapper::GetImageSize(r.type, 1), QSize(r.image[0], r.fineHeightPx));
}

TEST_P(PrinterModelRow, SupportsLiftAndThresholds) {
    const Row& r = GetParam();
    // Exact comparison of floats works here because the values are passed on as stored, with no
    // arithmetic in between that could round them.
    EXPECT_EQ(PrinterSetting::GetModelLiftHeight(r.type), r.liftMm);
    // Types 1 and 2 have 1.2, all the others 0.6.
    EXPECT_EQ(SupportAutoTask::BaseZScale(r.type), r.baseZScale);
    int thresholds[4];
    // Fills four thresholds, of which only the first is compared: 80000 for type 1, 50000 for type
    // 2, 70000 for type 4.
    SupportAutoTask::Thresholds(r.type, 0, thresholds);
    EXPECT_EQ(thresholds[0], r.firstThreshold);
}

TEST_P(PrinterModelRow, ConnectionFeatures) {
    const Row& r = GetParam();
    // Nickname and WLAN set-up are separate properties: type 5 takes a nickname but has no WLAN
    // set-up, while types 4, 6 and 8 have both.
    EXPECT_EQ(PrinterControlRefactoring::TakesNickName(r.type), r.nickName);
    EXPECT_EQ(PrinterModelOf(r.type).wifiSetup, r.wifi);
    // 6013 is also the answer for no printer and for unknown numbers; only type 2 with 6015 and
    // type 5 with 6014 differ.
    EXPECT_EQ(PrinterControlRefactoring::UdpPortForType(r.type), r.port);
    EXPECT_EQ(PrinterSearching::GroupOf(r.type), r.group);
    // True for types 1, 2, 4, 5, 6 and 8, the same six that the job-record tests expect.
    EXPECT_EQ(PrinterJobInfoWrapper::HasJobRecords(r.type), r.jobRecords);
    EXPECT_EQ(PrinterModelOf(r.type).virtualInSearch, r.virtualInSearch);
    EXPECT_EQ(PrinterModelOf(r.type).waitsForPrintStop, r.waitsForStop);
    EXPECT_EQ(PrinterModelOf(r.type).skipsUncheckedCartridge, r.skipsUnchecked);
}

TEST_P(PrinterModelRow, NamesOfSettingsFilesAndPictures) {
    const Row& r = GetParam();
    // The whole resource path is compared; "zerin-1-0" gives
    // ":/printer/references/ic-thumbnail-zerin-1-0.png". Several types share a picture, for
    // example 3 and 6.
    EXPECT_EQ(PrinterSetting::PrinterThumbnailPath(r.type),
              QStringLiteral(":/printer/references/ic-thumbnail-") + QLatin1String(r.thumbnail) +
                  QStringLiteral(".png"));
    EXPECT_EQ(PrinterModelWord(r.type), QLatin1String(r.word));
    // The key does not always follow the model word: types 6 and 8 have words of their own but
    // share "ZUF_FileVersion" with type 4.
    EXPECT_EQ(JovConfigWrapper::FileVersionKey(r.type), QLatin1String(r.fileVersionKey));
    EXPECT_EQ(OpenModeData::ModelCodeOf(r.type), Code(r.modelCode));
    // Having a model code is not enough for an own profile format: type 0 has the code "13KVL" but
    // no own format.
    EXPECT_EQ(PrinterOpenModePresenter::HasOwnProfileFormat(r.type), r.ownProfiles);
    EXPECT_EQ(PrinterOpenModePresenter::DlpModelCode(r.type), Code(r.dlpCode));
    // For resin 20 the text key depends on the model: type 6 and type 8 have their own, all others
    // use "L_PROFESSIONAL".
    EXPECT_EQ(JovResinSettingsWrapper::ResinTextKey(20, r.type), QLatin1String(r.professionalKey));
    EXPECT_EQ(PrinterModelOf(r.type).openModeOffer, r.offer);
}

TEST_P(PrinterModelRow, FamilyRules) {
    const Row& r = GetParam();
    EXPECT_EQ(FamilyOf(r.type), r.family);
    EXPECT_EQ(PrinterModelOf(r.type).powerTable, r.powerTable);
    // These two families, types 1 and 2, are also the only ones with a low-resolution limit above
    // 0, namely 100 and 50.
    const bool laser = r.family == F::Z10A || r.family == F::Av150;
    const bool tank = r.family == F::Av120;
    // The layer thickness of 0.05 and the other arguments are the same for each row, so the answer
    // can differ by model only.
    EXPECT_EQ(UseLowResolution(r.type, 0.05, 0, true), laser);
    EXPECT_EQ(GetLowResolutionLimit(r.type), r.lowResolutionLimit);
    EXPECT_EQ(ToolPrintRules::ShowsTank(r.type), tank);
    // Type 2 alone hides the quality choice, both in the print tool and, further down, in the
    // slice tool.
    EXPECT_EQ(ToolPrintRules::QualityRowVisible(r.type), r.family != F::Av150);
    const ToolSliceRules::Rows rows = ToolSliceRules::RowsFor(r.type);
    EXPECT_EQ(rows.calibration, tank);
    EXPECT_EQ(rows.quality, r.family != F::Av150);
    ResinData smartPeeling;
    // Resin 4 at quality 0 is a combination for which the answer depends on the model: only type 5
    // gives true.
    smartPeeling.resin = 4;
    smartPeeling.quality = 0;
    EXPECT_EQ(VexanFileWrapper::IsSmartPeeling(r.type, smartPeeling), tank);
}

INSTANTIATE_TEST_SUITE_P(EveryType, PrinterModelRow, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so the row without a printer gets a word instead of its
                             // number. The others become "Type0", "Type1" and so on.
                             return info.param.type == PRINTER_NONE
                                        ? std::string("NoPrinter")
                                        : "Type" + std::to_string(info.param.type);
                         });

TEST(PrinterModels, TableHoldsEveryModelOnceUnderItsName) {
    ASSERT_EQ(PrinterModels().size(), 12u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < PrinterModels().size(); ++i) {
        // A model's position in the table equals its type number, so entries must not be
        // reordered, and a new one belongs at the end.
        EXPECT_EQ(PrinterModels()[i].type, int(i));
        names.insert(PrinterModels()[i].name);
    }
    // The set drops duplicates: 12 names left from 12 entries means that no two models share one.
    EXPECT_EQ(names.size(), 12u);
    EXPECT_STREQ(PrinterModelOf(PRINTER_ARVO150_ENGVER).name, "Arvo150 vR EngVer");
    EXPECT_STREQ(PrinterModelOf(PRINTER_NONE).name, "");
    // Numbers outside the table are allowed, negative ones too: the lookup still gives an entry
    // whose fields can be read.
    EXPECT_STREQ(PrinterModelOf(-1).name, "");
}

TEST(PrinterModels, MachineIdsOfPrintJobsNameTheirModel) {
    // An id is recognised only as a whole, the model code followed by "00001". "MZPRQMT33KVL00001"
    // names the Zerin Ultrafine, but the code alone, the ending alone or the ending "00002" gives
    // "Unknown type". The seven known ids are those of the rows above that have a model code.
    const struct {
        const char* id;
        const char* name;
    } cases[] = {
        {"MZPRQMT13KVL00001", "Zerin 1.0"},       {"MZPRQMT23KVL00001", "Zerin 1.0A"},
        {"MZPRQMT33KVL00001", "Zerin Ultrafine"}, {"MZPRQMT53KVL00001", "Brisa100 vR"},
        {"MZPRQMT73KVL00001", "Arvo100 vR"},      {"MZPRQMT93KVL00001", "Arvo150 vR"},
        {"MZPRQMTC3KVL00001", "Arvo120 vR"},      {"MZPRQMT33KVL", "Unknown type"},
        {"MZPRQMT33KVL00002", "Unknown type"},    {"00001", "Unknown type"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JovFileWrapper::MachineNameOfId(QLatin1String(c.id)), QLatin1String(c.name))
            << c.id;
}

TEST(PrinterModels, VirtualPrinterListsOfTheConnectionDialog) {
    // Comparing vectors checks the order as well as the content. Type 0 belongs to group 0 but is
    // missing from its list, in line with its virtualInSearch being false.
    EXPECT_EQ(VirtualPrinterList(0),
              (std::vector<PrinterType>{PRINTER_ZERIN_1_0A, PRINTER_ZERIN_ULTRAFINE}));
    EXPECT_EQ(VirtualPrinterList(1), (std::vector<PrinterType>{PRINTER_ARVO100, PRINTER_ARVO120,
                                                               PRINTER_ARVO150, PRINTER_BRISA100}));
    // The list for group 2 is empty although types such as 3 and 7 belong to that group and have
    // virtualInSearch set.
    EXPECT_TRUE(VirtualPrinterList(2).empty());
}
