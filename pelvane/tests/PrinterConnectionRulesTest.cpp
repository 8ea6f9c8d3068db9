// The printer connection dialog's rules without a window: the merge of the
// USB and network results into rows, the button of the connection in use,
// the resin bar's steps, the row card's geometry and button hits, and the
// codes the Wi-Fi setup reports.
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "View/ErrorMessages.h"
#include "View/PrinterSetting/PrinterConnectionForm.h"
#include "View/PrinterSetting/PrinterConnectionPresenter.h"
#include "View/PrinterSetting/PrinterItemDelegate.h"
#include "View/PrinterSetting/PrinterWifiSetupPresenter.h"
#include "WindowTestSupport.h"

namespace {

// The serial doubles as the address, so a case needs one identifying string. The merge cases pass
// connection 0 for USB results and 1 for network ones; name becomes the nickname of the merged
// row.
SearchingResult Found(const char* serial, PrinterType type, int connection, const char* name = "") {
    SearchingResult r;
    r.serialNumber = serial;
    r.type = type;
    r.connection = connection;
    r.address = serial;
    r.name = name;
    return r;
}

// What a case expects of one merged row. The model name is left out because it follows from the
// type; it is compared once after the table.
struct Row {
    const char* serial;
    bool wifi;
    bool usb;
    const char* nick;
};

struct MergeCase {
    const char* what;
    QList<SearchingResult> usb;
    QList<SearchingResult> network;
    std::vector<Row> rows;
};

// GoogleTest builds a fresh fixture for each TEST_F, so env_ is constructed before the test body
// and destroyed after it. The plain TEST cases in this file call only static or free functions and
// do without it.
class PrinterConnectionRules : public ::testing::Test {
  protected:
    pelvane_test::ScratchEnvironment env_;
};

// Results are joined by serial number, and row order counts. In the last case U1 is found both
// ways: it keeps its second place among the USB rows and gains the Wi-Fi flag, while N2 and N1 are
// appended in network order, giving U2, U1, N2, N1.
TEST_F(PrinterConnectionRules, MergesUsbAndNetworkResultsIntoOneRowPerPrinter) {
    const PrinterType uf = PRINTER_ZERIN_ULTRAFINE;
    const PrinterType a = PRINTER_ZERIN_1_0A;
    const std::vector<MergeCase> cases = {
        {"nothing", {}, {}, {}},
        {"usb only", {Found("U1", uf, 0, "Bench")}, {}, {{"U1", false, true, "Bench"}}},
        {"network only", {}, {Found("N1", a, 1, "Lab")}, {{"N1", true, false, "Lab"}}},
        {"both ways: one row, the USB names",
         {Found("S1", uf, 0, "usb name")},
         {Found("S1", uf, 1, "net name")},
         {{"S1", true, true, "usb name"}}},
        {"two network results of one printer",
         {},
         {Found("N1", a, 1), Found("N1", a, 1)},
         {{"N1", true, false, ""}}},
        {"two USB results of one printer",
         {Found("U1", uf, 0), Found("U1", uf, 0)},
         {},
         {{"U1", false, true, ""}}},
        {"USB rows first, then the network-only printers in their order",
         {Found("U2", uf, 0), Found("U1", uf, 0)},
         {Found("N2", a, 1), Found("U1", uf, 1), Found("N1", a, 1)},
         {{"U2", false, true, ""},
          {"U1", true, true, ""},
          {"N2", true, false, ""},
          {"N1", true, false, ""}}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<PrinterItemData> rows =
            PrinterConnectionPresenter::MergeSearchResults(c.usb, c.network);
        // Has to end the test on a mismatch: the loop below indexes c.rows up to rows.size() and
        // would read past its end if the merge returned too many rows.
        ASSERT_EQ(rows.size(), static_cast<int>(c.rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].serialNumber, c.rows[i].serial);
            EXPECT_EQ(rows[i].wifiEnabled, c.rows[i].wifi);
            EXPECT_EQ(rows[i].usbEnabled, c.rows[i].usb);
            EXPECT_EQ(rows[i].nickName, c.rows[i].nick);
        }
    }
    // The model name is the display name of the result's type.
    const auto rows = PrinterConnectionPresenter::MergeSearchResults({Found("U1", uf, 0)}, {});
    EXPECT_EQ(rows[0].modelName, JovConfigWrapper::Instance().toPrinterName(uf));
    // The display name must convert back to the same type, so that a row's model name is enough to
    // recover it.
    EXPECT_EQ(JovConfigWrapper::Instance().toPrinterType(rows[0].modelName), uf);
}

TEST_F(PrinterConnectionRules, DisablesOnlyTheConnectionInUseOfTheFirstMatchingRow) {
    struct Case {
        int connection;
        bool wifi;
        bool usb;
    };
    // A USB connection clears only the USB flag, a network one only the Wi-Fi flag, and a virtual
    // one neither.
    for (const Case& c : {Case{CONNECTOR_USB, true, false}, Case{CONNECTOR_NETWORK, false, true},
                          Case{CONNECTOR_VIRTUAL, true, true}}) {
        // Built anew for each case because the call edits the list in place. All flags start true,
        // so a false one can only come from the call.
        QList<PrinterItemData> rows = {
            {"m", "", "A", true, true}, {"m", "", "S", true, true}, {"m", "", "S", true, true}};
        PrinterConnectionPresenter::DisableCurrentConnection(
            rows, Found("S", PRINTER_ZERIN_ULTRAFINE, c.connection));
        EXPECT_EQ(rows[1].wifiEnabled, c.wifi) << c.connection;
        EXPECT_EQ(rows[1].usbEnabled, c.usb) << c.connection;
        EXPECT_TRUE(rows[0].wifiEnabled && rows[0].usbEnabled) << "another printer";
        EXPECT_TRUE(rows[2].wifiEnabled && rows[2].usbEnabled) << "later rows are not looked at";
    }
}

// The levels sit on both sides of each boundary: 10/11, 30/31, 50/51 and 70/71. An upper bound
// belongs to the lower step, so 30 still gives 23 and 31 gives 46. Levels below 0 or above 100
// fall into the first or last step.
TEST(PrinterConnectionFormRules, ResinLevelShowsOneOfFiveSteps) {
    struct Case {
        int level;
        int value;
        const char* colour;
    };
    for (const Case& c : {Case{-5, 12, "#ff0808"}, Case{10, 12, "#ff0808"}, Case{11, 23, "#ff9708"},
                          Case{30, 23, "#ff9708"}, Case{31, 46, "#ff9708"}, Case{50, 46, "#ff9708"},
                          Case{51, 69, "#0d65a9"}, Case{70, 69, "#0d65a9"},
                          Case{71, 100, "#0d65a9"}, Case{350, 100, "#0d65a9"}}) {
        const auto step = PrinterConnectionForm::ResinStepOf(c.level);
        EXPECT_EQ(step.value, c.value) << c.level;
        EXPECT_STREQ(step.colour, c.colour) << c.level;
    }
}

TEST_F(PrinterConnectionRules, RowButtonsClickOnReleaseOverTheirHitArea) {
    QStandardItemModel model;
    auto* item = new QStandardItem();
    item->setData(QVariant::fromValue(PrinterItemData{"m", "", "S", true, false}),
                  kPrinterItemRole);
    model.appendRow(item);
    model.appendRow(new QStandardItem("no record"));
    PrinterItemDelegate delegate;
    QSignalSpy wifi(&delegate, &PrinterItemDelegate::signalWifi_Clicked);
    QSignalSpy usb(&delegate, &PrinterItemDelegate::signalUsb_Clicked);
    QStyleOptionViewItem option;
    // A row that does not start at 0 exposes geometry that ignores the offset of option.rect.
    const int top = 73;
    option.rect = QRect(0, top, 350, 73);
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)), QSize(350, 73));

    struct Case {
        const char* what;
        QEvent::Type type;
        QPoint at;
        int wifiClicks;
        int usbClicks;
    };
    // The Wi-Fi button is drawn from T + 20 to T + 43, but its hit area lies lower: T + 21 is
    // inside the drawing and misses, T + 44 is just below it and hits. The x values 260 and 300
    // fall in the Wi-Fi and USB columns, which start at 254 and 294 and are 24 wide.
    const std::vector<Case> cases = {
        {"release at T + 21: drawn there, but no hit",
         QEvent::MouseButtonRelease,
         {260, top + 21},
         0,
         0},
        {"release at T + 44: a hit", QEvent::MouseButtonRelease, {260, top + 44}, 1, 0},
        {"press over the active button", QEvent::MouseButtonPress, {260, top + 30}, 0, 0},
        {"release over the disabled USB button", QEvent::MouseButtonRelease, {300, top + 30}, 0, 0},
    };
    for (const Case& c : cases) {
        // The spies accumulate over their lifetime; without clearing, the click of the second case
        // would be counted again in the later ones.
        wifi.clear();
        usb.clear();
        QMouseEvent event(c.type, c.at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        delegate.editorEvent(&event, &model, option, model.index(0, 0));
        EXPECT_EQ(wifi.count(), c.wifiClicks) << c.what;
        EXPECT_EQ(usb.count(), c.usbClicks) << c.what;
        if (wifi.count()) {
            EXPECT_EQ(wifi.at(0).at(0).toInt(), 0);
        }
    }
    // A row without a record reads as empty, inactive.
    EXPECT_EQ(PrinterItemDelegate::ItemData(model.index(1, 0)), PrinterItemData());
    EXPECT_EQ(PrinterItemDelegate::WifiDrawRect(option.rect), QRect(254, top + 20, 24, 24));
    EXPECT_EQ(PrinterItemDelegate::UsbHitRect(option.rect), QRect(294, top + 22, 24, 24));
    EXPECT_EQ(PrinterItemDelegate::LineRect(option.rect, 3), QRect(61, top + 45, 190, 17));
}

