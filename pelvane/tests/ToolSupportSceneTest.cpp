// The support page of the real tool bar on the real main window, scene and
// support editing, with the real support library: automatic supports
// generated for a small floating box from the page's button and their marks
// cleared, a cone placed and cleared, a trunk placed and cleared, and the
// contact area of a picked cone set from the page's slider; the undo stacks
// after each step.
#include <QCoreApplication>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportSetting.h"
#include "Controller/Support/SupportWrapper.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Model/ModelData.h"
#include "Engine/Model/ObjectIdList.h"
#include "MainWindowFixture.h"
#include "View/AskMessageBox.h"
#include "View/ToolBar/ToolBar.h"
#include "View/ToolBar/ToolSupport.h"
#include "testing/TimeScale.h"

namespace {

using pelvane_test::Settle;

const QVector3D kDown(0, 0, -1);

class ToolSupportScene : public pelvane_test::MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
        SupportSetting::Instance().SetAutoParameter({});
        scene = view->GetScene();
        control = scene->GetSupportControl();
        // A 12 x 12 x 8 mm box whose underside is 8 mm over the plate.
        view->AddModel(ModelMesh{QVector3D(38, 26, 16), QVector3D(26, 14, 8)}, true);
        ASSERT_EQ(scene->GetSelectedIds().size(), 1);
        id = scene->GetSelectedIds().first();
        QObject::connect(view, &View3DControl::signalExportFailed, control, [this](int code) {
            ADD_FAILURE() << "the model export failed: " << code;
            control->SetExportDone();
        });
        // The tool bar's own page, shown by the tool bar, which turns its
        // mode into the view's tool mode and support editing mode.
        page = window->findChild<ToolSupport*>();
        ASSERT_TRUE(page);
        UndoManager::Instance()->Clear(false);
        UndoManager::Instance()->Clear(true);
        window->GetToolBar()->ShowPage(ToolBar::SUPPORT);
        Settle();
        ASSERT_TRUE(page->isVisible());
    }
    void TearDown() override {
        window->GetToolBar()->ShowPage(ToolBar::NONE);
        scene->ChangeSupportMode(NOTSUPPORT);
        UndoManager::Instance()->Clear(false);
        UndoManager::Instance()->Clear(true);
        MainWindowFixture::TearDown();
    }
    SupportData* Data() const { return ObjectIdList::Find(SupportDataRegistry(), id); }
    int Visible(SupportMode kind) const {
        int count = 0;
        if (SupportData* data = Data())
            for (SupportObject* support : data->GetSupportObjects(kind))
                if (support->IsVisible() && !support->IsEditing()) ++count;
        return count;
    }
    int Marks() const {
        int count = 0;
        if (SupportData* data = Data())
            for (SymbolObject* symbol : data->GetSymbolObjects(USER))
                if (symbol->IsVisible()) ++count;
        return count;
    }
    void Click(const char* name) {
        QTest::mouseClick(page->findChild<QPushButton*>(name), Qt::LeftButton);
        Settle();
    }
    static int MainSteps() { return UndoManager::Instance()->MainStack()->count(); }
    static int EditSteps() { return UndoManager::Instance()->SupportStack()->count(); }
    /// Places one cone (or in TREE a trunk) under the model at x, y through
    /// support editing.
    QString PlaceCone(float x, float y, SupportMode kind = CONE) {
        const QVector3D at(x, y, 8);
        control->MouseMove(id, at, kDown, QString());
        for (SupportObject* preview : Data()->GetSupportObjects(kind))
            if (preview->IsEditing()) {
                control->MousePress(id, at, kDown, preview->GetId());
                return preview->GetId();
            }
        return QString();
    }

    SceneManager* scene = nullptr;
    SupportControl* control = nullptr;
    QString id;
    ToolSupport* page = nullptr;
};

