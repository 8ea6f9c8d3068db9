// The position page with its move, rotate and scale panels on the real main
// window and scene (offscreen): typed values, slider and spin box steps and
// the buttons reach the selected model, each as one undo step; a field left
// empty or holding a text it does not accept keeps its last good value and
// reaches nothing. Screenshots of each panel in English and German.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include "Common/Translation.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/ModelQueries.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Model/ModelInfo.h"
#include "GermanDesktop.h"
#include "MainWindowFixture.h"
#include "Setting/EditorSetting.h"
#include "View/ToolBar/ToolPosition.h"
#include "testing/MeshFixtures.h"

using pelvane_test::SaveScreenshot;
using pelvane_test::Settle;

namespace {

class PositionPanels : public pelvane_test::MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Translation::Instance()->SetLanguage(0);
        EditorSetting::Instance()->SetUnits(EditorSetting::MM);
        SceneSetting::Instance()->SetPlatformSize(64, 40, 120);
        // As the tool bar does: made on the main window and hidden at once.
        page = new ToolPosition(window.get());
        page->hide();
    }
    void TearDown() override {
        EditorSetting::Instance()->SetUnits(EditorSetting::MM);
        Translation::Instance()->SetLanguage(0);
        MainWindowFixture::TearDown();
    }

    template <typename T>
    T* Child(const char* name) const {
        T* child = page->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QLineEdit* Edit(const char* name) const { return Child<QLineEdit>(name); }
    /// A 20 x 10 x 5 mm box at the origin, selected.
    void AddSelectedBox() {
        view->AddModel(ModelMesh{QVector3D(20, 10, 5), QVector3D(0, 0, 0)}, true);
        Settle();
    }
    void ShowPage() {
        page->show();
        Settle();
    }
    void Type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        Settle();
    }
    void FocusIn(QWidget* widget) {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(widget, &in);
        Settle();
    }
    void FocusOut(QWidget* widget) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(widget, &out);
        Settle();
    }
    QVector3D Min() const {
        QVector3D lo, hi;
        EXPECT_TRUE(view->GetSelectionBounds(lo, hi));
        return lo;
    }
    QVector3D Size() const {
        QVector3D lo, hi;
        EXPECT_TRUE(view->GetSelectionBounds(lo, hi));
        return hi - lo;
    }
    /// A real-shaped model of the tests' own, scaled by factor, with its
    /// lower corner at corner; its index among the scene's models.
    int AddShape(const jov::testing::Soup& soup, float factor, const QVector3D& corner) {
        SceneManager* scene = view->GetScene();
        QString id;
        scene->AddMesh(QVector<float>(soup.corners.begin(), soup.corners.end()), "shape.stl", id,
                       false, 0);
        ModelObject* model = FindModelObjectById(id);
        EXPECT_NE(model, nullptr);
        if (!model) return -1;
        model->SetScale(QVector3D(factor, factor, factor));
        model->UpdateTotalBoundingBox();
        model->Translate(corner - model->GetBoundingBox().GetMin());
        model->SetSelected(false);
        scene->UpdateGumball();
        scene->CheckBoundary();
        Settle();
        return int(scene->GetModelObjects(false).indexOf(model));
    }
    void SelectOnly(int index) {
        const int count = int(view->GetScene()->GetModelObjects(false).size());
        for (int i = 0; i < count; ++i) view->SetModelSelected(i, i == index);
        Settle();
    }
    /// Moves the selection by offset as a drag in the 3D view does, then
    /// lets the page read it back as the tool bar has it do.
    void Drag(const QVector3D& offset) {
        view->Move(0, 0, 0, PRESS);
        view->Move(offset.x(), offset.y(), offset.z(), MOVING);
        view->Move(0, 0, 0, RELEASE);
        page->RefreshValues();
        Settle();
    }
    bool IsRed(int index) const {
        return view->GetScene()->GetModelObjects(false).value(index)->IsOutOfBoundary();
    }
    QLineEdit* MoveEdit(int axis) const {
        const char* names[] = {"edit_movXval", "edit_movYval", "edit_movZval"};
        return Edit(names[axis]);
    }
    QSlider* MoveSlider(int axis) const {
        const char* names[] = {"slider_movX", "slider_movY", "slider_movZ"};
        return Child<QSlider>(names[axis]);
    }
    QUndoStack* Undo() const { return UndoManager::Instance()->MainStack(); }
    QString LastStep() const { return Undo()->text(Undo()->index() - 1); }
    void Shot(const QString& name) {
        SaveScreenshot(page,
                       "PositionPage-" + name + "-" + Translation::Instance()->GetLanguageCode());
    }

    ToolPosition* page = nullptr;
};

