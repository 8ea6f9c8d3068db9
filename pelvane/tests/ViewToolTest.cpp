// The view tool in the real main window: docking, the side-bar toggle, the
// camera and zoom buttons and the layer slider with its riding edit.
#include <QFocusEvent>
#include <QFrame>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Scene/SceneManager.h"
#include "MainWindowFixture.h"
#include "View/ToolBar/ViewTool.h"

using pelvane_test::Settle;

namespace {

// The pointers are borrowed from the window's widget tree, so they are valid only while the base
// fixture's window lives. SetUp looks them up by object name once the base has built the window,
// and a failed lookup of the slider or the edit stops the test before its body runs.
class ViewToolInWindow : public pelvane_test::MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        tool = window->GetViewTool();
        slider = tool->findChild<QSlider*>("slider_slicer");
        edit = tool->findChild<QLineEdit*>("text_tbSlicer");
        ASSERT_TRUE(slider && edit);
    }
    // findChild gives null when the name or the type does not match, and the tests use the result
    // unchecked, so an object name changed in the tool must be changed here too.
    template <typename T = QPushButton>
    T* Child(const char* name) const {
        return tool->findChild<T*>(name);
    }
    /// Clip height of the slice preview on the scene's first model.
    double Clip() const {
        // Reads the first visible model, so the scene must hold one: tests add a box before they
        // call this.
        return view->GetScene()->GetVisibleObjects().first()->GetModelImplementor()->ClipHeight();
    }
    // The clip lies in the middle of a layer, and layers count from 1: with a layer height of 0.2,
    // layer 180 gives 179 * 0.2 + 0.1 = 35.9. Layer 0 would give a negative height, so tests
    // compare that case with 0.0 instead.
    double LayerClip(int layer) const {
        const double h = view->GetPrinterControl()->GetLayerHeight();
        return (layer - 1) * h + h / 2;
    }
    void TypeLayer(const QString& text) {
        edit->setFocus();
        // Selecting the old text lets the typed digits replace it; otherwise they would be added
        // to the layer already shown.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    ViewTool* tool = nullptr;
    QSlider* slider = nullptr;
    QLineEdit* edit = nullptr;
};

TEST_F(ViewToolInWindow, StartsFoldedWithTheSideBarShownAndDocked) {
    EXPECT_EQ(tool->objectName(), "viewTool");
    EXPECT_TRUE(Child<QFrame>("frame_ViewSelect")->isHidden());
    EXPECT_FALSE(Child("btn_viewMain")->isChecked());
    EXPECT_FALSE(Child("btn_Sidebar")->isChecked());
    EXPECT_TRUE(Child<QFrame>("frame_Spacer")->isHidden());
    EXPECT_FALSE(window->findChild<QWidget*>("sideBar")->isHidden());
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 0);
    EXPECT_EQ(slider->value(), 0);
    // Before a range is set there is nothing to validate against.
    EXPECT_EQ(edit->validator(), nullptr);
    EXPECT_EQ(tool->width(), 240);
    // The height follows the window from 768 px up, less 210 px, and is fixed at 544 px below
    // that.
    EXPECT_EQ(tool->geometry(), QRect(window->width() - window->GetSideBarWidth() - 240, 40, 240,
                                      window->height() >= 768 ? window->height() - 210 : 544));
    pelvane_test::SaveScreenshot(tool, "ViewTool_start");
}