TEST_F(ToolSupportScene, GeneratesAndClearsAutomaticSupportsFromThePage) {
    ASSERT_EQ(page->GetSupportMode(), AUTO);
    EXPECT_EQ(control->GetMode(), AUTO);
    EXPECT_EQ(view->GetToolMode(), 6);
    EXPECT_EQ(Visible(AUTO), 0);

    Click("btn_sup_gen");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !page->IsGenerating(); }, jov::testing::ScaledMs(60000)));
    EXPECT_TRUE(page->isEnabled());
    EXPECT_GT(Visible(AUTO), 0);
    EXPECT_EQ(MainSteps(), 1) << "one generation step";
    EXPECT_EQ(EditSteps(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->CurrentProgressBar() == nullptr; },
                                jov::testing::ScaledMs(5000)))
        << "the progress window closed itself";

    // Manual editing shows the generated points as marks; the clear button
    // removes them in one step of the editing stack.
    Click("btn_sup_edit");
    EXPECT_EQ(control->GetMode(), USER);
    EXPECT_GT(Marks(), 0);
    Click("btn_sup_edit_clear");
    EXPECT_EQ(Marks(), 0);
    EXPECT_EQ(MainSteps(), 1);
    EXPECT_EQ(EditSteps(), 1);

    // Leaving with changed marks asks whether to keep them: no.
    auto asked = pelvane_test::WhenShown<AskMessageBox>(
        [](AskMessageBox* box) { pelvane_test::ClickButton(box, "btn_No"); });
    Click("btn_Back");
    EXPECT_TRUE(*asked);
    EXPECT_EQ(control->GetMode(), AUTO);
    EXPECT_EQ(page->GetSupportMode(), AUTO);
}

TEST_F(ToolSupportScene, EachToolReachesSupportEditing) {
    Click("btn_supCone");
    ASSERT_EQ(control->GetMode(), CONE);
    EXPECT_EQ(view->GetToolMode(), 8);
    EXPECT_FALSE(PlaceCone(30, 18).isEmpty());
    EXPECT_FALSE(PlaceCone(34, 22).isEmpty());
    EXPECT_EQ(Visible(CONE), 2);
    const int placed = MainSteps() + EditSteps();
    Click("btn_sup_cone_clear");
    EXPECT_EQ(Visible(CONE), 0);
    EXPECT_EQ(MainSteps() + EditSteps(), placed + 1);

    // The tree page: the trunk height is half the gap under the box.
    Click("btn_supTree");
    ASSERT_EQ(control->GetMode(), TREE);
    EXPECT_EQ(page->findChild<QSlider*>("slider_TreeHeight")->value(), 4);
    EXPECT_EQ(page->findChild<QSlider*>("slider_TreeHeight")->maximum(), 16);
    EXPECT_FALSE(page->findChild<QPushButton*>("btn_Branch")->isEnabled()) << "no trunk yet";
    ASSERT_FALSE(PlaceCone(32, 20, TREE).isEmpty());
    EXPECT_EQ(Visible(TREE), 1);
    page->RefreshForSelection();
    EXPECT_TRUE(page->findChild<QPushButton*>("btn_Branch")->isEnabled()) << "a trunk stands";
    const int withTrunk = MainSteps() + EditSteps();
    Click("btn_sup_tree_clear");
    EXPECT_EQ(Visible(TREE), 0);
    EXPECT_EQ(MainSteps() + EditSteps(), withTrunk + 1);
    EXPECT_EQ(page->GetSupportMode(), TREE);

    // A cone picked in the contact-area mode takes the slider's value.
    Click("btn_supCone");
    const QString cone = PlaceCone(32, 20);
    ASSERT_FALSE(cone.isEmpty());
    Click("btn_contactArea");
    ASSERT_EQ(control->GetMode(), CONTACTAREA);
    QSlider* contact = page->findChild<QSlider*>("slider_Contact");
    EXPECT_FALSE(contact->isEnabled()) << "nothing picked yet";
    control->MousePress(id, QVector3D(32, 20, 4), kDown, cone);
    page->RefreshForSelection();
    ASSERT_TRUE(contact->isEnabled());
    const int before = MainSteps() + EditSteps();
    const double size = Data()->GetSupportObjects(CONE).first()->GetSupportInfo().contactSize;
    contact->setValue(contact->value() == 9 ? 2 : 9);
    Settle();
    EXPECT_EQ(MainSteps() + EditSteps(), before + 1);
    double changed = size;
    for (SupportObject* support : Data()->GetSupportObjects(CONE))
        if (support->IsVisible()) changed = support->GetSupportInfo().contactSize;
    EXPECT_NE(changed, size);
}

}  // namespace
