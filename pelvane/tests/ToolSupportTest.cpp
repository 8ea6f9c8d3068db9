// The support page driven through its widgets on the offscreen platform,
// against a host that records what reaches the scene, support editing and
// the printer: the modes and their frames, the lists per printer, typed
// values and their limits (also under a German locale), the focus and wheel
// filter, generation and clearing, the show and hide rules and the
// tool-tip buttons. Each mode is saved as a screenshot in English and
// German.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Common/Translation.h"
#include "Controller/Support/SupportSetting.h"
#include "DrawnImages.h"
#include "GermanDesktop.h"
#include "View/ToolBar/SupportPageHost.h"
#include "View/ToolBar/SupportPageTips.h"
#include "View/ToolBar/ToolSupport.h"
#include "View/TooltipCone.h"
#include "View/TooltipContactArea.h"
#include "View/TooltipStandard.h"
#include "View/TooltipTree.h"
#include "WindowTestSupport.h"
#include "testing/TimeScale.h"

namespace {

using pelvane_test::SaveScreenshot;

/// What the page asked for, in order ("generate 1", "clear 3", ...), and
/// the answers it gets.
struct HostLog {
    // Grows in the order of the calls. Tests compare the whole list where order matters and filter
    // it by a prefix such as "contact" where other calls may lie between.
    QStringList calls;
    QList<ModelInfo> selected;
    // Heights by floor index. A floor without an entry reads as 0, the default of QMap::value.
    QMap<int, int> floors;
    // Printer 12 with tank 2 is the pair for which the base lists hold three entries, so a test
    // may pick position 2 without further setup.
    int printer = 12;
    int tank = 2;
    // The result handed to the page at the end of a run that is not held. It is read when the
    // timer fires, not when the run starts.
    bool generated = true;
    /// Whether GenerateSupport starts a run.
    bool starts = true;
    /// Set: the run's end waits for the test to call finish; otherwise it
    /// comes from the event loop with generated.
    bool holdEnd = false;
    // Stored by every run that starts, held or not. A test that holds the end calls it directly,
    // and the page then reacts before the call returns.
    std::function<void(bool)> finish;
};

// The page takes ownership of its host, so the test cannot keep the host itself to look at. Both
// share the log instead, which also survives when a test replaces the page and with it the host.
class RecordingHost : public SupportPageHost {
  public:
    explicit RecordingHost(std::shared_ptr<HostLog> log) : log_(std::move(log)) {}
    QList<ModelInfo> SelectedModels() override {
        log_->calls << "selected";
        return log_->selected;
    }
    // The floor asked for is part of the record, so an expectation can tell one floor from
    // another.
    int FloorsHeight(int floor) override {
        log_->calls << QString("floors %1").arg(floor);
        return log_->floors.value(floor);
    }
    // The call is recorded before the starts check, so a refused run still leaves "generate N" in
    // the log. A refused run returns false and never calls finished.
    bool GenerateSupport(SupportMode mode, std::function<void(bool)> finished) override {
        log_->calls << QString("generate %1").arg(int(mode));
        if (!log_->starts) return false;
        log_->finish = finished;
        if (!log_->holdEnd) {
            // The timer's lambda holds the log rather than this, because the page and its host may
            // be deleted before the timer fires.
            std::shared_ptr<HostLog> log = log_;
            // A timeout of 0 still waits for the event loop, so the click that started the run
            // returns first and the page is seen generating. Tests then wait with qWaitFor.
            QTimer::singleShot(0, [log, finished] { finished(log->generated); });
        }
        return true;
    }
    // The number is the enum's value for the kind of support, not necessarily that of the frame
    // shown: the clear button of the USER frame is expected to give "clear 1", while generating
    // there gives "generate 2".
    void ClearSupports(SupportMode kind) override {
        log_->calls << QString("clear %1").arg(int(kind));
    }
    void SetContactArea(int value) override { log_->calls << QString("contact %1").arg(value); }
    // The printer and tank questions leave no record, so a refill of the base lists adds nothing
    // to the call lists that tests compare.
    int PrinterType() override { return log_->printer; }
    int TankType() override { return log_->tank; }
    // The two texts are dropped and just the user's number is kept, so expectations do not depend
    // on the language.
    void ShowProgress(ProgressUser user, const QString&, const QString&) override {
        log_->calls << QString("progress %1").arg(int(user));
    }