TEST_F(ViewToolInWindow, DocksAgainstTheSideBarAndItsToggle) {
    window->resize(1920, 1080);
    Settle();
    const int sideBar = window->GetSideBarWidth();
    ASSERT_GT(sideBar, 0);
    // 870 is the window height of 1080 less 210.
    EXPECT_EQ(tool->geometry(), QRect(1920 - sideBar - 240, 40, 240, 870));

    QSignalSpy sideBarShown(window.get(), &main_jov::signalSideBarVisibleChanged);
    QTest::mouseClick(Child("btn_Sidebar"), Qt::LeftButton);
    EXPECT_TRUE(window->findChild<QWidget*>("sideBar")->isHidden());
    EXPECT_FALSE(Child<QFrame>("frame_Spacer")->isHidden());
    // With the side bar gone the tool moves to the window's right edge, at x = 1680, and keeps its
    // size.
    EXPECT_EQ(tool->geometry(), QRect(1920 - 240, 40, 240, 870));
    pelvane_test::SaveScreenshot(tool, "ViewTool_side_bar_hidden");
    QTest::mouseClick(Child("btn_Sidebar"), Qt::LeftButton);
    EXPECT_FALSE(window->findChild<QWidget*>("sideBar")->isHidden());
    EXPECT_TRUE(Child<QFrame>("frame_Spacer")->isHidden());
    EXPECT_EQ(tool->x(), 1920 - sideBar - 240);
    ASSERT_EQ(sideBarShown.count(), 2);
    EXPECT_FALSE(sideBarShown.at(0).at(0).toBool());
    EXPECT_TRUE(sideBarShown.at(1).at(0).toBool());

    // 700 is below the 768 px limit, so the height is the fixed 544 and not 700 - 210 = 490.
    window->resize(1400, 700);
    Settle();
    EXPECT_EQ(tool->geometry().height(), 544);
}

TEST_F(ViewToolInWindow, CameraAndZoomButtonsDriveTheView) {
    QTest::mouseClick(Child("btn_viewMain"), Qt::LeftButton);
    EXPECT_FALSE(Child<QFrame>("frame_ViewSelect")->isHidden());
    pelvane_test::SaveScreenshot(tool, "ViewTool_views_folded_out");
    struct Case {
        const char* button;
        int cameraView;
    };
    for (const Case& c :
         {Case{"btn_viewTop", 5}, Case{"btn_viewBottom", 6}, Case{"btn_viewFront", 1},
          Case{"btn_viewBack", 2}, Case{"btn_viewLeft", 3}, Case{"btn_viewRight", 4},
          Case{"btn_reset", 0}}) {
        // Starts each case from a different view, so a button that does nothing cannot pass: front
        // (1) starts from 2, the others from 1.
        view->SetCameraView(c.cameraView == 1 ? 2 : 1);
        QTest::mouseClick(Child(c.button), Qt::LeftButton);
        EXPECT_EQ(view->GetCameraView(), c.cameraView) << c.button;
    }
    // The scene reports the factor of the last zoom step: 10 % in, 10 % out.
    QTest::mouseClick(Child("btn_zoomIn"), Qt::LeftButton);
    EXPECT_NEAR(view->GetZoomFactor(), 0.9, 1e-9);
    QTest::mouseClick(Child("btn_zoomOut"), Qt::LeftButton);
    // If the steps were multiplied this would read 0.9 * 1.1 = 0.99.
    EXPECT_NEAR(view->GetZoomFactor(), 1.1, 1e-9);
    view->AddModel(Box(5), true);
    QTest::mouseClick(Child("btn_focus"), Qt::LeftButton);

    QTest::mouseClick(Child("btn_viewMain"), Qt::LeftButton);
    EXPECT_TRUE(Child<QFrame>("frame_ViewSelect")->isHidden());
}

