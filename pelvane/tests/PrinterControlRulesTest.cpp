// The facade's and the search's fixed rules, as tables.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterParameterController.h"
#include "Controller/Printer/PrinterSearching.h"
#include "Setting/PrinterSetting.h"
#include "testing/TimeScale.h"

// Several raw values share one mapped status: 1, 6 and 10 become 1, for example. -1 passes through
// unchanged, while other values outside the known range, such as -2 and 99, end in 6 together with
// 13, 14 and 16.
TEST(PrinterControlRules, RawStatusMapping) {
    const struct {
        int raw;
        int mapped;
    } cases[] = {{-1, -1}, {0, 0},  {1, 1},  {6, 1},  {10, 1}, {2, 2}, {4, 2},
                 {5, 2},   {7, 2},  {8, 2},  {9, 2},  {11, 2}, {3, 3}, {12, 4},
                 {15, 5},  {13, 6}, {14, 6}, {16, 6}, {-2, 6}, {99, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(PrinterControlRefactoring::MapPrinterStatus(c.raw), c.mapped) << "raw " << c.raw;
}

// Of the types listed, only 2 and 5 have ports of their own, 6015 and 6014; the others share 6013.
TEST(PrinterControlRules, DiscoveryPortByPrinterType) {
    const struct {
        int type;
        int port;
    } cases[] = {{0, 6013}, {1, 6013}, {2, 6015},  {3, 6013}, {4, 6013},
                 {5, 6014}, {8, 6013}, {11, 6013}, {12, 6013}};
    for (const auto& c : cases)
        EXPECT_EQ(PrinterControlRefactoring::UdpPortForType(c.type), c.port) << "type " << c.type;
}

// The text is a literal 1 followed by the code in upper-case hex, padded to at least three digits:
// 0x1A gives "101A". Longer codes are not cut, and the 1 is put in front rather than added, so
// 0x1234 gives "11234" and not "2234". Negative codes give an empty text.
TEST(PrinterControlRules, ErrorCodeText) {
    const struct {
        int code;
        const char* text;
    } cases[] = {{0, "1000"},     {1, "1001"},       {0x1A, "101A"}, {0xABC, "1ABC"},
                 {0xFFF, "1FFF"}, {0x1234, "11234"}, {-1, ""},       {-0x30, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(PrinterControlRefactoring::ErrorCodeText(c.code), QString(c.text))
            << "code " << c.code;
}

TEST(PrinterControlRules, NicknameOnlyForTypesFourFiveSixAndEight) {
    for (int type = 0; type <= 12; ++type) {
        const bool takes = type == 4 || type == 5 || type == 6 || type == 8;
        EXPECT_EQ(PrinterControlRefactoring::TakesNickName(type), takes) << "type " << type;
    }
}

TEST(PrinterSearching, TypeGroups) {
    // Indexed by type, so it needs an entry for each value the loop visits, 0 to 12.
    const int groups[] = {0, 0, 1, 2, 0, 1, 1, 2, 1, 2, 2, 2, 2};
    for (int type = 0; type <= 12; ++type)
        EXPECT_EQ(PrinterSearching::GroupOf(type), groups[type]) << "type " << type;
}

// Any kind but USB and network lists the virtual printers 1 to 11; a group
// keeps its own, group 2 all of them.
TEST(PrinterSearching, VirtualPrintersByGroup) {
    PrinterSearching search(nullptr);
    // The expected lists also fix the order. Group 2 acts as no filter here: it includes types 1
    // and 2, which GroupOf() puts into groups 0 and 1. Group 3 matches nothing.
    const struct {
        int group;
        QList<int> types;
    } cases[] = {{0, {1, 4}}, {1, {2, 5, 6, 8}}, {2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, {3, {}}};
    for (const auto& c : cases) {
        QList<int> types;
        for (const SearchingResult& r : search.Search(3, c.group)) {
            types.append(r.type);
            EXPECT_EQ(r.connection, CONNECTOR_VIRTUAL);
            EXPECT_TRUE(r.serialNumber.isEmpty());
        }
        EXPECT_EQ(types, c.types) << "group " << c.group;
    }
    // Group 2 filters nothing out, so the empty lists here come from the kind of search and not
    // from the group.
    EXPECT_TRUE(search.Search(0, 2).isEmpty()) << "no library, no USB printers";
    EXPECT_TRUE(search.Search(1, 2).isEmpty()) << "no library, no network printers";
}

// Without a library the facade is a disconnected one: no call, no crash.
TEST(PrinterControl, WithoutTheLibraryEverythingFailsAsDisconnected) {
    // The cast gives the null a pointer type, which selects the constructor that takes a
    // JovConnectWrapper.
    PrinterControlRefactoring control(static_cast<JovConnectWrapper*>(nullptr));
    EXPECT_EQ(control.GetConnectWrapper(), nullptr);
    EXPECT_EQ(control.GetActionSync(), nullptr);
    EXPECT_EQ(control.GetPrinterType(), PRINTER_NONE);
    EXPECT_EQ(control.GetPrinter().connection, CONNECTOR_VIRTUAL);
    EXPECT_EQ(control.GetTankType(), TANK_UNKNOWN);
    EXPECT_EQ(control.GetResinInfo().resinId, -1);
    // A spy records only what is emitted after its creation, so these must exist before the first
    // ConnectToPrinter().
    QSignalSpy errors(&control, &PrinterControlRefactoring::signalErrorOccurred);
    QSignalSpy connection(&control, &PrinterControlRefactoring::signalConnectionChanged);
    QSignalSpy changed(&control, &PrinterControlRefactoring::signalPrinterChanged);

    SearchingResult network;
    network.serialNumber = "SN1";
    network.type = PRINTER_ARVO120;
    network.connection = CONNECTOR_NETWORK;
    network.address = "127.0.0.1:1";
    QSignalSpy finished(&control, &PrinterControlRefactoring::signalConnectFinished);
    control.ConnectToPrinter(network, true);
    // The answer comes later, by the event loop.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(jov::testing::ScaledMs(2000)));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(control.IsConnected());
    EXPECT_FALSE(control.IsStatusTimerRunning());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toInt(), PrinterControlRefactoring::kErrorConnectFailed);
    ASSERT_EQ(connection.count(), 1);
    EXPECT_FALSE(connection.at(0).at(0).toBool());
    EXPECT_EQ(changed.count(), 0) << "a failed connection makes no printer current";
    EXPECT_EQ(control.GetPrinterStatus(), -1);
    EXPECT_FALSE(control.CheckConnection());
    EXPECT_FALSE(control.IsOpenModeSupported());

    // A virtual printer only becomes current; every disconnection says so.
    SearchingResult virtualPrinter;
    // The connection field is left at its default, which has to count as virtual for the checks
    // below.
    virtualPrinter.type = PRINTER_ARVO120;
    control.ConnectToPrinter(virtualPrinter, true);
    EXPECT_EQ(changed.count(), 1);
    // Counts run on from the failed attempt: one signal from that, one from this call. Nothing is
    // waited for, so a virtual printer has to become current before ConnectToPrinter() returns.
    EXPECT_EQ(connection.count(), 2);
    EXPECT_FALSE(control.IsStatusTimerRunning());
    control.ConnectToPrinter(virtualPrinter, true);
    EXPECT_EQ(changed.count(), 1) << "the current printer again changes nothing";
}

// Storing the print settings works without a library: the layer height is taken out of them and
// announced once.
TEST(PrinterControl, PrintSettingsCarryTheLayerHeight) {
    PrinterControlRefactoring control(static_cast<JovConnectWrapper*>(nullptr));
    QSignalSpy heights(&control, &PrinterControlRefactoring::signalLayerHeightChanged);
    ResinData data;
    data.layerHeight = 0.05;
    data.profilePath = "p.ini";
    control.SetResinData(data);
    EXPECT_DOUBLE_EQ(control.GetLayerHeight(), 0.05);
    EXPECT_EQ(control.GetResinData().profilePath, "p.ini");
    ASSERT_EQ(heights.count(), 1);
    EXPECT_DOUBLE_EQ(heights.at(0).at(0).toDouble(), 0.05);
}

// The return values differ by method, false, 0 or nonzero, but the callback gets the same code
// from each. The first call runs before a callback is set and adds nothing, so four codes are
// expected for the four later calls.
TEST(PrinterParameterController, AFailedCallReachesTheCallbackOnceWithTheOffset) {
    PrinterParameterController controller(nullptr);
    EXPECT_FALSE(controller.GetZCompensation()) << "no callback yet";
    std::vector<int> codes;
    controller.SetErrorCallback([&](int code) { codes.push_back(code); });
    EXPECT_FALSE(controller.GetZCompensation());
    EXPECT_EQ(controller.GetLaserPower(), 0);
    EXPECT_NE(controller.SetLaserPower(80), 0);
    EXPECT_NE(controller.SetZCompensation(true), 0);
    EXPECT_EQ(codes, (std::vector<int>{0x2FFE, 0x2FFE, 0x2FFE, 0x2FFE}));
}

TEST(PrinterControl, ChoosingAPrinterReadsThePrintScaleOfItsType) {
    PrinterSetting& setting = PrinterSetting::Instance();
    setting.SetPrinterType(PRINTER_ARVO120);
    setting.SetScale(1.02, 0.99);
    setting.SaveSetting();
    // Overwrites the values held by the shared setting object after they were saved. The 1.02 and
    // 0.99 expected below can then only come from the stored ones, read when the printer is
    // chosen.
    setting.SetPrinterType(PRINTER_NONE);
    setting.SetScale(0, 0);

    PrinterControlRefactoring control(static_cast<JovConnectWrapper*>(nullptr));
    SearchingResult printer;
    printer.type = PRINTER_ARVO120;
    printer.connection = CONNECTOR_VIRTUAL;
    control.ConnectToPrinter(printer, false);
    EXPECT_EQ(setting.GetPrinterType(), PRINTER_ARVO120);
    EXPECT_NEAR(setting.GetScale().width(), 1.02, 1e-9);
    EXPECT_NEAR(setting.GetScale().height(), 0.99, 1e-9);

    printer.type = PRINTER_ZERIN_1_0A;  // no stored scale yet: 1
    control.ConnectToPrinter(printer, false);
    // Without this fallback the scale of the printer chosen before, 1.02 by 0.99, would carry over
    // to a type that has none stored.
    EXPECT_EQ(setting.GetScale(), QSizeF(1, 1));
    // PrinterSetting is a singleton that outlives the test, so the scale is left at 1 for whatever
    // runs next in this process.
    setting.SetScale(1.0, 1.0);
}