  private:
    std::shared_ptr<HostLog> log_;
};

// Builds a 10 by 10 box from bottom to top in z; Model(10, 40) floats 10 above the plate and ends
// at 40. The corner with top goes in first, then the one with bottom. The support fields keep
// their defaults, and tests set the ones they need.
ModelInfo Model(float bottom, float top, int floor = 0) {
    ModelInfo info;
    info.modelBox = BoundingBox(QVector3D(10, 10, top), QVector3D(0, 0, bottom));
    info.floorIndex = floor;
    return info;
}

// Settings and translation are singletons shared by the whole process, so the fixture saves the
// settings, starts from defaults and puts them back. A test gets a fresh log and a page that is
// not yet shown, with one model selected.
class ToolSupportPage : public testing::Test {
  protected:
    void SetUp() override {
        // The spy stores the signal's argument as a QVariant, which needs the enum known to the
        // meta-type system. This has to happen before MakePage creates the spy.
        qRegisterMetaType<SupportMode>("SupportMode");
        // Language 0 is English. Setting it here keeps the texts independent of what an earlier
        // test left behind.
        Translation::Instance()->SetLanguage(0);
        // Taken before the resets below, and in the order of the members of Saved, since the
        // braces assign by position.
        saved = {SupportSetting::Instance().GetAutoParameter(),
                 SupportSetting::Instance().GetManualParameter(),
                 SupportSetting::Instance().GetTrunkParameter(),
                 SupportSetting::Instance().GetBranchParameter(),
                 SupportSetting::Instance().GetConeParameter()};
        // The defaults must be in place before MakePage, because a page takes its starting base
        // types from the stored settings.
        SupportSetting::Instance().SetAutoParameter({});
        SupportSetting::Instance().SetManualParameter({});
        SupportSetting::Instance().SetTrunkParameter({});
        SupportSetting::Instance().SetBranchParameter({});
        SupportSetting::Instance().SetConeParameter({});
        log = std::make_shared<HostLog>();
        ModelInfo model = Model(10, 40);
        model.treeSupportCount = 1;  // a trunk stands, so branches can be added
        log->selected = {model};
        window.resize(1200, 800);
        // A child created under a window that is already visible stays hidden until it is shown
        // itself. Tests can therefore set modes on a hidden page, or call show and watch what that
        // does.
        window.show();
        MakePage();
    }
    void TearDown() override {
        // The page goes first, so that the language and settings restored below no longer reach
        // it. Deleting it also takes it out of the window's children, and the window does not
        // delete it again.
        delete page;
        Translation::Instance()->SetLanguage(0);
        SupportSetting::Instance().SetAutoParameter(saved.automatic);
        SupportSetting::Instance().SetManualParameter(saved.manual);
        SupportSetting::Instance().SetTrunkParameter(saved.trunk);
        SupportSetting::Instance().SetBranchParameter(saved.branch);
        SupportSetting::Instance().SetConeParameter(saved.cone);
    }
    // Replaces the page, for a test that needs one built under other settings, another printer or
    // another locale. The new host writes to the same log. Pointers to widgets of the old page are
    // dead afterwards.
    void MakePage() {
        delete page;
        page = new ToolSupport(&window, std::make_unique<RecordingHost>(log), MakeSupportTip);
        // Attached once the constructor is done, so a signal sent during construction would not be
        // counted. A spy is bound to one sender for life, hence a new one per page.
        modes = std::make_unique<QSignalSpy>(page, &ToolSupport::signalSuppotModeChanegd);
    }
    // Finds a widget by object name and type; both have to match. The form's object names are
    // therefore part of what these tests hold fixed, and renaming a widget there means renaming it
    // here.
    template <typename T = QWidget>
    T* Child(const char* name) const {
        T* child = page->findChild<T*>(name);
        EXPECT_TRUE(child) << name;
        return child;
    }
    QPushButton* Button(const char* name) const { return Child<QPushButton>(name); }
    QSlider* Slider(const char* name) const { return Child<QSlider>(name); }
    QLineEdit* Edit(const char* name) const { return Child<QLineEdit>(name); }
    QComboBox* Combo(const char* name) const { return Child<QComboBox>(name); }
    // Sends a real mouse press and release, so a disabled button ignores it just as it would for a
    // user.
    void Click(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }
    /// Types text into the edit over its whole old text and presses Enter.
    void Type(const char* name, const QString& text) {
        // Keys go through the edit's validator, and Enter is acted on only if the validator
        // accepts the text. To put a refused text into an edit, tests call setText, which bypasses
        // the validator.
        QLineEdit* edit = Edit(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Gives -1 when no signal has been recorded since the spy was made or last cleared, so an
    // expectation on a mode fails instead of reading an empty list.
    int LastMode() const { return modes->isEmpty() ? -1 : modes->last().at(0).toInt(); }
    // Empties the log while returning it, so the next look covers just what happened in between.
    // Tests also call it for that effect alone, dropping the calls made by their preparations.
    QStringList TakeCalls() {
        QStringList calls = log->calls;
        log->calls.clear();
        return calls;
    }
    QStringList ComboItems(const char* name) const {
        QStringList items;
        QComboBox* combo = Child<QComboBox>(name);
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        return items;
    }
    // Looks the key up in the language set at the moment of the call, so after a language change
    // the expected text changes along with the page's.
    static QString Text(const char* key) { return Translation::Instance()->GetText(key); }
    /// Typed values in every pair, their limits and what is stored.
    void CheckTypedValues();
    /// A number text written with a point in the form the page shows.
    QString Shown(QString text) const { return germanDesktop ? text.replace('.', ',') : text; }
    // Set by the test under the German locale. It switches the texts expected from Shown and makes
    // one value be typed with a comma.
    bool germanDesktop = false;

    struct Saved {
        SupportAutoParameter automatic;
        SupportManualParameter manual;
        SupportTrunkParameter trunk;
        SupportBranchParameter branch;
        SupportConeParameter cone;
    } saved;
    // Members are built in order of declaration and destroyed in reverse, so this one exists
    // before the window and outlasts it.
    pelvane_test::ScratchEnvironment env;
    QWidget window;
    std::shared_ptr<HostLog> log;
    ToolSupport* page = nullptr;
    std::unique_ptr<QSignalSpy> modes;
};

// ---- The form as the page receives it ---------------------------------------

TEST_F(ToolSupportPage, StartsFromTheFormsValuesWithNoModeShown) {
    EXPECT_EQ(page->objectName(), "ToolSupport");
    EXPECT_EQ(page->GetSupportMode(), NOTSUPPORT);
    // Diameter sliders hold tenths of a millimetre: position 8 stands for the text "0.8".
    EXPECT_EQ(Slider("slider_SuppContact")->value(), 8);
    EXPECT_EQ(Slider("slider_SuppEditContact")->value(), 8);
    EXPECT_EQ(Edit("edit_SuppContact")->text(), "0.8");
    EXPECT_EQ(Edit("text_SuppContact")->text(), "0.8");
    // The form's own value. Entering TREE replaces it with one taken from the selected model.
    EXPECT_EQ(Slider("slider_TreeHeight")->value(), 10);
    EXPECT_EQ(Slider("slider_Contact")->value(), 5);
    // A horizontal slider with this direction is mirrored: its smallest value lies at the right
    // end.
    EXPECT_EQ(Slider("slider_Contact")->layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(Button("btn_Trunk")->isChecked());
    EXPECT_FALSE(Button("btn_Branch")->isChecked());
    EXPECT_TRUE(Child<QAbstractButton>("cbx_lift")->isChecked());
    EXPECT_FALSE(Child<QAbstractButton>("cbx_innerSupport")->isChecked());
    for (const char* tool : {"btn_supStandard", "btn_supCone", "btn_supTree"})
        EXPECT_TRUE(Button(tool)->isCheckable()) << tool;
    EXPECT_FALSE(Button("btn_contactArea")->isCheckable());
    for (const char* tip :
         {"btn_StandardTooltip", "btn_ConeTooltip", "btn_TreeTooltip", "btn_ContactTooltip"})
        EXPECT_EQ(Button(tip)->geometry(), QRect(172, 17, 16, 16)) << tip;
    EXPECT_EQ(
        ComboItems("dropdwn_density"),
        QStringList({Text("M_DENSITY_LOW"), Text("M_DENSITY_MEDIUM"), Text("M_DENSITY_HIGH")}));
    EXPECT_EQ(Combo("dropdwn_density")->currentIndex(), 1);
    EXPECT_EQ(Combo("cb_Base")->currentIndex(), 0);
    EXPECT_TRUE(modes->isEmpty());
    // Filtered rather than compared as a whole, since building the page may ask the host other
    // things.
    EXPECT_TRUE(log->calls.filter("generate").isEmpty());
}

// ---- Modes -------------------------------------------------------------------

TEST_F(ToolSupportPage, EachModeShowsItsFrameAndTipAndEmitsOnce) {
    const char* frames[] = {"frame_supStandard", "frame_supEdit", "frame_supCone", "frame_supTree",
                            "frame_contact"};
    const char* tips[] = {"btn_StandardTooltip", "btn_ConeTooltip", "btn_TreeTooltip",
                          "btn_ContactTooltip"};
    const struct {
        SupportMode mode;
        const char* frame;
        const char* tip;
        bool trunkRow;
    } rows[] = {
        {AUTO, "frame_supStandard", "btn_StandardTooltip", false},
        {USER, "frame_supEdit", "btn_StandardTooltip", false},
        {CONE, "frame_supCone", "btn_ConeTooltip", false},
        {TREE, "frame_supTree", "btn_TreeTooltip", true},
        {TREEBRANCH, "frame_supTree", "btn_TreeTooltip", false},
        {CONTACTAREA, "frame_contact", "btn_ContactTooltip", false},
        {NOTSUPPORT, nullptr, nullptr, false},
    };
    page->show();
    modes->clear();
    // Showing the page has already put it into AUTO, and setting the current mode again emits
    // nothing. Going to NOTSUPPORT first makes the AUTO row a real change that must give one
    // signal.
    page->SetSupportMode(NOTSUPPORT);
    modes->clear();
    for (const auto& row : rows) {
        page->SetSupportMode(row.mode);
        ASSERT_EQ(modes->size(), 1) << row.mode;
        EXPECT_EQ(LastMode(), row.mode);
        EXPECT_EQ(page->GetSupportMode(), row.mode);
        // isHidden tells whether the widget itself was hidden, whatever its parents do. For
        // NOTSUPPORT the row has no frame: the test for null comes first, which expects all frames
        // hidden and keeps strcmp from getting a null pointer.
        for (const char* frame : frames)
            EXPECT_EQ(Child(frame)->isHidden(), !row.frame || strcmp(frame, row.frame) != 0)
                << row.mode << " " << frame;
        for (const char* tip : tips)
            EXPECT_EQ(Child(tip)->isHidden(), !row.tip || strcmp(tip, row.tip) != 0)
                << row.mode << " " << tip;
        // Trunk and branches share one frame and one tip, so the height row is what tells the two
        // modes apart here.
        if (row.mode == TREE || row.mode == TREEBRANCH) {
            EXPECT_EQ(Child("edit_treeHeight")->isHidden(), !row.trunkRow) << row.mode;
        }
        // The title, the four headers and the mode's frame.
        const QWidget* shown = Child(row.frame ? row.frame : "frame_supStandard");
        // With no mode the standard frame still counts towards the height although it is hidden. A
        // frame 300 high would give 25 + 200 + 300 = 525.
        EXPECT_EQ(page->size(), QSize(200, 25 + 4 * 50 + shown->height())) << row.mode;
        if (row.frame) {
            EXPECT_GE(shown->height(), shown->minimumHeight()) << row.mode;
        }
        // The same mode again changes nothing.
        page->SetSupportMode(row.mode);
        EXPECT_EQ(modes->size(), 1) << row.mode;
        modes->clear();
    }
}

TEST_F(ToolSupportPage, ToolButtonsSwitchModesAndTheTreeButtonsSetTheirCheckStates) {
    page->show();
    // Comes from show, which opens the page in AUTO; no button has been clicked yet.
    EXPECT_EQ(LastMode(), AUTO);
    modes->clear();
    Click("btn_supStandard");
    Click("btn_Back");
    EXPECT_TRUE(modes->isEmpty()) << "AUTO stays AUTO";
    Click("btn_sup_edit");
    EXPECT_EQ(LastMode(), USER);
    Click("btn_Back");
    EXPECT_EQ(LastMode(), AUTO);
    Click("btn_supCone");
    EXPECT_EQ(LastMode(), CONE);
    Click("btn_contactArea");
    EXPECT_EQ(LastMode(), CONTACTAREA);
    Click("btn_supTree");
    EXPECT_EQ(LastMode(), TREE);
    modes->clear();

    Click("btn_Trunk");  // in TREE: only the check states
    EXPECT_TRUE(modes->isEmpty());
    EXPECT_TRUE(Button("btn_Trunk")->isChecked());
    EXPECT_FALSE(Button("btn_Branch")->isChecked());

    // Works because the fixture's model has a tree support count of 1; without a trunk the button
    // would be disabled and the click lost.
    Click("btn_Branch");
    EXPECT_EQ(LastMode(), TREEBRANCH);
    EXPECT_TRUE(Button("btn_Branch")->isChecked());
    EXPECT_FALSE(Button("btn_Trunk")->isChecked());
    EXPECT_TRUE(Child("edit_treeHeight")->isHidden());
    EXPECT_TRUE(Child("slider_TreeHeight")->isHidden());

    // Clearing trees returns to the trunk, also from the branches.
    TakeCalls();
    Click("btn_sup_tree_clear");
    // Looks for the one entry instead of comparing the list, because going back to TREE reads the
    // selection and adds calls of its own.
    EXPECT_TRUE(TakeCalls().contains("clear 4"));
    EXPECT_EQ(LastMode(), TREE);
    EXPECT_TRUE(Button("btn_Trunk")->isChecked());
    EXPECT_FALSE(Button("btn_Branch")->isChecked());
    EXPECT_FALSE(Child("edit_treeHeight")->isHidden());
}

TEST_F(ToolSupportPage, TheBranchButtonFollowsTheLastSelectedModel) {
    ModelInfo withTrees = Model(10, 40);
    withTrees.treeSupportCount = 2;
    // The model without trees comes last and decides: the button is off although the first model
    // has two trees. The lists below are the same pair turned round.
    log->selected = {withTrees, Model(12, 30)};
    page->SetSupportMode(TREE);
    EXPECT_FALSE(Button("btn_Branch")->isEnabled());
    // TREE is already set, so a detour through another mode is needed before entering it again can
    // read the new selection.
    page->SetSupportMode(AUTO);
    log->selected = {Model(12, 30), withTrees};
    page->SetSupportMode(TREE);
    EXPECT_TRUE(Button("btn_Branch")->isEnabled());
    log->selected.clear();
    page->RefreshForSelection();
    EXPECT_TRUE(Button("btn_Branch")->isEnabled()) << "no record keeps the state";
}

// ---- Lists -------------------------------------------------------------------

TEST_F(ToolSupportPage, TheBaseListsFollowThePrinterAndTheirTextsGiveTheBaseType) {
    // firstType is the stored number of the first entry, which is not its position: tail is 0,
    // honeycomb 1 and brim 2. For printer 5 with tank 0 the list starts with brim, so position 0
    // has to give 2.
    const struct {
        int printer, tank;
        QStringList keys;
        int firstType;
    } printers[] = {
        {2, 2, {"L_HONEYCOMB"}, 1},
        {5, 0, {"L_BRIM"}, 2},
        {5, 1, {"L_BRIM", "L_HONEYCOMB"}, 2},
        {12, 2, {"L_TAIL", "L_BRIM", "L_HONEYCOMB"}, 0},
    };
    for (const auto& p : printers) {
        log->printer = p.printer;
        log->tank = p.tank;
        // The page starts at the stored base-type numbers.
        SupportSetting::Instance().SetAutoParameter({});
        SupportSetting::Instance().SetManualParameter({});
        // A new page for each row, so that positions start from the defaults just stored and
        // nothing carries over from the previous printer.
        MakePage();
        QStringList texts;
        // The temporary byte array lives until the end of the full expression, so the pointer is
        // valid while Text runs.
        for (const QString& key : p.keys) texts << Text(key.toLatin1().constData());
        EXPECT_EQ(ComboItems("cb_Base"), texts) << p.printer;
        EXPECT_EQ(ComboItems("cb_edit_Base"), texts) << p.printer;
        EXPECT_EQ(page->BaseTypeFromText(Combo("cb_Base")->currentText()), p.firstType);
        // Generating stores the base type of the combo's text.
        page->SetSupportMode(AUTO);
        Click("btn_sup_gen");
        // Read right after the click, without waiting for the run's end: the parameters are stored
        // while the click is handled.
        EXPECT_EQ(SupportSetting::Instance().GetAutoParameter().baseMode, p.firstType) << p.printer;
    }
    // A text that matches no base gives 0, the same number as tail, so callers cannot tell the two
    // apart.
    EXPECT_EQ(page->BaseTypeFromText("something else"), 0);
}

TEST_F(ToolSupportPage, ARefillKeepsThePositionsThatTheNewListStillHas) {
    page->SetSupportMode(AUTO);
    // Positions 2 and 1 are honeycomb and brim in the three-entry list of printer 12.
    Combo("cb_Base")->setCurrentIndex(2);
    Combo("cb_edit_Base")->setCurrentIndex(1);
    log->printer = 5;
    log->tank = 1;
    // The page asks for the printer again when the mode changes; altering the log's answers alone
    // would leave the lists as they are.
    page->SetSupportMode(CONE);
    EXPECT_EQ(ComboItems("cb_Base").size(), 2);
    EXPECT_EQ(Combo("cb_Base")->currentIndex(), 0) << "position 2 is gone";
    // What is kept is the position, not the meaning: in the new list of brim and honeycomb,
    // position 1 has turned from brim into honeycomb.
    EXPECT_EQ(Combo("cb_edit_Base")->currentIndex(), 1);
}

TEST_F(ToolSupportPage, ALanguageChangeTranslatesTheListsAndKeepsTheirPositions) {
    page->SetSupportMode(AUTO);
    Combo("dropdwn_density")->setCurrentIndex(2);
    Combo("cb_Base")->setCurrentIndex(1);
    Combo("cb_edit_Base")->setCurrentIndex(2);
    // No call to the page follows; it has to translate its lists on its own when the language
    // changes.
    Translation::Instance()->SetLanguage(1);
    EXPECT_EQ(Combo("dropdwn_density")->currentIndex(), 2);
    EXPECT_EQ(Combo("cb_Base")->currentIndex(), 1);
    EXPECT_EQ(Combo("cb_edit_Base")->currentIndex(), 2);
    EXPECT_EQ(Combo("dropdwn_density")->currentText(), Text("M_DENSITY_HIGH"));
    EXPECT_EQ(Combo("cb_Base")->currentText(), Text("L_BRIM"));
    EXPECT_EQ(Child<QLabel>("label_Support")->text(), Text("L_SUPPORT"));
    EXPECT_EQ(Child<QLabel>("label_BaseT")->text(), Text("L_BASE"));
    // Guards the comparisons above: if the key had no translation, page and test could both show
    // the bare key and still agree.
    EXPECT_NE(Text("L_BRIM"), "L_BRIM") << "the German file has the key";
    // The type is found from the translated text, so German "brim" must give the same number as
    // the English one.
    EXPECT_EQ(page->BaseTypeFromText(Combo("cb_Base")->currentText()), 2);
}

// ---- Typed values --------------------------------------------------------------

TEST_F(ToolSupportPage, TypedValuesAreLimitedShownAndStored) {
    CheckTypedValues();
}

// On a German desktop every diameter shows with the decimal comma, from the
// page's first showing on, and a typed comma or point is read alike.
TEST_F(ToolSupportPage, NumbersFollowTheDesktopsLocaleUnderAGermanLocale) {
    // Has to stand before MakePage, since the page from SetUp was built under the old locale, and
    // it stays in force until the test ends.
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    MakePage();
    germanDesktop = true;
    // The sliders hold the form's values, which the standard mode loads
    // again: the edits show them as the page wrote them.
    for (const char* edit : {"edit_SuppContact", "text_SuppContact"})
        EXPECT_EQ(Edit(edit)->text(), "0,8") << edit;
    page->SetSupportMode(AUTO);
    EXPECT_EQ(Edit("edit_SuppContact")->text(), "0,8");
    SaveScreenshot(page, "ToolSupportPage-German");
    CheckTypedValues();
}

// Runs once per locale. The steps build on each other: the trunk's top left at 2 mm, for example,
// is the upper limit for the branches' base at the end, so moving a block changes the numbers
// expected after it.
void ToolSupportPage::CheckTypedValues() {
    SupportSetting& settings = SupportSetting::Instance();
    page->SetSupportMode(AUTO);
    // 0.1 mm is position 1, under the slider's minimum of 3, so edit, slider and stored value all
    // end at 0.3. Likewise the 2 typed below is position 20 and stops at the maximum of 13.
    Type("edit_SuppContact", "0.1");
    EXPECT_EQ(Edit("edit_SuppContact")->text(), Shown("0.3"));
    EXPECT_EQ(Slider("slider_SuppContact")->value(), 3);
    EXPECT_DOUBLE_EQ(settings.GetAutoParameter().contactDiameter, 0.3);
    Type("edit_SuppContact", "2");
    EXPECT_EQ(Edit("edit_SuppContact")->text(), Shown("1.3"));
    EXPECT_EQ(Slider("slider_SuppContact")->value(), 13);
    Type("edit_SuppContact", "0.5");
    EXPECT_EQ(Slider("slider_SuppContact")->value(), 5);
    EXPECT_DOUBLE_EQ(settings.GetAutoParameter().contactDiameter, 0.5);

    page->SetSupportMode(USER);
    // The other values are typed with a point in both locales, so this comma is what covers the
    // second separator.
    Type("text_SuppContact", germanDesktop ? "1,1" : "1.1");
    EXPECT_EQ(Slider("slider_SuppEditContact")->value(), 11);
    EXPECT_EQ(Edit("text_SuppContact")->text(), Shown("1.1"));
    EXPECT_DOUBLE_EQ(settings.GetManualParameter().contactDiameter, 1.1);

    // Cone: the base at 3 mm keeps the top at 2 mm at most.
    page->SetSupportMode(CONE);
    EXPECT_EQ(Slider("slider_diaBase_cone")->value(), 30);
    EXPECT_EQ(Slider("slider_diaTop_cone")->maximum(), 20);
    // 2.5 mm is position 25, over the maximum of 20. The edit then shows "2" with no decimals, so
    // the expectation is the same in both locales and needs no Shown.
    Type("edit_diaTop_cone", "2.5");
    EXPECT_EQ(Slider("slider_diaTop_cone")->value(), 20);
    EXPECT_EQ(Edit("edit_diaTop_cone")->text(), "2");
    // With the base at 5 mm the same 2.5 mm fits, which shows that the top's limit moves up with
    // the base as well as down.
    Type("edit_diaBase_cone", "5");
    Type("edit_diaTop_cone", "2.5");
    EXPECT_EQ(Slider("slider_diaTop_cone")->value(), 25);
    // Lowering the base pulls the top down, and both are stored.
    Type("edit_diaBase_cone", "3");
    EXPECT_EQ(Slider("slider_diaTop_cone")->value(), 20);
    EXPECT_EQ(Edit("edit_diaTop_cone")->text(), "2");
    EXPECT_DOUBLE_EQ(settings.GetConeParameter().baseDiameter, 3.0);
    EXPECT_DOUBLE_EQ(settings.GetConeParameter().topDiameter, 2.0);

    // Tree: the model's lowest point 10 mm over the plate gives a 5 mm
    // trunk height; its top at 40 mm is the most.
    page->SetSupportMode(TREE);
    // Heights are in whole millimetres, unlike the diameters: position 5 is 5 mm, and 40 is 40 mm.
    EXPECT_EQ(Slider("slider_TreeHeight")->value(), 5);
    EXPECT_EQ(Slider("slider_TreeHeight")->maximum(), 40);
    EXPECT_EQ(Edit("edit_treeHeight")->text(), "5");
    // 60 passes the validator and is then cut to the model's top, 40. This differs from the 150
    // below, which the validator refuses.
    Type("edit_treeHeight", "60");
    EXPECT_EQ(Slider("slider_TreeHeight")->value(), 40);
    EXPECT_EQ(Edit("edit_treeHeight")->text(), "40");
    EXPECT_DOUBLE_EQ(settings.GetTrunkParameter().trunkHeight, 40.0);
    // Above 99.9 the validator refuses the text: Enter does nothing ...
    Edit("edit_treeHeight")->setText("150");
    QTest::keyClick(Edit("edit_treeHeight"), Qt::Key_Return);
    Type("edit_treeHeight", "20");
    // Moves the value away from 40. Had it stayed there, a refused 150 and one limited to 40 would
    // look the same in the check that follows.
    EXPECT_EQ(Slider("slider_TreeHeight")->value(), 20);
    Edit("edit_treeHeight")->setText("150");
    QTest::keyClick(Edit("edit_treeHeight"), Qt::Key_Return);
    EXPECT_EQ(Slider("slider_TreeHeight")->value(), 20);
    // ... and leaving the edit limits it all the same.
    QFocusEvent out(QEvent::FocusOut);
    // Sent straight to the edit, so the filter runs before the call returns and no real change of
    // focus is needed.
    QApplication::sendEvent(Edit("edit_treeHeight"), &out);
    EXPECT_EQ(Slider("slider_TreeHeight")->value(), 40);
    EXPECT_EQ(Edit("edit_treeHeight")->text(), "40");

    // A top between base - 10 and base - 3 is taken up to the slider's end,
    // and the edit shows what the slider took.
    Type("edit_diaBase", "3");
    EXPECT_EQ(Slider("slider_diaTop")->maximum(), 20);
    Type("edit_diaTop", "2.5");
    EXPECT_EQ(Slider("slider_diaTop")->value(), 20);
    EXPECT_EQ(Edit("edit_diaTop")->text(), "2");
    // The slider already stands at 20 and sends no change this time, so the edit has to be written
    // back to "2" without relying on the slider's signal.
    Type("edit_diaTop", "2.5");
    EXPECT_EQ(Edit("edit_diaTop")->text(), "2");
    EXPECT_DOUBLE_EQ(settings.GetTrunkParameter().topDiameter, 2.0);
    EXPECT_DOUBLE_EQ(settings.GetTrunkParameter().bottomDiameter, 3.0);

    // Branches: never thicker at the base than the trunk's top (2 mm now).
    const SupportTrunkParameter trunk = settings.GetTrunkParameter();
    // The trunk's sliders and edits now serve the branches: their ranges change, and what they set
    // goes into the branch parameters.
    Click("btn_Branch");
    EXPECT_EQ(Slider("slider_diaBase")->minimum(), 6);
    EXPECT_EQ(Slider("slider_diaBase")->maximum(), 20);
    EXPECT_EQ(Slider("slider_diaTop")->minimum(), 3);
    // The top stays at least 0.3 mm under the base. Even the thinnest base, 6, leaves 6 - 3 = 3,
    // exactly the top's minimum, so the range is never empty.
    EXPECT_EQ(Slider("slider_diaTop")->maximum(), Slider("slider_diaBase")->value() - 3);
    Type("edit_diaBase", "1.5");
    EXPECT_DOUBLE_EQ(settings.GetBranchParameter().bottomDiameter, 1.5);
    // A base of 1.5 mm is position 15, and 15 - 3 = 12.
    EXPECT_EQ(Slider("slider_diaTop")->maximum(), 12);
    // Moving the slider stores the value just as typing does: position 10 becomes 1.0 mm.
    Slider("slider_diaTop")->setValue(10);
    EXPECT_DOUBLE_EQ(settings.GetBranchParameter().topDiameter, 1.0);
    EXPECT_DOUBLE_EQ(settings.GetTrunkParameter().topDiameter, trunk.topDiameter)
        << "the branches leave the trunk group alone";
    EXPECT_DOUBLE_EQ(settings.GetTrunkParameter().bottomDiameter, trunk.bottomDiameter);
}

TEST_F(ToolSupportPage, TheFocusFilterRestoresEmptyTextsAndTheWheelChangesNothing) {
    page->SetSupportMode(AUTO);
    QLineEdit* edit = Edit("edit_SuppContact");
    QFocusEvent in(QEvent::FocusIn);
    QFocusEvent out(QEvent::FocusOut);
    // Focus events are sent in pairs, in and then out, as a user's visit to the edit would give
    // them. The emptied edit gets back the 0.8 it had on entry, and the slider does not move.
    QApplication::sendEvent(edit, &in);
    edit->clear();
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(edit->text(), "0.8");
    EXPECT_EQ(Slider("slider_SuppContact")->value(), 8);

    // "." is no number: the value is raised to the minimum.
    QApplication::sendEvent(edit, &in);
    edit->setText(".");
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(edit->text(), "0.3");
    EXPECT_EQ(Slider("slider_SuppContact")->value(), 3);

    for (QWidget* target : {static_cast<QWidget*>(edit), static_cast<QWidget*>(Combo("cb_Base")),
                            static_cast<QWidget*>(Combo("dropdwn_density"))}) {
        const int before = Combo("dropdwn_density")->currentIndex();
        // One notch downwards. On an unfiltered density list it would step from position 1 to 2.
        QWheelEvent wheel(QPointF(5, 5), target->mapToGlobal(QPoint(5, 5)), QPoint(0, -120),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        EXPECT_EQ(Combo("dropdwn_density")->currentIndex(), before);
    }
    EXPECT_EQ(edit->text(), "0.3");
}

// ---- Contact area ------------------------------------------------------------------

TEST_F(ToolSupportPage, TheContactAreaSliderShowsTheSelectedSupportAndSetsItWhenMoved) {
    ModelInfo withSupport = Model(10, 40);
    withSupport.supportType = 4;
    // A depth of 0.7 is slider position 7. The model stands last in the selection, and the one
    // before it has no support.
    withSupport.supportDepthAdjust = 0.7;
    log->selected = {Model(10, 40), withSupport};
    page->SetSupportMode(CONTACTAREA);
    EXPECT_EQ(Slider("slider_Contact")->value(), 7);
    EXPECT_TRUE(Slider("slider_Contact")->isEnabled());
    EXPECT_TRUE(TakeCalls().filter("contact").isEmpty()) << "a loaded value sets nothing";
    // Now the change comes from outside the loading code, and it must reach the host exactly once.
    Slider("slider_Contact")->setValue(3);
    EXPECT_EQ(TakeCalls(), QStringList({"contact 3"}));

    log->selected = {Model(10, 40)};
    page->RefreshForSelection();
    // With no support selected the slider is locked but keeps its 3, and the host hears nothing.
    EXPECT_FALSE(Slider("slider_Contact")->isEnabled());
    EXPECT_EQ(Slider("slider_Contact")->value(), 3);
    EXPECT_TRUE(TakeCalls().filter("contact").isEmpty());
}

// ---- Generation and clearing ---------------------------------------------------------

TEST_F(ToolSupportPage, GenerationStoresTheParametersOpensTheProgressAndGenerates) {
    page->SetSupportMode(AUTO);
    Combo("dropdwn_density")->setCurrentIndex(2);
    Child<QAbstractButton>("cbx_innerSupport")->click();
    // Drops the calls made by the mode change, so the next comparison holds just those of the
    // click.
    TakeCalls();
    Click("btn_sup_gen");
    // The order matters: the selection is checked first, the progress window opens next, and the
    // run starts last. An empty selection therefore stops before a window appears.
    EXPECT_EQ(TakeCalls(), QStringList({"selected", "progress 3", "generate 1"}));
    EXPECT_EQ(SupportSetting::Instance().GetAutoParameter().densityLevel, 2);
    EXPECT_TRUE(SupportSetting::Instance().GetAutoParameter().innerSupport);
    EXPECT_TRUE(SupportSetting::Instance().GetAutoParameter().liftModel);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !page->IsGenerating(); }, jov::testing::ScaledMs(5000)));
    EXPECT_EQ(page->GetSupportMode(), AUTO);

    // A manual generation that worked returns to the automatic frame at its
    // end ...
    Click("btn_sup_edit");
    // Cleared after entering USER, so that the AUTO found below can come from nothing but the end
    // of the run.
    modes->clear();
    Combo("cb_edit_Base")->setCurrentIndex(2);
    Click("btn_sup_gen_edit");
    EXPECT_TRUE(TakeCalls().contains("generate 2"));
    // Position 2 is honeycomb, stored as base type 1: the text decides, not the position.
    EXPECT_EQ(SupportSetting::Instance().GetManualParameter().baseType, 1);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !page->IsGenerating(); }, jov::testing::ScaledMs(5000)));
    EXPECT_EQ(LastMode(), AUTO);
    // ... one that failed stays.
    Click("btn_sup_edit");
    log->generated = false;
    modes->clear();
    Click("btn_sup_gen_edit");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !page->IsGenerating(); }, jov::testing::ScaledMs(5000)));
    EXPECT_EQ(page->GetSupportMode(), USER);
    EXPECT_TRUE(modes->isEmpty());
    // ... and so does one that did not start, with the page enabled again.
    log->starts = false;
    Click("btn_sup_gen_edit");
    // No waiting here: a refusal is known as soon as the click returns, and the page must not stay
    // locked for an end that will never come.
    EXPECT_FALSE(page->IsGenerating());
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(page->GetSupportMode(), USER);
    // Set back so that the silence in the last step is due to the empty selection and not to a
    // host that refuses.
    log->starts = true;

    // Without a selection nothing starts and no progress window is opened.
    log->selected.clear();
    TakeCalls();
    Click("btn_sup_gen_edit");
    EXPECT_EQ(TakeCalls(), QStringList({"selected"}));
}