void ExpectVector(const QVector3D& actual, const QVector3D& expected, float tolerance = 0.011f) {
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(actual[axis], expected[axis], tolerance) << "axis " << axis;
}

}  // namespace

TEST_F(PositionPanels, OpenOnMoveDisabledWithoutSelectionAndFollowTheSelection) {
    qRegisterMetaType<ToolPosition::PositionPage>();
    QSignalSpy pages(page, &ToolPosition::signalPageChanged);
    ShowPage();
    ASSERT_TRUE(page->isVisible());
    EXPECT_EQ(page->pos(), QPoint(108, 57));
    ASSERT_GE(pages.count(), 1);
    EXPECT_EQ(pages.last().at(0).value<ToolPosition::PositionPage>(), ToolPosition::MOVE);
    EXPECT_FALSE(Child<QFrame>("frame_move")->isHidden());
    EXPECT_TRUE(Child<QFrame>("frame_rotate")->isHidden());
    EXPECT_TRUE(Child<QFrame>("frame_scale")->isHidden());
    EXPECT_FALSE(Edit("edit_movXval")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("btn_Land")->isEnabled());
    EXPECT_EQ(Edit("edit_movXval")->text(), "0");
    // Title, three buttons and the Move frame.
    EXPECT_EQ(page->width(), 200);
    EXPECT_EQ(page->height(), 25 + 3 * 50 + Child<QFrame>("frame_move")->height());
    Shot("move-empty");

    AddSelectedBox();
    EXPECT_TRUE(Edit("edit_movXval")->isEnabled());
    EXPECT_EQ(Edit("edit_movXval")->text(), "0.00");
    // 64 - 20 mm of room in x, 40 - 10 in y, 120 - 5 in z, in hundredths.
    EXPECT_EQ(Child<QSlider>("slider_movX")->maximum(), 4400);
    EXPECT_EQ(Child<QSlider>("slider_movY")->maximum(), 3000);
    EXPECT_EQ(Child<QSlider>("slider_movZ")->maximum(), 11500);

    // Clearing the selection disables the inputs and resets what they show.
    view->SetModelSelected(0, false);
    Settle();
    EXPECT_FALSE(Edit("edit_movXval")->isEnabled());
    EXPECT_EQ(Child<QSlider>("slider_movY")->value(), 0);

    // A second click on the shown sub-page does nothing.
    const int before = pages.count();
    Child<QPushButton>("btn_move")->click();
    EXPECT_EQ(pages.count(), before);

    // Rotate, then hide and show again: Move opens.
    Child<QPushButton>("btn_rotate")->click();
    EXPECT_EQ(pages.last().at(0).value<ToolPosition::PositionPage>(), ToolPosition::ROTATE);
    EXPECT_EQ(page->height(), 25 + 3 * 50 + Child<QFrame>("frame_rotate")->height());
    page->hide();
    page->show();
    Settle();
    EXPECT_EQ(pages.last().at(0).value<ToolPosition::PositionPage>(), ToolPosition::MOVE);
    EXPECT_FALSE(Child<QFrame>("frame_move")->isHidden());

    // A selection made while the page is hidden shows at the next show.
    page->hide();
    view->SetModelSelected(0, true);
    Settle();
    EXPECT_FALSE(Edit("edit_movXval")->isEnabled());
    page->show();
    Settle();
    EXPECT_TRUE(Edit("edit_movXval")->isEnabled());
    EXPECT_EQ(Edit("edit_movXval")->text(), "0.00");

    // A language change writes the title again and keeps the height.
    const int height = page->height();
    Translation::Instance()->SetLanguage(1);
    EXPECT_EQ(Child<QLabel>("label_Position")->text(),
              Translation::Instance()->GetText("L_POSITION"));
    EXPECT_NE(Child<QLabel>("label_Position")->text(), "L_POSITION");
    EXPECT_EQ(page->height(), height);
}

