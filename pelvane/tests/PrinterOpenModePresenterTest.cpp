// The open-mode profile editor's presenter with its real form and store: a
// golden table per family runs load, edit, save and reload through the form
// and compares the decrypted JSON; the new-name check; the first profile of
// an empty list; a refused name keeping the dialog open; the power shares by
// printer type; failed saves reported; read-only printer types; deletion.
#include "View/PrinterSetting/PrinterOpenModePresenter.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>

#include <functional>

#include "Controller/Printer/OpenModeValueLists.h"
#include "OpenModeEditorFixture.h"

using openmode_test::AnswerBox;
using openmode_test::EditorFixture;
using openmode_test::Merged;
using pelvane_test::ClickButton;
using pelvane_test::SaveScreenshot;
using pelvane_test::WhenShown;

namespace {

// Every value is a string, the numbers and truth values included. The three columns differ so that
// a mix-up shows: the base flags are R and G, the IM flags B and G, the model flags B and R.
// LayerHeight, AutoRepair and Raft hold values that a save replaces, which proves that the save
// sets them.
QJsonObject DlpInput(const char* code) {
    return QJsonObject{{"ModelCode", code},    {"ZUFBaseLyr", "5"},  {"ZUFInterLyr", "2"},
                       {"FCT", "12000"},       {"ICT", "1100"},      {"CT", "950"},
                       {"FPV", "61"},          {"IPV", "71"},        {"PV", "72"},
                       {"B", "False"},         {"R", "True"},        {"G", "True"},
                       {"B_Inter", "True"},    {"R_Inter", "False"}, {"G_Inter", "True"},
                       {"B_TOP", "True"},      {"R_TOP", "True"},    {"G_TOP", "False"},
                       {"FDLOFF", "10"},       {"IDLOFF", "20"},     {"DLOFF", "30"},
                       {"FUS", "0.75"},        {"IUS", "1.5"},       {"US", "2"},
                       {"FUD", "6"},           {"IUD", "0.5"},       {"UD", "2.5"},
                       {"FUW", "15000"},       {"IUW", "100"},       {"UW", "200"},
                       {"FUS1", "0.125"},      {"IUS1", "0.1875"},   {"US1", "0.0625"},
                       {"FUD1", "0.5"},        {"IUD1", "1.5"},      {"UD1", "2.5"},
                       {"FUW1", "1"},          {"IUW1", "2"},        {"UW1", "3"},
                       {"FDS", "1"},           {"IDS", "0.25"},      {"DS", "0.5"},
                       {"FDW", "9000"},        {"IDW", "1500"},      {"DW", "1600"},
                       {"SX", "0.2"},          {"SY", "-0.1"},       {"LayerHeight", "0.1 mm"},
                       {"AutoRepair", "True"}, {"Raft", "3"}};
}

// The two laser families differ in the key of their base layers, so the caller passes it. Their
// peeling values have little in common and are merged in by Families(). There is no AutoRepair
// here, and the expected results do not gain one.
QJsonObject LaserInput(const char* code, const char* baseLayerKey) {
    return QJsonObject{{"ModelCode", code},
                       {baseLayerKey, "7"},
                       {"LSUIntermediateLayerNum", "4"},
                       {"BrimPower", "100"},
                       {"IntermediatePower", "110"},
                       {"ModelPower", "120"},
                       {"LSUPPSForBrim", "31"},
                       {"LSUPPSForIntermediate", "32"},
                       {"LSUPPSForModel", "33"},
                       {"BPPSScale", "0.9"},
                       {"IPPSScale", "1.1"},
                       {"MPPSScale", "2.5"},
                       {"SX", "0.3"},
                       {"SY", "0"},
                       {"LayerHeight", "0.1 mm"},
                       {"Raft", "2"}};
}

// One row of the golden test. The expected file is the input with the changes laid over it and the
// dropped keys removed, so a key that none of them names has to come back exactly as it went in.
struct Family {
    const char* name;
    int type;
    int tank;  // -1: the general constructor
    QJsonObject input;
    /// The user's edits on the loaded profile.
    std::function<void(EditorFixture&)> edit;
    /// What the save changes: the edits, and the values the editor sets.
    QJsonObject changes;
    // Keys of the loaded file that the saved file no longer has.
    QStringList dropped;
    /// A field whose stored value Reset must show again.
    const char* field;
    // Reset runs after the save, so this is the text that edit typed into the field and not the
    // one from the input.
    const char* storedText;
};

// The inputs of the five families are complete files, so a value that gets lost on the way through
// the form shows up even where no edit touches it.
std::vector<Family> Families() {
    std::vector<Family> families;
    families.push_back({"Dlp",
                        4,
                        -1,
                        DlpInput("MZPRQMT33KVL"),
                        [](EditorFixture& f) {
                            f.Type("text_Curing_CuringTimeBase", "15000");
                            // The box shows four decimals while the file gets the shortest form,
                            // so the choice "1.0000" is expected as "1".
                            f.Choose("cb_Peeling_SpeedModel", "1.0000");
                            // 100 is the level with all three flags. The input has B_TOP and R_TOP
                            // only, so G_TOP is the flag that changes.
                            f.Choose("cb_Curing_PowerLevelModel", "100");
                            f.Type("text_Ascend_DistanceModel", "4.5");
                            f.Type("text_ScaleY", "-1.5");
                        },
                        QJsonObject{{"FCT", "15000"},
                                    {"US", "1"},
                                    {"B_TOP", "True"},
                                    {"R_TOP", "True"},
                                    {"G_TOP", "True"},
                                    {"UD1", "4.5"},
                                    {"SY", "-1.5"},
                                    {"LayerHeight", "0.05 mm"},
                                    {"AutoRepair", "False"},
                                    {"Raft", "0"}},
                        {},
                        "text_Curing_CuringTimeBase",
                        "15000"});
    // A single edit, near the top of the 0 to 65535 range. The rest of the file shows that the
    // values of this model pass through the form unchanged.
    families.push_back(
        {"Brisa",
         6,
         -1,
         DlpInput("MZPRQMT53KVL"),
         [](EditorFixture& f) { f.Type("text_Descend_WaitTimeIM", "65000"); },
         QJsonObject{
             {"IDW", "65000"}, {"LayerHeight", "0.05 mm"}, {"AutoRepair", "False"}, {"Raft", "0"}},
         {},
         "text_Descend_WaitTimeIM",
         "65000"});
    // The file says tank 0 but the editor is opened with tank 1, and the save is expected to store
    // 1. The tank chosen on opening wins over the one in the file.
    families.push_back({"Arvo120",
                        5,
                        1,
                        Merged(DlpInput("MZPRQMTC3KVL"), {{"SmoothMode", "0"}, {"TankType", "0"}}),
                        [](EditorFixture& f) {
                            f.Toggle("ck_SmoothMode");
                            // In this family's list 24 is the level of B alone. The input has R
                            // and G set, so this one choice turns over all three base flags.
                            f.Choose("cb_Curing_PowerLevelBase", "24");
                            f.Type("text_Peeling_DistanceIM", "7.5");
                        },
                        QJsonObject{{"SmoothMode", "1"},
                                    {"TankType", "1"},
                                    {"B", "True"},
                                    {"R", "False"},
                                    {"G", "False"},
                                    {"IUD", "7.5"},
                                    {"LayerHeight", "0.05 mm"},
                                    {"AutoRepair", "False"},
                                    {"Raft", "0"}},
                        {},
                        "text_Peeling_DistanceIM",
                        "7.5"});
    families.push_back(
        {"Zerin10A",
         1,
         -1,
         Merged(LaserInput("MZPRQMT23KVL", "Z10ABaseLyr"), {{"BZUpDist", "1"},
                                                            {"IZUpDist", "2"},
                                                            {"MZUpDist", "3"},
                                                            {"BMovingOrder", "True"},
                                                            {"IMovingOrder", "False"},
                                                            {"MMovingOrder", "True"}}),
         [](EditorFixture& f) {
             f.Type("text_Z10ACuring_PowerIntensityModel", "150");
             f.Choose("cb_Z10ACuring_MagnificationIM", "12.5");
             // Toggle turns over the stored state, which is False for this column, so the file has
             // to read True afterwards. The other two columns keep their True.
             f.Toggle("ck_Z10APeeling_ReleaseTankIM");
             f.Type("text_Z10APeeling_DistanceBase", "5");
             f.Type("text_ScaleX", "4.5");
         },
         QJsonObject{{"ModelPower", "150"},
                     {"IPPSScale", "12.5"},
                     {"IMovingOrder", "True"},
                     {"BZUpDist", "5"},
                     {"SX", "4.5"},
                     {"LayerHeight", "0.05 mm"},
                     {"Raft", "0"}},
         {},
         "text_Z10ACuring_PowerIntensityModel",
         "150"});
    // This family's save also rewrites values that no edit touches: the three scan counts go from
    // 5 to 0, and BGreyLevelScale disappears from the file. BWaitTime5 and its neighbours are
    // kept.
    families.push_back(
        {"Arvo150",
         2,
         -1,
         Merged(LaserInput("MZPRQMT93KVL", "AV150vRBaseLyr"), {{"BZUpDist", "1.5"},
                                                               {"IZUpDist", "2.5"},
                                                               {"MZUpDist", "3.5"},
                                                               {"BWaitTime1", "0.1"},
                                                               {"IWaitTime1", "0.2"},
                                                               {"WaitTime1", "0.3"},
                                                               {"BWaitTime5", "4"},
                                                               {"IWaitTime5", "5"},
                                                               {"WaitTime5", "6"},
                                                               {"BLightScanTimes", "5"},
                                                               {"ILightScanTimes", "5"},
                                                               {"MLightScanTimes", "5"},
                                                               {"BGreyLevelScale", "7"}}),
         [](EditorFixture& f) {
             f.Type("text_AV150Peeling_TimeBefGoTopModel", "12.5");
             f.Type("text_AV150Curing_LayersBase", "20");
         },
         QJsonObject{{"WaitTime1", "12.5"},
                     {"AV150vRBaseLyr", "20"},
                     {"BLightScanTimes", "0"},
                     {"ILightScanTimes", "0"},
                     {"MLightScanTimes", "0"},
                     {"LayerHeight", "0.05 mm"},
                     {"Raft", "0"}},
         {"BGreyLevelScale"},
         "text_AV150Peeling_TimeBefGoTopModel",
         "12.5"});
    return families;
}

/// A power-table row with value v at every position.
std::vector<int> Row(int size, int v = 0) {
    return std::vector<int>(size_t(size), v);
}

}  // namespace