TEST_F(PrinterConnectionRules, ARowWithoutNicknameShowsTheSerialInTheSecondLine) {
    // Whether any pixel of rect differs from the white background.
    auto inked = [](const QImage& image, const QRect& rect) {
        // QRect::bottom() and right() are the last pixels inside the rectangle, hence <= in both
        // loops.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
        return false;
    };
    PrinterItemDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 350, 73);
    for (const char* nick : {"", "Bench"}) {
        QStandardItemModel model;
        auto* item = new QStandardItem();
        item->setData(QVariant::fromValue(PrinterItemData{"m", nick, "SN1", true, true}),
                      kPrinterItemRole);
        model.appendRow(item);
        // The image has the size of the row, so each line rectangle lies within it. RGB32 pixels
        // read back as opaque, which lets them compare equal to qRgb().
        QImage image(350, 73, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0, 0));
        painter.end();
        EXPECT_TRUE(inked(image, PrinterItemDelegate::LineRect(option.rect, 2))) << nick;
        // *nick is the first character, zero only for the empty string: the third line must stay
        // blank for "" and be inked for "Bench". Ink is all that is tested, not which text was
        // drawn.
        EXPECT_EQ(inked(image, PrinterItemDelegate::LineRect(option.rect, 3)), *nick != 0) << nick;
        EXPECT_TRUE(inked(image, PrinterItemDelegate::UsbDrawRect(option.rect)));
    }
}

