// The main menu opens the printer settings popup; its light-strength button
// hides it for the tuning dialog, and the popup comes back when the tuning
// dialog closes.
#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "View/PrinterSetting/menu_Light_Strength_Tuning.h"
#include "View/PrinterSetting/menu_PrinterSettings.h"
#include "View/menu_jov.h"
#include "WindowTestSupport.h"

namespace {

using pelvane_test::FindTopLevel;
using pelvane_test::MainWindowFixture;
using pelvane_test::SaveScreenshot;
using pelvane_test::Settle;

class PrinterSettingsMenuFlow : public MainWindowFixture {
  protected:
    template <typename T>
    T* Shown() const {
        for (T* widget : window->findChildren<T*>())
            if (widget->isVisible()) return widget;
        return nullptr;
    }
};

TEST_F(PrinterSettingsMenuFlow, TuningHidesThePopupAndCancelBringsItBack) {
    window->findChild<QAction*>("actionPrinter_Settings")->trigger();
    Settle();
    QPointer<menu_PrinterSettings> settings = Shown<menu_PrinterSettings>();
    ASSERT_TRUE(settings);
    SaveScreenshot(window.get(), "PrinterSettingsMenuFlow_Opened");

    // Without a printer the button is disabled; its slot is what a click runs.
    EXPECT_FALSE(settings->findChild<QPushButton*>("btn_Light_Strength_tuning")->isEnabled());
    settings->on_btn_Light_Strength_tuning_clicked();
    Settle();
    EXPECT_FALSE(settings->isVisible());
    QPointer<menu_Light_Strength_Tuning> tuning = Shown<menu_Light_Strength_Tuning>();
    ASSERT_TRUE(tuning);
    EXPECT_FALSE(tuning->findChild<QSlider*>("slider_LSTscaling")->isEnabled());
    SaveScreenshot(window.get(), "PrinterSettingsMenuFlow_Tuning");

    tuning->findChild<QPushButton*>("btn_LST_Cancel")->click();
    Settle();
    EXPECT_FALSE(tuning);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());

    settings->findChild<QPushButton*>("btn_PrinterSettings_exit")->click();
    Settle();
    EXPECT_FALSE(settings);
}

}  // namespace