class PrinterOpenModeEditor : public EditorFixture {};

// Each family goes through a full cycle on a fresh page: load, edit, save, compare, edit again,
// reset, save again. The fixture's folder serves all of them, which is why each profile has a name
// of its own.
TEST_F(PrinterOpenModeEditor, EachFamilyLoadsEditsSavesAndReloadsAgainstItsGoldenJson) {
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        const QString name = QStringLiteral("Resin %1").arg(family.name);
        // The file has to be there before the editor opens, because opening loads the current
        // profile at once.
        ASSERT_TRUE(folder_.Put(name, family.input));
        Open(family.type, {name}, name, {}, family.tank);
        EXPECT_EQ(Profiles()->currentText(), name);
        family.edit(*this);
        Click("btn_Save");

        QJsonObject expected = Merged(family.input, family.changes);
        for (const QString& key : family.dropped) expected.remove(key);
        // The comparison of objects ignores layout and gives the plainer failure. The one below
        // compares the text itself, so the indentation and the order of the keys are fixed too.
        EXPECT_EQ(Object(name), expected);
        EXPECT_EQ(Plain(name).toStdString(),
                  QJsonDocument(expected).toJson(QJsonDocument::Indented).toStdString());

        // Reset after another edit shows the stored values again, and a save
        // right after stores the same bytes.
        Type(family.field, "9");
        Click("btn_Reset");
        EXPECT_EQ(Text(family.field), family.storedText);
        // Taken after Reset and before the second save: loading a profile and saving it without an
        // edit must not change it, for example by rounding a value or writing a number in another
        // form.
        const QString before = Plain(name);
        Click("btn_Save");
        EXPECT_EQ(Plain(name), before);
        // The page, and the whole column of its parameter groups.
        for (int language : {0, 1}) {
            SetLanguage(language);
            const QString suffix = language == 0 ? "en" : "de";
            SaveScreenshot(form_, QStringLiteral("PrinterOpenMode_%1_%2").arg(family.name, suffix));
            SaveScreenshot(Child("scrollAreaWidgetContents"),
                           QStringLiteral("PrinterOpenMode_%1_groups_%2").arg(family.name, suffix));
        }
        // The language belongs to the program and not to the page, so it goes back to 0 before the
        // next family types its values and takes its pictures.
        SetLanguage(0);
        CloseForm();
    }
}