TEST_F(PrinterConnectionRules, TheShopLinkIsAnHttpsAddressOfTheSettings) {
    JovConfigWrapper& config = JovConfigWrapper::Instance();
    // Has to come before the writes below, which replace the default.
    EXPECT_TRUE(PrinterConnectionForm::ResinShopUrl().isEmpty()) << "none by default";
    for (const char* refused : {"http://shop.example/resin", "file:///etc/passwd", "javascript:x",
                                "https://", "not an address"}) {
        config.setSettingsRegistry("ResinShopUrl", refused);
        EXPECT_TRUE(PrinterConnectionForm::ResinShopUrl().isEmpty()) << refused;
    }
    // The query, with its ampersand, must come back unchanged.
    config.setSettingsRegistry("ResinShopUrl", "https://shop.example/resin?a=1&b=2");
    EXPECT_EQ(PrinterConnectionForm::ResinShopUrl(), "https://shop.example/resin?a=1&b=2");
}

TEST(PrinterWifiSetupRules, LibraryResultsBecomeTheCodesAndTextsTheMainWindowShows) {
    struct Case {
        int result;
        int code;
        const char* messageKey;  ///< null: no entry, "M_UNKNOWN_ERROR" shows
    };
    // 0 is no error; the join refusals 26 and 27; the access-point count
    // failure 24; a missing export (-1); a call without an answer (1).
    for (const Case& c :
         {Case{0, 0, nullptr}, Case{26, 0x3019, "M_CONNECT_AP_FAIL"},
          Case{27, 0x301A, "M_CONNECT_AP_FAIL"}, Case{24, 0x3017, "M_GET_AP_LIST_FAIL"},
          Case{-1, 0x2FFE, nullptr}, Case{1, 0x3000, nullptr}}) {
        // A nonzero result is reported as 0x2FFF plus the result: 26 is 0x1A and gives 0x3019, 1
        // gives 0x3000 and -1 gives 0x2FFE. Zero stays zero.
        const int code = PrinterWifiSetupPresenter::ReportCode(c.result);
        EXPECT_EQ(code, c.code) << c.result;
        const ErrorEntry* entry = code ? FindErrorEntry(code) : nullptr;
        if (c.messageKey) {
            ASSERT_NE(entry, nullptr) << c.result;
            EXPECT_STREQ(entry->titleKey, "W_CONNECT_ERROR");
            EXPECT_STREQ(entry->messageKey, c.messageKey);
        }
    }
    const ErrorEntry* notOnUsb = FindErrorEntry(PrinterWifiSetupPresenter::kErrorNotOnUsb);
    ASSERT_NE(notOnUsb, nullptr);
    EXPECT_STREQ(notOnUsb->messageKey, "M_CHECK_USB_IS_CONNECTED");
    // Shares its text with the join refusals 26 and 27.
    const ErrorEntry* notJoined = FindErrorEntry(PrinterWifiSetupPresenter::kErrorNotJoined);
    ASSERT_NE(notJoined, nullptr);
    EXPECT_STREQ(notJoined->messageKey, "M_CONNECT_AP_FAIL");
}

}  // namespace