// The walk: moved by 12.5 mm, turned by 90°, scaled to 150 %, landed,
// with the undo stack after each step.
TEST_F(PositionPanels, MoveRotateScaleAndLandEachMakeOneUndoStep) {
    AddSelectedBox();
    ShowPage();
    const int start = Undo()->count();

    Type(Edit("edit_movXval"), "12.5");
    ExpectVector(Min(), {12.5f, 0, 0});
    EXPECT_EQ(Edit("edit_movXval")->text(), "12.50");
    EXPECT_EQ(Child<QSlider>("slider_movX")->value(), 1250);
    EXPECT_EQ(Undo()->count(), start + 1);
    EXPECT_EQ(LastStep(), "Move");
    Shot("move");

    Child<QPushButton>("btn_rotate")->click();
    Settle();
    EXPECT_TRUE(Edit("edit_rotZ")->isEnabled());
    Type(Edit("edit_rotZ"), "90");
    ExpectVector(Size(), {10, 20, 5});
    EXPECT_EQ(Edit("edit_rotZ")->text(), "90");
    EXPECT_EQ(Child<QSpinBox>("spinBox_rotZ")->value(), 90);
    EXPECT_EQ(Undo()->count(), start + 2);
    EXPECT_EQ(LastStep(), "Rotate");
    Shot("rotate");

    Child<QPushButton>("btn_scale")->click();
    Settle();
    EXPECT_EQ(Edit("text_ScaleX")->text(), "10.00");
    EXPECT_EQ(Edit("text_ScaleXPCT")->text(), "100.0");
    Type(Edit("text_ScaleXPCT"), "150");
    ExpectVector(Size(), {15, 30, 7.5f});
    EXPECT_EQ(Edit("text_ScaleY")->text(), "30.00");
    EXPECT_EQ(Edit("text_ScaleZPCT")->text(), "150.0");
    EXPECT_EQ(Undo()->count(), start + 3);
    EXPECT_EQ(LastStep(), "Scale");
    Shot("scale");

    // Lift the model, then land it on the platform.
    Child<QPushButton>("btn_move")->click();
    Settle();
    Type(Edit("edit_movZval"), "8");
    EXPECT_NEAR(Min().z(), 8.0f, 0.011f);
    EXPECT_EQ(Undo()->count(), start + 4);
    Child<QPushButton>("btn_Land")->click();
    Settle();
    EXPECT_NEAR(Min().z(), 0.0f, 0.011f);
    EXPECT_EQ(Edit("edit_movZval")->text(), "0.00");
    EXPECT_EQ(Undo()->count(), start + 5);
    EXPECT_EQ(LastStep(), "Move");
    // Landing what already rests there moves nothing and records nothing.
    Child<QPushButton>("btn_Land")->click();
    Settle();
    EXPECT_EQ(Undo()->count(), start + 5);

    // Each step undoes on its own: back to the scale of 150 % at z 8.
    view->Undo();
    Settle();
    EXPECT_NEAR(Min().z(), 8.0f, 0.011f);
    view->Undo();
    view->Undo();
    Settle();
    ExpectVector(Size(), {10, 20, 5});
}

