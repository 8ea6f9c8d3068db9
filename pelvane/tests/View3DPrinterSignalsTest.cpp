// The 3D view relays the printer control's print-settings, firmware and
// progress signals to the main window.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/View3DControl.h"

// The spies listen to the view while the signals are raised on its printer control, so a count
// rises through the connection between the two objects and not through a call on the view.
TEST(View3DPrinterSignals, ThePrinterControlsSignalsReachTheViewsOwn) {
    View3DControl view;
    PrinterControlRefactoring* control = view.GetPrinterControl();
    ASSERT_NE(control, nullptr);
    QSignalSpy height(&view, &View3DControl::signalResinLayerHeightChanged);
    QSignalSpy download(&view, &View3DControl::signalDownloadFileStarting);
    QSignalSpy sending(&view, &View3DControl::signalSendingFWFileStarting);
    QSignalSpy upgrade(&view, &View3DControl::signalUpgradePrinterStarting);
    QSignalSpy finished(&view, &View3DControl::signalUpdateFWFinished);
    QSignalSpy progress(&view, &View3DControl::signalProgressPercentage);

    // The layer height is the one signal not emitted by hand: storing resin data has to raise it,
    // with 0.025 as its argument.
    ResinData data;
    data.layerHeight = 0.025;
    control->SetResinData(data);
    emit control->signalDownloadFileStarting();
    emit control->signalSendingFileStarting();
    emit control->signalUpgradePrinterStarting();
    emit control->signalProgressChanged(42);
    emit control->signalUpdateFinished(true);

    // Counts are asserted where an argument is read next, because at(0) on an empty spy would be
    // out of range.
    ASSERT_EQ(height.count(), 1);
    EXPECT_DOUBLE_EQ(height.at(0).at(0).toDouble(), 0.025);
    EXPECT_EQ(download.count(), 1);
    EXPECT_EQ(sending.count(), 1);
    EXPECT_EQ(upgrade.count(), 1);
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress.at(0).at(0).toInt(), 42);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());

    // A virtual printer of another type resets the platform to its size.
    QSignalSpy empty(&view, &View3DControl::signalPlatformEmpty);
    // The platform spy starts just before the connection, so a signal sent while the view was
    // being built cannot count.
    SearchingResult printer;
    printer.type = PRINTER_ARVO150;
    control->ConnectToPrinter(printer, true);
    EXPECT_EQ(empty.count(), 1);
    EXPECT_EQ(control->GetPrinterType(), PRINTER_ARVO150);
}