TEST_F(ToolSupportPage, EachClearButtonClearsItsKind) {
    const struct {
        SupportMode mode;
        const char* button;
        const char* call;
    } clears[] = {{USER, "btn_sup_edit_clear", "clear 1"},
                  {CONE, "btn_sup_cone_clear", "clear 3"},
                  {TREE, "btn_sup_tree_clear", "clear 4"}};
    for (const auto& c : clears) {
        page->SetSupportMode(c.mode);
        TakeCalls();
        Click(c.button);
        // Filtered because clearing trees also reads the selection. Comparing the filtered list
        // still catches a second clear.
        EXPECT_EQ(TakeCalls().filter("clear"), QStringList({c.call})) << c.button;
    }
}

TEST_F(ToolSupportPage, NothingReachesTheHostWhileAGenerationItStartedRuns) {
    page->SetSupportMode(AUTO);
    ModelInfo withSupport = Model(10, 40);
    // Gives the contact slider a support to act on, so that a move during the run would reach the
    // host if the page let it through.
    withSupport.supportType = 3;
    log->selected = {withSupport};
    log->holdEnd = true;
    modes->clear();
    // The click returns with the run started; the page waits for its end.
    Click("btn_sup_gen");
    // A stored callback proves the run started; the rest of the test would mean nothing without
    // it, and calling an empty function would throw.
    ASSERT_TRUE(log->finish);
    EXPECT_TRUE(page->IsGenerating());
    EXPECT_FALSE(page->isEnabled());
    log->calls.clear();
    // What the event loop may deliver meanwhile.
    page->SetSupportMode(CONE);
    page->SetSupportMode(CONTACTAREA);
    page->RefreshForSelection();
    // Invoked by name, since a disabled page stops clicks but not slots that are called directly.
    // This is how an event already queued could still arrive.
    for (const char* slot :
         {"_btnAutoGenerate_Clicked", "_btnEditGenerate_Clicked", "_btnCylClear_Clicked",
          "_btnConeClear_Clicked", "_btnTreeClear_Clicked"})
        QMetaObject::invokeMethod(page, slot);
    // setValue works on a disabled slider too, so being disabled does not stop this change; the
    // page itself has to.
    Slider("slider_Contact")->setValue(9);
    Click("btn_sup_gen");
    QCoreApplication::processEvents();
    // Copied before the log is emptied, so that the failure message can name the calls that
    // slipped through.
    const QStringList during = log->calls;
    log->calls.clear();
    EXPECT_EQ(during, QStringList()) << during.join(", ").toStdString();
    EXPECT_TRUE(page->IsGenerating());
    log->finish(true);
    // The mode changes asked for during the run are dropped, not made up for at its end: the page
    // is still in AUTO and announced nothing.
    EXPECT_TRUE(modes->isEmpty());
    EXPECT_EQ(page->GetSupportMode(), AUTO);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_FALSE(page->IsGenerating());
    // Afterwards the page works again.
    log->holdEnd = false;
    Click("btn_sup_edit_clear");
    EXPECT_TRUE(log->calls.contains("clear 1"));
}