TEST_F(ViewToolInWindow, LayerRangeClampsAndHidesTheEdit) {
    view->AddModel(Box(30), false);
    tool->SetLayerControlsVisible(true);
    tool->SetLayerRange(0, 250);
    EXPECT_EQ(slider->maximum(), 250);
    // Three characters, as many as the digits of 250.
    EXPECT_EQ(edit->maxLength(), 3);
    const auto* validator = qobject_cast<const QIntValidator*>(edit->validator());
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator->bottom(), 0);
    EXPECT_EQ(validator->top(), 250);
    EXPECT_TRUE(edit->isHidden());
    EXPECT_EQ(Clip(), 0.0);

    tool->SetLayer(180);
    EXPECT_FALSE(edit->isHidden());
    EXPECT_EQ(edit->text(), "180");
    EXPECT_DOUBLE_EQ(Clip(), LayerClip(180));
    pelvane_test::SaveScreenshot(tool, "ViewTool_layer_180");
    // The edit rides beside the handle: the slider spans the edit's frame
    // but for the two 5 px gaps.
    EXPECT_EQ(slider->y(), 5);
    EXPECT_EQ(slider->height(), edit->parentWidget()->height() - 10);

    // The new maximum is below the current layer, so the slider drops from 180 to 120 and the clip
    // follows. Setting a range also hides the edit, even though the layer is above zero.
    tool->SetLayerRange(0, 120);
    EXPECT_EQ(slider->value(), 120);
    EXPECT_TRUE(edit->isHidden());
    EXPECT_DOUBLE_EQ(Clip(), LayerClip(120));

    tool->SetLayer(0);
    EXPECT_TRUE(edit->isHidden());
    EXPECT_EQ(Clip(), 0.0);
    // A layer above the range before any range is clamped to it.
    tool->SetLayer(500);
    EXPECT_EQ(slider->value(), 120);
}

TEST_F(ViewToolInWindow, TypedLayerMovesTheSliderOnEnterOnly) {
    view->AddModel(Box(30), false);
    tool->SetLayerControlsVisible(true);
    tool->SetLayerRange(0, 250);
    tool->SetLayer(5);

    TypeLayer("42");
    EXPECT_EQ(slider->value(), 42);
    EXPECT_FALSE(edit->isHidden());
    // The edit's travel is the slider's height less 20 px, counted upside down since the lowest
    // layer is at the bottom. With a slider 520 px high the travel is 500, and layer 42 of 250
    // puts the edit at 500 - 84 = 416.
    EXPECT_EQ(edit->y(), QStyle::sliderPositionFromValue(0, 250, 42, slider->height() - 20, true));
    EXPECT_DOUBLE_EQ(Clip(), LayerClip(42));

    // Typed without Enter and left: the slider's layer comes back.
    edit->selectAll();
    QTest::keyClicks(edit, "77");
    // Sending the event directly makes the edit see a loss of focus without depending on which
    // window the desktop has active.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(edit->text(), "42");
    EXPECT_EQ(slider->value(), 42);

    // Empty and out-of-range input keep the slider's layer.
    edit->clear();
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(slider->value(), 42);
    EXPECT_EQ(edit->text(), "42");
    // setText is not held back by the validator, so this puts in a number above 250 that typing
    // could not leave there as valid input.
    edit->setText("300");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(slider->value(), 42);
    EXPECT_DOUBLE_EQ(Clip(), LayerClip(42));

    // The validator takes no more digits than the maximum has.
    edit->selectAll();
    QTest::keyClicks(edit, "1234");
    EXPECT_EQ(edit->text(), "123");
}

TEST_F(ViewToolInWindow, LayerControlsShowTheEditOnlyAboveZero) {
    tool->SetLayerRange(0, 10);
    // The layer is still 0 here, so showing the controls brings up the slider alone.
    tool->SetLayerControlsVisible(true);
    EXPECT_FALSE(slider->isHidden());
    EXPECT_TRUE(edit->isHidden());
    tool->SetLayer(3);
    tool->SetLayerControlsVisible(false);
    EXPECT_TRUE(slider->isHidden());
    EXPECT_TRUE(edit->isHidden());
    // Hiding the controls kept layer 3, so the edit comes back without another SetLayer.
    tool->SetLayerControlsVisible(true);
    EXPECT_FALSE(edit->isHidden());
    // A resize re-places the edit and hides it until the slider moves.
    tool->resize(240, tool->height() + 10);
    EXPECT_TRUE(edit->isHidden());
}

}  // namespace