TEST_F(PositionPanels, SliderAndSpinBoxStepsAreUndoStepsOfTheirOwn) {
    AddSelectedBox();
    ShowPage();
    const int start = Undo()->count();
    // A keyboard step of a slider: one singleStep, 1 mm.
    QTest::keyClick(Child<QSlider>("slider_movY"), Qt::Key_Right);
    Settle();
    EXPECT_NEAR(Min().y(), 1.0f, 0.011f);
    EXPECT_EQ(Edit("edit_movYval")->text(), "1.00");
    EXPECT_EQ(Undo()->count(), start + 1);

    Child<QPushButton>("btn_rotate")->click();
    Settle();
    QSpinBox* spin = Child<QSpinBox>("spinBox_rotZ");
    QTest::keyClick(spin, Qt::Key_Up);
    Settle();
    EXPECT_EQ(Edit("edit_rotZ")->text(), "1");
    EXPECT_EQ(Undo()->count(), start + 2);
    EXPECT_EQ(LastStep(), "Rotate");

    // From 359 a step up wraps: the axis lands on 0, turning back by 359,
    // which is the orientation one more degree would give.
    Type(Edit("edit_rotZ"), "90");
    ExpectVector(Size(), {10, 20, 5});
    Type(Edit("edit_rotZ"), "359");
    EXPECT_EQ(Undo()->count(), start + 4);
    QTest::keyClick(spin, Qt::Key_Up);
    Settle();
    EXPECT_EQ(spin->value(), 0);
    EXPECT_EQ(Edit("edit_rotZ")->text(), "0");
    ExpectVector(Size(), {20, 10, 5}, 0.05f);
    EXPECT_EQ(Undo()->count(), start + 5);
}

TEST_F(PositionPanels, FieldsKeepTheirLastGoodValue) {
    AddSelectedBox();
    ShowPage();
    Type(Edit("edit_movXval"), "12.5");
    const int start = Undo()->count();

    struct Case {
        const char* field;
        const char* text;
        const char* kept;
    };
    // Left empty, unfinished or beyond the field's range, through Enter or
    // by leaving the field.
    const Case cases[] = {{"edit_movXval", "", "12.50"},
                          {"edit_movXval", ".", "12.50"},
                          {"edit_movXval", "99999.5", "12.50"},
                          {"edit_movYval", "", "0.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.text + "\"");
        QLineEdit* edit = Edit(c.field);
        FocusIn(edit);
        Type(edit, c.text);
        FocusOut(edit);
        EXPECT_EQ(edit->text(), c.kept);
        EXPECT_EQ(Undo()->count(), start);
    }
    ExpectVector(Min(), {12.5f, 0, 0});
    // Beyond the platform but within the field's range: the slider's limit.
    Type(Edit("edit_movXval"), "500");
    ExpectVector(Min(), {44.0f, 0, 0});
    EXPECT_EQ(Undo()->count(), start + 1);

    Child<QPushButton>("btn_rotate")->click();
    Settle();
    Type(Edit("edit_rotX"), "30");
    for (const char* text : {"", "-"}) {
        QLineEdit* edit = Edit("edit_rotX");
        FocusIn(edit);
        Type(edit, text);
        FocusOut(edit);
        EXPECT_EQ(edit->text(), "30") << text;
    }
    EXPECT_EQ(Undo()->count(), start + 2);

    Child<QPushButton>("btn_scale")->click();
    Settle();
    // Just above each field's top: 9999 mm and 99999 %.
    const std::pair<const char*, const char*> beyond[] = {{"text_ScaleX", "9999.5"},
                                                          {"text_ScaleXPCT", "99999.5"}};
    for (const auto& [field, tooLarge] : beyond) {
        QLineEdit* edit = Edit(field);
        const QString shown = edit->text();
        for (const char* text : {"", ".", tooLarge}) {
            FocusIn(edit);
            Type(edit, text);
            FocusOut(edit);
            EXPECT_EQ(edit->text(), shown) << field << " \"" << text << "\"";
        }
    }
    EXPECT_EQ(Undo()->count(), start + 2);
}