// The check looks at the folder and not at the editor's list, so it also finds names that the user
// cannot see there. It is static and needs neither a form nor a presenter.
TEST(PrinterOpenModePresenter, NameCheckComparesEveryFolderEntryIgnoringCase) {
    openmode_test::ProfileFolder folder;
    ASSERT_TRUE(folder.Put("Resin A", QJsonObject{{"ModelCode", "MZPRQMT33KVL"}}));
    // A profile of another model, which the editor does not list.
    ASSERT_TRUE(folder.Put("Laser", QJsonObject{{"ModelCode", "MZPRQMT23KVL"}}));
    // A folder takes up a name just as a file does, and "folder" below has to be refused because
    // of it.
    ASSERT_TRUE(QDir(folder.Path()).mkdir("Folder"));
    // Only the case is ignored. "Resin A " with a blank at the end and "Resin", the start of a
    // name, are both free. "." and ".." are taken because they are entries of the folder, while
    // "..." is an ordinary name.
    const struct {
        const char* name;
        bool taken;
    } cases[] = {{"Resin A", true}, {"RESIN A", true},  {"resin a", true},   {"rESIN a", true},
                 {"Laser", true},   {"LASER", true},    {".", true},         {"..", true},
                 {"folder", true},  {"Resin B", false}, {"Resin A ", false}, {"Resin", false},
                 {"...", false}};
    for (const auto& c : cases)
        EXPECT_EQ(PrinterOpenModePresenter::IsNameTaken(folder.Path(), c.name), c.taken) << c.name;
}

TEST(PrinterOpenModePresenter, RulesByPrinterType) {
    // The types without a format of their own (0, 3, 7 and 12) are the ones that the read-only
    // test opens. DlpModelCode() also answers for the laser types 1 and 2, with the code that most
    // types here share, so an answer does not mean that the type belongs to the DLP family.
    const struct {
        int type;
        bool ownFormat;
        const char* dlpCode;
    } cases[] = {{0, false, "MZPRQMT33KVL"}, {1, true, "MZPRQMT33KVL"},  {2, true, "MZPRQMT33KVL"},
                 {3, false, "MZPRQMT33KVL"}, {4, true, "MZPRQMT33KVL"},  {5, true, "MZPRQMT33KVL"},
                 {6, true, "MZPRQMT53KVL"},  {7, false, "MZPRQMT33KVL"}, {8, true, "MZPRQMT73KVL"},
                 {12, false, "MZPRQMT33KVL"}};
    for (const auto& c : cases) {
        EXPECT_EQ(PrinterOpenModePresenter::HasOwnProfileFormat(c.type), c.ownFormat) << c.type;
        EXPECT_EQ(PrinterOpenModePresenter::DlpModelCode(c.type), c.dlpCode) << c.type;
    }
}