TEST_F(ToolSupportPage, ADisabledCheckBoxDrawsItsOwnState) {
    // Generation disables the page; each box keeps showing whether it is checked.
    page->show();
    page->SetSupportMode(AUTO);
    auto* lift = Child<QCheckBox>("cbx_lift");
    auto* inner = Child<QCheckBox>("cbx_innerSupport");
    ASSERT_TRUE(lift->isChecked());
    ASSERT_FALSE(inner->isChecked());
    // Keeps the page disabled for as long as the drawing checks and the screenshot need.
    log->holdEnd = true;
    Click("btn_sup_gen");
    ASSERT_TRUE(page->IsGenerating());
    ASSERT_FALSE(lift->isEnabled());
    ASSERT_FALSE(inner->isEnabled());
    EXPECT_TRUE(pelvane_test::DrawsImage(lift, "check-box-checked-disable.png"));
    EXPECT_TRUE(pelvane_test::DrawsImage(inner, "check-box-uncheck-disable.png"));
    // The counter-check: it fails if an unchecked box is drawn as checked, or if the image
    // comparison would accept either picture.
    EXPECT_FALSE(pelvane_test::DrawsImage(inner, "check-box-checked-disable.png"));
    SaveScreenshot(page, "ToolSupport_Generating");
    log->finish(true);
    // Enabled again, the usual images.
    EXPECT_TRUE(pelvane_test::DrawsImage(lift, "check-box-checked.png"));
    EXPECT_TRUE(pelvane_test::DrawsImage(inner, "check-box-uncheck.png"));
}