TEST_F(PositionPanels, ScaleLimitsAndTheTwoStepsAboveTenfold) {
    view->AddModel(ModelMesh{QVector3D(2, 2, 2), QVector3D(0, 0, 0)}, true);
    Settle();
    ShowPage();
    Child<QPushButton>("btn_scale")->click();
    Settle();
    const int start = Undo()->count();
    // 1500 % of a 2 mm cube is 30 mm: ×7.5, then ×2, in one undo step.
    Type(Edit("text_ScaleXPCT"), "1500");
    ExpectVector(Size(), {30, 30, 30}, 0.02f);
    EXPECT_EQ(Undo()->count(), start + 1);
    // A size above the maximum with uniform on: the cube that just fits the
    // 40 mm depth.
    Type(Edit("text_ScaleX"), "100");
    ExpectVector(Size(), {40, 40, 40}, 0.02f);
    // A percentage is of the unscaled model: 200 % is 4 mm, not double 40.
    Type(Edit("text_ScaleXPCT"), "200");
    ExpectVector(Size(), {4, 4, 4}, 0.02f);
    // 0 gives the minimum: the smallest axis at 0.1 mm.
    Type(Edit("text_ScaleX"), "0");
    ExpectVector(Size(), {0.1f, 0.1f, 0.1f}, 0.002f);

    // Uniform off: one axis alone, up to the platform's width.
    Child<QCheckBox>("cb_uniform")->click();
    Settle();
    Type(Edit("text_ScaleX"), "100");
    ExpectVector(Size(), {64, 0.1f, 0.1f}, 0.02f);
    EXPECT_EQ(Edit("text_ScaleX")->text(), "64.00");
    EXPECT_EQ(Undo()->count(), start + 5);

    // Without a selection: "1" and "100".
    view->SetModelSelected(0, false);
    Settle();
    EXPECT_EQ(Edit("text_ScaleY")->text(), "1");
    EXPECT_EQ(Edit("text_ScaleYPCT")->text(), "100");
    EXPECT_FALSE(Child<QCheckBox>("cb_uniform")->isEnabled());
    Shot("scale-empty");
}

TEST_F(PositionPanels, InchFieldsAndTheSnapLandingToggle) {
    AddSelectedBox();
    ShowPage();
    Type(Edit("edit_movXval"), "12.5");
    EditorSetting::Instance()->SetUnits(EditorSetting::INCH);
    Settle();
    EXPECT_EQ(Edit("edit_movXval")->text(), "0.49");
    EXPECT_EQ(Child<QLabel>("lb_moveXUnit")->text(), Translation::Instance()->GetText("L_INCH"));
    const int start = Undo()->count();
    // The shown value typed again moves nothing, though it is 0.054 mm off.
    Type(Edit("edit_movXval"), "0.49");
    EXPECT_NEAR(Min().x(), 12.5f, 0.001f);
    EXPECT_EQ(Undo()->count(), start);
    Type(Edit("edit_movXval"), "1");
    EXPECT_NEAR(Min().x(), 25.4f, 0.011f);
    Shot("move-inch");
    EditorSetting::Instance()->SetUnits(EditorSetting::MM);
    Settle();

    Child<QPushButton>("btn_rotate")->click();
    Settle();
    QPushButton* snap = Child<QPushButton>("btn_snapLanding");
    snap->click();
    EXPECT_EQ(view->GetToolMode(), View3DControl::TOOL_FACE_TO_BASE);
    snap->click();
    EXPECT_EQ(view->GetToolMode(), View3DControl::TOOL_ROTATE);
}