// The list of power levels is shared by the whole program, and making a presenter sets it. Type 5
// alternates with the others so that the switch is tested in both directions, and a list left over
// from the presenter before would be noticed.
TEST_F(PrinterOpenModeEditor, PowerSharesFollowTheLastPresenterMade) {
    // The levels follow the sets of three flags, counted in binary, and not their size: 15, 33,
    // 15+33=48, 52, 15+52=67, 33+52=85, 100. That is why 53 (24+29) stands before 47 in the other
    // list. Sorting the items would assign them to the wrong flags.
    const QStringList others = {"15", "33", "48", "52", "67", "85", "100"};
    const QStringList arvo120 = {"24", "29", "53", "47", "71", "76", "100"};
    const struct {
        int type;
        QStringList levels;
    } cases[] = {{5, arvo120}, {4, others}, {5, arvo120}, {1, others}, {5, arvo120}, {2, others},
                 {5, arvo120}, {0, others}, {12, others}, {6, others}, {8, others}};
    for (const auto& c : cases) {
        // The form is declared first, so it is still there when the presenter that works on it is
        // destroyed.
        PrinterOpenModeForm form(c.type, &window_);
        PrinterOpenModePresenter presenter(&form, {}, c.type, 0.05, {}, {});
        EXPECT_EQ(GetPowerLevelList(), c.levels) << c.type;
        // Showing curing values fills the boxes with the shares in force.
        form.SetCuringValues(DlpCuringValues());
        QComboBox* box = form.findChild<QComboBox*>("cb_Curing_PowerLevelIM");
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        EXPECT_EQ(items, c.levels) << c.type;
    }
}