// ---- Layout --------------------------------------------------------------------------

TEST_F(ToolSupportPage, NoWidgetOfAFrameRunsIntoAnotherInAnyLanguage) {
    // Every widget that a settings frame's grids place stays clear of the
    // others of its grid and inside its frame, in every mode and language.
    const SupportMode shownModes[] = {AUTO, USER, CONE, TREE, TREEBRANCH, CONTACTAREA};
    page->show();
    // Text lengths differ between languages, so a layout that fits in one may overlap in another;
    // indices 0 to 8 are tried.
    for (int language = 0; language < 9; ++language) {
        Translation::Instance()->SetLanguage(language);
        const std::string code = Translation::Instance()->GetLanguageCode().toStdString();
        for (SupportMode mode : shownModes) {
            page->SetSupportMode(mode);
            // Layouts settle in the event loop; without this turn the geometries could still be
            // those of the previous mode.
            QApplication::processEvents();
            for (QGridLayout* grid : page->findChildren<QGridLayout*>()) {
                QWidget* frame = grid->parentWidget();
                // Grids of the other modes' frames are skipped, as a hidden frame's geometry need
                // not be up to date.
                if (!frame->isVisible()) continue;
                QList<QWidget*> placed;
                // An item without a widget, such as a spacer or a nested layout, gives null here
                // and is left out.
                for (int i = 0; i < grid->count(); ++i)
                    if (QWidget* w = grid->itemAt(i)->widget(); w && w->isVisible()) placed << w;
                for (int i = 0; i < placed.size(); ++i) {
                    // A widget's geometry is given in its parent's coordinates, the same ones the
                    // frame's contentsRect uses, so they compare directly.
                    EXPECT_TRUE(frame->contentsRect().contains(placed[i]->geometry()))
                        << code << " mode " << mode << ": " << placed[i]->objectName().toStdString()
                        << " leaves " << frame->objectName().toStdString();
                    // Starting at i + 1 tests each pair once and never a widget against itself.
                    for (int j = i + 1; j < placed.size(); ++j)
                        EXPECT_FALSE(placed[i]->geometry().intersects(placed[j]->geometry()))
                            << code << " mode " << mode << ": "
                            << placed[i]->objectName().toStdString() << " and "
                            << placed[j]->objectName().toStdString();
                }
            }
        }
        if (language == 0 || language == 1 || language == 6) {
            page->SetSupportMode(TREE);
            QApplication::processEvents();
            SaveScreenshot(page, QString("ToolSupport_TreeLayout_%1").arg(code.c_str()));
        }
    }
}

