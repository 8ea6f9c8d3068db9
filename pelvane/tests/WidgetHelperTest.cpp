/*
 * Checks that the screen lookup gives null without a native window and finds a child's screen
 * through its shown parent, and that the main window pointer is one shared slot.
 */
#include "Common/WidgetHelper.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>

#include <gtest/gtest.h>

TEST(WidgetHelper, ScreenComesFromTheFirstNativeWindowUpTheParents) {
    QLabel orphan;
    EXPECT_EQ(ScreenOfWidget(&orphan), nullptr);
    EXPECT_EQ(ScreenOfWidget(nullptr), nullptr);
    QWidget top;
    auto* child = new QLabel(&top);
    top.show();
    EXPECT_EQ(ScreenOfWidget(child), QGuiApplication::primaryScreen());
}

TEST(WidgetHelper, OneMainWindowPointer) {
    EXPECT_EQ(MainWindowPointer(), MainWindowPointer());
    QMainWindow window;
    // Kept and put back, as the slot would otherwise point to a destroyed local window.
    QMainWindow* before = *MainWindowPointer();
    *MainWindowPointer() = &window;
    EXPECT_EQ(*MainWindowPointer(), &window);
    *MainWindowPointer() = before;
}