// With no profile at all, opening the editor asks for a name straight away and offers no Cancel
// button. Escape still leaves the dialog, and then the page stays open with an empty list.
TEST_F(PrinterOpenModeEditor, EmptyListAsksForAFirstProfileWithoutCancel) {
    bool cancelShown = true;
    // Armed before Open(), since the dialog comes up while the editor is opening and Open()
    // returns only after it has closed.
    auto ran = WhenShown<OpenModeNewProfile>([&](OpenModeNewProfile* dialog) {
        cancelShown = dialog->findChild<QPushButton*>("btn_Cancel")->isVisible();
        SaveScreenshot(dialog, "PrinterOpenMode_FirstProfile");
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    Open(4, {});
    EXPECT_TRUE(*ran);
    EXPECT_FALSE(cancelShown);
    EXPECT_EQ(Profiles()->count(), 0);
    EXPECT_FALSE(Button("btn_Save")->isEnabled());
    // Leaving the dialog must not leave a half-made profile behind in the folder.
    EXPECT_TRUE(QDir(folder_.Path()).entryList(QDir::Files).isEmpty());
}

// Follows a new profile from the row of the power table through the form into the file. Type 8 is
// used, so the model code has to be that printer's and not the common one.
TEST_F(PrinterOpenModeEditor, FirstProfileIsWrittenFromThePowerTableRow) {
    std::vector<int> row = Row(46);
    row[4] = 18000;  // base curing time
    row[41] = 6;     // base flags G and B
    // The row holds whole numbers, so distances are kept in tenths: 25 becomes "2.5" in the file.
    row[6] = 25;     // base peeling distance in tenths
    // The scale comes from the printer's settings and not from the row. It is stored as the
    // deviation from 1 in percent: (1.002 - 1) × 100 = 0.2 and (0.999 - 1) × 100 = -0.1.
    PrinterSetting::Instance().SetScale(1.002, 0.999);
    auto ran = WhenShown<OpenModeNewProfile>([](OpenModeNewProfile* dialog) {
        dialog->findChild<QLineEdit*>("text_ProfileName")->setText("First");
        ClickButton(dialog, "btn_Save");
    });
    Open(8, {}, {}, row);
    EXPECT_TRUE(*ran);
    EXPECT_EQ(Profiles()->currentText(), "First");
    EXPECT_TRUE(Button("btn_Save")->isEnabled());
    const QJsonObject stored = Object("First");
    EXPECT_EQ(stored.value("ModelCode").toString(), "MZPRQMT73KVL");
    EXPECT_EQ(stored.value("FCT").toString(), "18000");
    EXPECT_EQ(stored.value("FUD").toString(), "2.5");
    EXPECT_EQ(stored.value("SX").toString(), "0.2");
    EXPECT_EQ(stored.value("SY").toString(), "-0.1");
    // The flags B and G add up to 15 + 52 = 67, so the box and the stored flags tell the same
    // story, with R left False.
    EXPECT_EQ(Current("cb_Curing_PowerLevelBase"), "67");
    EXPECT_EQ(stored.value("R").toString(), "False");
}

// A refused name costs the user nothing: the dialog stays open with the text still in it, so it
// can be corrected. Neither the list nor the files change.
TEST_F(PrinterOpenModeEditor, RefusedNameKeepsTheDialogOpenAndWritesNothing) {
    ASSERT_TRUE(folder_.Put("Resin A", DlpInput("MZPRQMT33KVL")));
    ASSERT_TRUE(folder_.Put("Laser", LaserInput("MZPRQMT23KVL", "Z10ABaseLyr")));
    Open(4, {"Resin A"}, "Resin A", Row(46));
    const QByteArray before = folder_.Bytes("Resin A");
    // "resin a" differs from a listed profile in case only. "LASER" is the name of another model's
    // file, which the list does not show. The last two are entries of the folder itself.
    for (const char* refused : {"resin a", "LASER", "..", "."}) {
        SCOPED_TRACE(refused);
        bool stillOpen = false;
        QString kept;
        // Filled inside the dialog's handler and read after it. It stays null if the dialog never
        // opens, hence the ASSERT before it is followed.
        std::shared_ptr<bool> answered;
        auto ran = WhenShown<OpenModeNewProfile>([&](OpenModeNewProfile* dialog) {
            dialog->findChild<QLineEdit*>("text_ProfileName")->setText(refused);
            // Armed once the dialog is open and just before its Save is clicked, because the
            // message box comes up on top of the dialog during that click.
            answered = AnswerBox("btn_Yes");
            ClickButton(dialog, "btn_Save");
            // Both values are read before Cancel closes the dialog, as nothing could be said about
            // it afterwards.
            stillOpen = dialog->isVisible();
            kept = dialog->findChild<QLineEdit*>("text_ProfileName")->text();
            ClickButton(dialog, "btn_Cancel");
        });
        Click("btn_New");
        EXPECT_TRUE(*ran);
        ASSERT_TRUE(answered);
        EXPECT_TRUE(*answered) << "no name-exists box";
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(kept, refused);
        EXPECT_EQ(Profiles()->count(), 1);
    }
    EXPECT_EQ(folder_.Bytes("Resin A"), before);
    // The two files put there at the start, and no third one under a refused name.
    EXPECT_EQ(QDir(folder_.Path()).entryList(QDir::Files).size(), 2);
}

TEST_F(PrinterOpenModeEditor, FailedSavesAreReportedAndLeaveTheListAsItWas) {
    ASSERT_TRUE(folder_.Put("Resin A", DlpInput("MZPRQMT33KVL")));
    // A folder where the profile "Blocked" would be written.
    ASSERT_TRUE(QDir(folder_.Path()).mkdir("Blocked"));
    // "Blocked" is in the list although there is a folder in its place, so it can be chosen but
    // not written.
    Open(4, {"Resin A", "Blocked"}, "Resin A", Row(46));

    // A new name that is no plain file name cannot be written.
    bool stillOpen = false;
    // Set in the dialog's handler, as in the test of refused names, because the report appears
    // while the dialog is open.
    std::shared_ptr<bool> reported;
    auto ran = WhenShown<OpenModeNewProfile>([&](OpenModeNewProfile* dialog) {
        // The name check has no objection to "a/b", since no entry of the folder is called that.
        // The failure comes from the writing, so this takes a different path from a refused name.
        dialog->findChild<QLineEdit*>("text_ProfileName")->setText("a/b");
        reported = AnswerBox("btn_Yes");
        ClickButton(dialog, "btn_Save");
        stillOpen = dialog->isVisible();
        ClickButton(dialog, "btn_Cancel");
    });
    Click("btn_New");
    EXPECT_TRUE(*ran);
    ASSERT_TRUE(reported);
    EXPECT_TRUE(*reported);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Profiles()->count(), 2);
    EXPECT_EQ(Profiles()->currentText(), "Resin A");
    // The page shows the current profile again, not the new values.
    EXPECT_EQ(Text("text_Curing_CuringTimeBase"), "12000");

    // Saving over the folder fails and is reported; the list stays.
    Profiles()->setCurrentText("Blocked");
    // This failure is reported outside any dialog, straight from the page's Save button.
    auto saveReported = AnswerBox("btn_Yes");
    Click("btn_Save");
    EXPECT_TRUE(*saveReported);
    EXPECT_EQ(Profiles()->count(), 2);
    // The failed save must not have put a file in the place of the folder.
    EXPECT_TRUE(QFileInfo(folder_.File("Blocked")).isDir());
}

TEST_F(PrinterOpenModeEditor, PrinterTypesWithoutAFormatOfTheirOwnOpenReadOnly) {
    for (int type : {0, 3, 7, 12}) {
        SCOPED_TRACE(type);
        // Written anew on each pass, so every type starts from the same file.
        ASSERT_TRUE(folder_.Put("Legacy", DlpInput("MZPRQMT33KVL")));
        const QByteArray before = folder_.Bytes("Legacy");
        Open(type, {"Legacy"}, "Legacy");
        EXPECT_FALSE(Button("btn_Save")->isEnabled());
        EXPECT_FALSE(Button("btn_New")->isEnabled());
        EXPECT_FALSE(Button("btn_Delete")->isEnabled());
        EXPECT_EQ(Child<QLabel>("lb_ReadOnly")->text(),
                  Translation::Instance()->GetText("M_OPEN_MODE_READ_ONLY"));
        // Read-only still means loaded: the profile's values are on the page even though none of
        // its three buttons works.
        EXPECT_EQ(Text("text_Curing_CuringTimeBase"), "12000");
        // Even a save that reaches the presenter writes nothing.
        emit form_->signalSaveProfile("Legacy");
        // created is an argument by which the receiver of the signal answers. It starts as true so
        // that the check fails unless the presenter really sets it to false.
        bool created = true;
        emit form_->signalNewProfile("Other", created);
        EXPECT_FALSE(created);
        EXPECT_EQ(folder_.Bytes("Legacy"), before);
        // The new name must not show up in the folder either, so the list of files is compared as
        // a whole.
        EXPECT_EQ(QDir(folder_.Path()).entryList(QDir::Files), QStringList{"Legacy"});
        if (type == 3) SaveScreenshot(form_, "PrinterOpenMode_ReadOnly_en");
        if (type == 0) SaveScreenshot(form_, "PrinterOpenMode_Zerin10_en");
        CloseForm();
    }
    // No first profile is asked for.
    Open(3, {});
    // No dialog may be open. A profile could not be written for this type, so asking for a first
    // one would lead nowhere.
    EXPECT_EQ(pelvane_test::FindTopLevel<OpenModeNewProfile>(), nullptr);
    EXPECT_EQ(Profiles()->count(), 0);
}

TEST_F(PrinterOpenModeEditor, DeleteAsksAndRemovesTheFileAndTheName) {
    ASSERT_TRUE(folder_.Put("A", DlpInput("MZPRQMT33KVL")));
    ASSERT_TRUE(folder_.Put("B", DlpInput("MZPRQMT33KVL")));
    // "Gone" has a name in the list and no file, which the last part of the test needs.
    Open(4, {"A", "B", "Gone"}, "A");
    auto no = AnswerBox("btn_No");
    Click("btn_Delete");
    // Answering No has to leave both the file and the list alone. The flag shows that the question
    // was asked at all.
    EXPECT_TRUE(*no);
    EXPECT_TRUE(QFileInfo::exists(folder_.File("A")));
    EXPECT_EQ(Profiles()->count(), 3);

    auto yes = AnswerBox("btn_Yes");
    Click("btn_Delete");
    EXPECT_TRUE(*yes);
    EXPECT_FALSE(QFileInfo::exists(folder_.File("A")));
    // After the current profile is deleted, the next one in the list takes its place, so the page
    // is not left without a selection.
    EXPECT_EQ(Profiles()->currentText(), "B");

    // A name whose file is already gone still leaves the list.
    Profiles()->setCurrentText("Gone");
    auto again = AnswerBox("btn_Yes");
    Click("btn_Delete");
    EXPECT_TRUE(*again);
    // Of the three names only "B" is left. A file that cannot be found counts as deleted, or the
    // user could never get rid of the name.
    EXPECT_EQ(Profiles()->count(), 1);
    EXPECT_TRUE(QFileInfo::exists(folder_.File("B")));
}

// A row that is too short for its family is not used in part. All ten entries are 77, so a value
// taken from the row would stand out against the defaults expected here.
TEST_F(PrinterOpenModeEditor, ShortPowerTableRowsStartFromTheFamilyDefaults) {
    // The Arvo120 vR's editor opens with the chosen tank, as the print
    // settings open it.
    const struct {
        int type;
        const char* field;
        const char* defaultText;
        // -1 opens the editor without a tank, as for the other families. Only the row of type 5
        // passes one.
        int tank = -1;
    } cases[] = {{4, "text_Curing_CuringTimeBase", "19000"},
                 {5, "text_Curing_CuringTimeBase", "19000", 0},
                 {1, "text_Z10ACuring_LayersBase", "9"},
                 {2, "text_AV150Curing_LayersBase", "9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Open(c.type, {"Existing"}, "Existing", Row(10, 77), c.tank);
        auto ran = WhenShown<OpenModeNewProfile>([](OpenModeNewProfile* dialog) {
            dialog->findChild<QLineEdit*>("text_ProfileName")->setText("Short");
            ClickButton(dialog, "btn_Save");
        });
        Click("btn_New");
        EXPECT_TRUE(*ran);
        EXPECT_EQ(Profiles()->currentText(), "Short");
        EXPECT_EQ(Text(c.field), c.defaultText);
        CloseForm();
        // The next pass uses the same name again, and the name check would refuse it if the file
        // were still in the folder.
        QFile::remove(folder_.File("Short"));
    }
}

// Each row is zero except at a few positions, so a value on the page can be traced back to its
// position. The results are checked on the page and in the file, since a value may be shown
// correctly and still be stored under the wrong key.
TEST_F(PrinterOpenModeEditor, NewProfilesTakeTheRowPositionsOfTheirFamily) {
    std::vector<int> z10a = Row(17);
    // Position 2 gives the base layers, 7 the base power and 8 the model power. The 9 is a count
    // of tenths and is expected as the magnification 0.9. The distance of 3 is no entry of the
    // row, so it does not come from there.
    z10a[2] = 5, z10a[7] = 130, z10a[8] = 132, z10a[15] = 19, z10a[16] = 9;
    std::vector<int> av150 = Row(43);
    // One entry can serve several values: the 15 at position 29 becomes the magnification 1.5 of
    // both the base and the model. The 3 at position 16 becomes a wait time of 0.3, and position 9
    // is the IM power.
    av150[29] = 15, av150[16] = 3, av150[9] = 140;
    std::vector<int> av120 = Row(50);
    // Position 47 switches the smooth mode on. The tank type in the file is the 0 passed to Open()
    // and does not come from the row.
    av120[47] = 1;
    const struct {
        int type;
        std::vector<int> row;
        std::vector<std::pair<const char*, const char*>> texts;
        std::vector<std::pair<const char*, bool>> checks;
        std::vector<std::pair<const char*, const char*>> stored;
    } cases[] = {
        {1,
         z10a,
         {{"text_Z10ACuring_LayersBase", "5"},
          {"text_Z10ACuring_LayersIM", "0"},
          {"text_Z10ACuring_PowerIntensityBase", "130"},
          {"text_Z10ACuring_PowerIntensityModel", "132"},
          {"text_Z10APeeling_DistanceIM", "3"}},
         {{"ck_Z10APeeling_ReleaseTankBase", false}, {"ck_Z10APeeling_ReleaseTankModel", false}},
         {{"IPPSScale", "0.9"}, {"MZUpDist", "3"}, {"MMovingOrder", "False"}}},
        {2,
         av150,
         {{"text_AV150Curing_LayersIM", "0"},
          {"text_AV150Curing_PowerIntensityIM", "140"},
          {"text_AV150Peeling_TimeBefGoTopBase", "0.3"}},
         {},
         {{"BPPSScale", "1.5"}, {"MPPSScale", "1.5"}, {"BWaitTime1", "0.3"}}},
        {5, av120, {}, {{"ck_SmoothMode", true}}, {{"SmoothMode", "1"}, {"TankType", "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        if (c.type == 5)
            Open(c.type, {"Existing"}, "Existing", c.row, 0);
        else
            Open(c.type, {"Existing"}, "Existing", c.row);
        auto ran = WhenShown<OpenModeNewProfile>([](OpenModeNewProfile* dialog) {
            dialog->findChild<QLineEdit*>("text_ProfileName")->setText("New");
            ClickButton(dialog, "btn_Save");
        });
        Click("btn_New");
        EXPECT_TRUE(*ran);
        for (const auto& [edit, text] : c.texts) EXPECT_EQ(Text(edit), text) << edit;
        for (const auto& [check, on] : c.checks)
            EXPECT_EQ(Child<QCheckBox>(check)->isChecked(), on) << check;
        const QJsonObject stored = Object("New");
        for (const auto& [key, value] : c.stored)
            EXPECT_EQ(stored.value(key).toString(), value) << key;
        CloseForm();
        QFile::remove(folder_.File("New"));
    }
}

// Whoever opened the page learns from its signals which profile was current at the end and that
// the page has gone. Each signal has to come exactly once, although closing also hides and deletes
// the page.
TEST_F(PrinterOpenModeEditor, ClosingReportsTheCurrentProfileAndDeletesThePage) {
    ASSERT_TRUE(folder_.Put("B", DlpInput("MZPRQMT33KVL")));
    Open(4, {"A", "B"}, "B");
    QSignalSpy finished(form_.data(), &PrinterOpenModeForm::signalEditFinished);
    QSignalSpy visible(form_.data(), &PrinterOpenModeForm::signalVisibilityChanged);
    Click("btn_Cancel");
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), "B");
    ASSERT_EQ(visible.count(), 1);
    EXPECT_FALSE(visible.at(0).at(0).toBool());
    // Deletion on close is only posted to the event queue, and no event loop runs here to carry it
    // out. Sending the deferred deletions by hand makes the page go now, and form_ then turns
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form_.isNull());
}

// Damaged files (one that does not decrypt, one without JSON, one with a
// value outside its range) are listed and marked; their values are never
// shown, the previous profile's neither; they are saved over only after the
// user confirms, and can be deleted.
TEST_F(PrinterOpenModeEditor, DamagedProfilesAreListedAndNeverSavedOverUnasked) {
    ASSERT_TRUE(folder_.Put("Good", DlpInput("MZPRQMT33KVL")));
    ASSERT_TRUE(folder_.PutBytes("Junk", "not a profile\n"));
    ASSERT_TRUE(folder_.PutText("NoJson", "MZPRQMT33KVL, and no JSON"));
    // This file decrypts and parses like the good one and differs in a single value, 0 where the
    // field takes 50 to 120.
    ASSERT_TRUE(folder_.Put("Zero power", Merged(DlpInput("MZPRQMT33KVL"), {{"FPV", "0"}})));
    // As the print settings page lists them: the good one only.
    Open(4, {"Good"}, "Good", Row(46));
    QStringList listed;
    for (int i = 0; i < Profiles()->count(); ++i) listed << Profiles()->itemText(i);
    // The presenter got "Good" alone and has to find the other three in the folder itself.
    EXPECT_EQ(listed, (QStringList{"Good", "Junk", "NoJson", "Zero power"}));
    EXPECT_EQ(Text("text_Curing_CuringTimeBase"), "12000");
    const QString note = Translation::Instance()->GetText("M_PROFILE_DAMAGED_NOTE");

    for (const char* name : {"NoJson", "Zero power", "Junk"}) {
        SCOPED_TRACE(name);
        const QByteArray before = folder_.Bytes(name);
        // Choosing a damaged profile brings up a message at once, so the answer is armed before
        // the choice.
        auto told = AnswerBox("btn_Yes");
        Choose("cb_Profile", name);
        EXPECT_TRUE(*told);
        EXPECT_EQ(Child<QLabel>("lb_ReadOnly")->text(), note);
        // A new profile's values, in range, not the good one's.
        EXPECT_NE(Text("text_Curing_CuringTimeBase"), "12000");
        // The row of the power table is all zeros, and 50 is the lower end of this field's range,
        // so the page never offers a value that a save would have to refuse.
        EXPECT_EQ(Text("text_Curing_PowerIntensityBase"), "50");
        if (QString(name) == "NoJson") SaveScreenshot(form_, "PrinterOpenMode_Damaged_en");
        auto refused = AnswerBox("btn_No");
        Click("btn_Save");
        EXPECT_TRUE(*refused);
        // After the answer No the file has to be the same byte for byte, since the user may still
        // want to rescue it by other means.
        EXPECT_EQ(folder_.Bytes(name), before);
    }
    // Confirmed, the values shown replace the damaged file.
    Choose("cb_Profile", "NoJson");
    auto replace = AnswerBox("btn_Yes");
    Click("btn_Save");
    EXPECT_TRUE(*replace);
    // The store's own check decides and not the look of the page: the file that was written has to
    // pass as a profile of type 4.
    EXPECT_EQ(folder_.Store().CheckProfile("NoJson", 4).state, OpenModeData::ProfileState::Valid);
    EXPECT_EQ(Child<QLabel>("lb_ReadOnly")->text(), "");
    // Deleting one frees its name.
    Choose("cb_Profile", "Junk");
    auto yes = AnswerBox("btn_Yes");
    Click("btn_Delete");
    EXPECT_TRUE(*yes);
    EXPECT_FALSE(QFileInfo::exists(folder_.File("Junk")));
    // Starts as false, so the presenter has to set it. "junk" differs from the deleted "Junk" in
    // case only, and the name check would refuse it if the file were still there.
    bool created = false;
    emit form_->signalNewProfile("junk", created);
    EXPECT_TRUE(created);
}

// A value typed outside its field's range is reported, its field gets the
// focus, and the file stays as it was.
TEST_F(PrinterOpenModeEditor, ValuesOutsideTheirRangeAreNeverSaved) {
    ASSERT_TRUE(folder_.Put("Good", DlpInput("MZPRQMT33KVL")));
    const QByteArray before = folder_.Bytes("Good");
    Open(4, {"Good"}, "Good", Row(46));
    struct Case {
        const char* edit;
        const char* text;
        const char* range;
    };
    // Each value lies outside its range on one side: 0 is below 50, the others are above their
    // maximum, and 6001 misses it by just one. The range is expected in the message in the form
    // that the field's hint uses.
    const Case cases[] = {
        {"text_Curing_PowerIntensityBase", "0", "50 ~ 120"},
        {"text_Curing_CuringTimeModel", "70000", "0 ~ 65535"},
        {"text_Curing_LayerBase", "6001", "0 ~ 6000"},
        {"text_Peeling_DistanceModel", "25", "0.0 ~ 20.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        // Brings back the stored values, so that the entry of the pass before is gone and only one
        // field is out of range. Otherwise the message could be about the earlier field.
        Click("btn_Reset");
        Type(c.edit, c.text);
        QString message;
        auto told = pelvane_test::WhenShown<AskMessageBox>([&](AskMessageBox* box) {
            // Joins the texts of all the labels in the box, so the check does not depend on which
            // of them carries the range.
            for (QLabel* label : box->findChildren<QLabel*>()) message += label->text();
            ClickButton(box, "btn_Yes");
        });
        Click("btn_Save");
        EXPECT_TRUE(*told);
        EXPECT_TRUE(message.contains(c.range)) << message.toStdString();
        // The focus has to be on the field that was refused, so the user can correct it without
        // searching. focusWidget() answers for the page even when its window is not the active
        // one.
        EXPECT_EQ(form_->focusWidget(), Child<QLineEdit>(c.edit));
        EXPECT_EQ(folder_.Bytes("Good"), before);
    }
}