// ---- Show and hide ---------------------------------------------------------------

TEST_F(ToolSupportPage, ShowingOpensInAutoUnlessTheKeepFlagIsSet) {
    page->show();
    EXPECT_EQ(page->pos(), QPoint(108, 57));
    EXPECT_EQ(LastMode(), AUTO);
    page->SetSupportMode(CONE);
    page->hide();
    // Hiding resets the mode, which is why the next show has a change to announce even if AUTO was
    // set before.
    EXPECT_EQ(page->GetSupportMode(), NOTSUPPORT);
    modes->clear();
    page->show();
    EXPECT_EQ(modes->size(), 1);
    EXPECT_EQ(LastMode(), AUTO);

    // The keep flag with no mode set since the hide: the last frame stays
    // and the mode stays NOTSUPPORT.
    page->hide();
    modes->clear();
    page->keepModeOnShow = true;
    page->show();
    EXPECT_TRUE(modes->isEmpty());
    EXPECT_EQ(page->GetSupportMode(), NOTSUPPORT);
    // Hiding the page cleared the mode but left the frame in place, so the standard frame of the
    // last AUTO is still the one on view.
    EXPECT_FALSE(Child("frame_supStandard")->isHidden());
    // The flag holds for one show and is cleared by it; the next show needs it set again.
    EXPECT_FALSE(page->keepModeOnShow);

    // Manual editing set while hidden, then shown with the flag: USER stays.
    page->hide();
    // A mode can be set on a hidden page and is announced at once, so the later show with the flag
    // has nothing left to send.
    page->SetSupportMode(USER);
    EXPECT_EQ(LastMode(), USER);
    modes->clear();
    page->keepModeOnShow = true;
    page->show();
    EXPECT_TRUE(modes->isEmpty());
    EXPECT_EQ(page->GetSupportMode(), USER);
    EXPECT_FALSE(Child("frame_supEdit")->isHidden());
}

