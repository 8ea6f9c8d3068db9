// The busy window's overlay over its main window.
#include "View/um_busywindow.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"

TEST(BusyWindow, OverlayCoversTheWholeWindowThroughEveryResize) {
    QWidget main;
    main.resize(400, 300);
    auto* busy = new um_busywindow(&main);
    QWidget* overlay = busy->Overlay();
    EXPECT_EQ(overlay->parentWidget(), &main);
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 400, 300));
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_FALSE(busy->IsBusy());
    main.show();
    EXPECT_FALSE(busy->isVisible()) << "the object itself is never shown";

    // Resized while hidden: the next Show covers the new size.
    main.resize(500, 320);
    busy->Resize();
    busy->Show();
    EXPECT_TRUE(busy->IsBusy());
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 500, 320));
    // Resized while shown: still all of it.
    main.resize(640, 480);
    busy->Resize();
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 640, 480));
    // Above a child created before it was shown.
    auto* child = new QWidget(&main);
    child->show();
    busy->Show();
    EXPECT_EQ(main.children().indexOf(overlay) > main.children().indexOf(child), true);
    pelvane_test::SaveScreenshot(&main, "um_busywindow-shown");
}

TEST(BusyWindow, EveryCallAnnouncesItselfAndOneHideUndoesManyShows) {
    QWidget main;
    um_busywindow busy(&main);
    QSignalSpy spy(&busy, &um_busywindow::signalDisableWidgets);
    busy.Hide();  // idle: still announced, so the window re-enables its tools
    busy.Show();
    busy.Show();
    busy.Hide();
    ASSERT_EQ(spy.count(), 4);
    const bool expected[] = {false, true, true, false};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(spy.at(i).at(0).toBool(), expected[i]) << i;
    EXPECT_FALSE(busy.IsBusy());
    EXPECT_TRUE(busy.Overlay()->isHidden());
}