// Real-shaped models, one nearly as deep as the plate and one scaled, left
// off the 64 x 40 mm plate as a drag or an arrangement leaves them: the
// move fields show where each one is, past either edge and unclamped, while
// the slider stops at its end and the model is drawn red. Leaving the field
// or pressing Enter on what it shows moves nothing; a typed position puts
// the model there, within the plate: an off-plate one at the plate's edge.
TEST_F(PositionPanels, MoveFieldsShowPositionsOffThePlateAsTheyAre) {
    const int torus = AddShape(jov::testing::Torus(10, 3, 48, 24), 1, {2, 2, 0});     // 26 x 26
    const int ball = AddShape(jov::testing::Sphere(10, 48, 24), 1.7625f, {2, 2, 0});  // 35.25
    const int lShape = AddShape(jov::testing::LShape(8, 6), 1, {2, 2, 0});            // 16 x 8
    const int ring = AddShape(jov::testing::Torus(15, 4.5f, 48, 24), 1, {0.5f, 0.5f, 0});  // 39
    ShowPage();
    struct Case {
        const char* what;
        int model;
        int axis;
        float cornerMm;     // where the drag leaves the model's lower corner
        const char* shown;  // in the field
        const char* typed;  // then typed
        float typedMm;      // where that puts it
    };
    const Case cases[] = {
        {"torus before the front edge", torus, 1, -3.5f, "-3.50", "2", 2.0f},
        {"ball past the back edge", ball, 1, 5.75f, "5.75", "4.5", 4.5f},
        {"L-shape past the right edge", lShape, 0, 60.0f, "60.00", "70", 48.0f},
        {"torus left of the plate", torus, 0, -12.25f, "-12.25", "-3", 0.0f},
        {"ring as deep as the plate, past the right edge", ring, 0, 26.0f, "26.00", "-1.5", 0.0f},
        {"ball just before the front edge", ball, 1, -0.75f, "-0.75", "-0.7", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectOnly(c.model);
        QVector3D move;
        move[c.axis] = c.cornerMm - Min()[c.axis];
        Drag(move);
        QLineEdit* edit = MoveEdit(c.axis);
        QSlider* slider = MoveSlider(c.axis);
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_EQ(slider->value(), c.cornerMm < 0 ? 0 : slider->maximum());
        EXPECT_TRUE(IsRed(c.model));
        if (c.model == torus && c.axis == 1) Shot("move-off-plate");

        // The shown position, applied by leaving the field or by Enter,
        // moves nothing and records nothing.
        const int steps = Undo()->count();
        FocusIn(edit);
        FocusOut(edit);
        Type(edit, c.shown);
        EXPECT_NEAR(Min()[c.axis], c.cornerMm, 0.001f);
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_EQ(Undo()->count(), steps);

        Type(edit, c.typed);
        EXPECT_NEAR(Min()[c.axis], c.typedMm, 0.011f);
        EXPECT_EQ(edit->text(), QString::number(c.typedMm, 'f', 2));
        EXPECT_FALSE(IsRed(c.model));
        EXPECT_EQ(Undo()->count(), steps + 1);
    }
}

// On a German desktop the fields take the decimal comma as typed, and the
// point for it, and show their numbers with the comma.
TEST_F(PositionPanels, NumberFieldsTakeTheDecimalCommaUnderAGermanLocale) {
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    Translation::Instance()->SetLanguage(1);
    AddSelectedBox();
    ShowPage();
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;
        int axis;
        float minMm;
    };
    const Case moves[] = {{"edit_movXval", "1,5", "1,50", 0, 1.5f},
                          {"edit_movXval", "12.5", "12,50", 0, 12.5f},
                          {"edit_movYval", "2,25", "2,25", 1, 2.25f}};
    for (const Case& c : moves) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        Type(Edit(c.field), c.typed);
        EXPECT_EQ(Edit(c.field)->text(), c.shown);
        EXPECT_NEAR(Min()[c.axis], c.minMm, 0.011f);
    }
    // Off the plate in the same form.
    Drag(QVector3D(0, -5.75f, 0));
    EXPECT_EQ(Edit("edit_movYval")->text(), "-3,50");
    Shot("move-off-plate");
    Type(Edit("edit_movYval"), "0,5");
    EXPECT_NEAR(Min().y(), 0.5f, 0.011f);
    Shot("move");
    Child<QPushButton>("btn_rotate")->click();
    Settle();
    Shot("rotate");
    Child<QPushButton>("btn_scale")->click();
    Settle();
    Type(Edit("text_ScaleXPCT"), "150,5");
    EXPECT_EQ(Edit("text_ScaleXPCT")->text(), "150,5");
    EXPECT_NEAR(Size().x(), 30.1f, 0.011f);
    Type(Edit("text_ScaleY"), "12.5");
    EXPECT_EQ(Edit("text_ScaleY")->text(), "12,50");
    EXPECT_NEAR(Size().y(), 12.5f, 0.011f);
    Shot("scale");
}