// ---- Tool-tips -----------------------------------------------------------------------

TEST_F(ToolSupportPage, ATipButtonStaysCheckedExactlyWhileItsPopupIsOpen) {
    page->show();
    // The popups are looked up under the window, not the page: they are not found among the page's
    // own widgets alone.
    const QList<QWidget*> popups = {
        window.findChild<TooltipStandard*>(), window.findChild<TooltipCone*>(),
        window.findChild<TooltipTree*>(), window.findChild<TooltipContactArea*>()};
    ASSERT_FALSE(popups.contains(nullptr));
    Click("btn_StandardTooltip");
    EXPECT_TRUE(Button("btn_StandardTooltip")->isChecked());
    QWidget* open = nullptr;
    for (QWidget* popup : popups)
        if (popup->isVisible()) open = popup;
    ASSERT_TRUE(open);
    // The offset counts from the window's position, so the popup opens at the same place over the
    // window wherever that stands.
    EXPECT_EQ(open->pos(), window.pos() + QPoint(290, 140));
    SaveScreenshot(page, "ToolSupport_StandardTooltipOpen");
    open->hide();  // as a click outside closes it
    EXPECT_FALSE(Button("btn_StandardTooltip")->isChecked());
}

// ---- Screenshots -----------------------------------------------------------------

TEST_F(ToolSupportPage, EveryModeIsSavedAsAScreenshotInEnglishAndGerman) {
    // This model has no trees, so the branch button is disabled; TREEBRANCH is still reached below
    // because the mode is set directly and not by a click.
    ModelInfo withSupport = Model(10, 40);
    withSupport.supportType = 3;
    withSupport.supportDepthAdjust = 0.4;
    log->selected = {withSupport};
    const struct {
        SupportMode mode;
        const char* name;
    } shots[] = {{AUTO, "Auto"}, {USER, "User"},         {CONE, "Cone"},
                 {TREE, "Tree"}, {TREEBRANCH, "Branch"}, {CONTACTAREA, "ContactArea"}};
    for (int language : {0, 1}) {
        Translation::Instance()->SetLanguage(language);
        page->show();
        for (const auto& shot : shots) {
            page->SetSupportMode(shot.mode);
            QApplication::processEvents();
            EXPECT_TRUE(SaveScreenshot(
                page, QString("ToolSupport_%1_%2").arg(shot.name, language ? "de" : "en")));
        }
        // Hidden between the languages, so that the second round starts with a fresh show in AUTO
        // like the first.
        page->hide();
    }
}

}  // namespace