// Every caption and button text of the three panels fits its widget in each
// of the nine languages; the rotate panel is screenshot in each.
TEST_F(PositionPanels, TextsFitTheirWidgetsInEveryLanguage) {
    AddSelectedBox();
    ShowPage();
    const char* const frames[] = {"btn_move", "btn_rotate", "btn_scale"};
    for (int language = 0; language < 9; ++language) {
        Translation::Instance()->SetLanguage(language);
        Settle();
        SCOPED_TRACE(Translation::Instance()->GetLanguageCode().toStdString());
        for (const char* button : frames) {
            Child<QPushButton>(button)->click();
            Settle();
            for (QWidget* widget : page->findChildren<QWidget*>()) {
                if (!widget->isVisible()) continue;
                if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QPushButton*>(widget) &&
                    !qobject_cast<QCheckBox*>(widget))
                    continue;
                // A label's text against its inside; a button's or check
                // box's whole hint, which holds its borders and padding.
                const auto* label = qobject_cast<QLabel*>(widget);
                const int needed = label ? label->fontMetrics().horizontalAdvance(label->text())
                                         : widget->sizeHint().width();
                const int room = label ? label->contentsRect().width() : widget->width();
                EXPECT_LE(needed, room) << widget->objectName().toStdString() << " \""
                                        << (label ? label->text().toStdString() : "") << "\"";
            }
        }
        Child<QPushButton>("btn_rotate")->click();
        Settle();
        Shot("rotate-texts");
    }
}

TEST_F(PositionPanels, AHeldSpinArrowIsOneUndoStepAndPressesStayOnThePage) {
    AddSelectedBox();
    ShowPage();
    Child<QPushButton>("btn_rotate")->click();
    Settle();
    QSpinBox* spin = Child<QSpinBox>("spinBox_rotZ");
    const QPoint upArrow(spin->width() - 4, 3);
    const int start = Undo()->count();
    // The step reaches the panel while the button is still down: the press
    // and the release bracket it.
    QTest::mousePress(spin, Qt::LeftButton, {}, upArrow);
    Settle();
    QTest::mouseRelease(spin, Qt::LeftButton, {}, upArrow);
    Settle();
    EXPECT_EQ(Edit("edit_rotZ")->text(), "1");
    EXPECT_EQ(Undo()->count(), start + 1);
    EXPECT_EQ(LastStep(), "Rotate");
    // A press that turns nothing (on the field) records nothing.
    QTest::mouseClick(Edit("edit_rotY"), Qt::LeftButton);
    Settle();
    EXPECT_EQ(Undo()->count(), start + 1);

    // A press on an empty part of the page does not reach the main window.
    struct PressCounter : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonPress) ++presses;
            return false;
        }
    } counter;
    window->installEventFilter(&counter);
    QTest::mouseClick(Child<QFrame>("frame_rotate"), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(100, page->height() - 2));
    Settle();
    EXPECT_EQ(counter.presses, 0);
    window->removeEventFilter(&counter);
}
