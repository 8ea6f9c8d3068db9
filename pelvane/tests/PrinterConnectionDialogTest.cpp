// The printer connection and Wi-Fi setup dialogs driven with clicks and keys
// against the printer simulator on 127.0.0.1 through the real connection
// library: the network search (discovery on the simulator's UDP port), a
// USB printer (a pseudo-terminal relayed to a second simulator), connect,
// the virtual printer, the Wi-Fi setup's rename, access-point list, join,
// refusal and leave. A screenshot of each state lands in test-screenshots.
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Common/JovConnectWrapper.h"
#include "Common/Translation.h"
#include "Controller/Printer/ActionSync.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterSearching.h"
#include "PrinterJobTestSupport.h"
#include "UsbPrinterNode.h"
#include "View/AskMessageBox.h"
#include "View/PrinterSetting/PrinterConnectionForm.h"
#include "View/PrinterSetting/PrinterConnectionPresenter.h"
#include "View/PrinterSetting/PrinterItemDelegate.h"
#include "View/PrinterSetting/PrinterWifiSetupForm.h"
#include "View/PrinterSetting/PrinterWifiSetupPresenter.h"
#include "WindowTestSupport.h"
#include "testing/PrinterSimulator.h"
#include "testing/TimeScale.h"

using jov::testing::PrinterSimulator;
using pelvane_test::SaveScreenshot;

namespace {

// The library reads its settings once per process: discovery stays on the
// loopback, a silent printer is given up after 1.5 s, and USB printers are
// looked for in a folder of this process.
const std::string& UsbFolder() {
    // Made by the test that puts a printer there, removed after it.
    static const std::string folder = "/tmp/pelvane-usb-" + std::to_string(::getpid());
    return folder;
}

const bool kLibrarySettings = [] {
    setenv("JOV_CONNECT_BROADCAST_ADDRESS", "127.0.0.1", 1);
    setenv("JOV_CONNECT_READ_TIMEOUT_MS", std::to_string(jov::testing::ScaledMs(1500)).c_str(), 1);
    setenv("JOV_CONNECT_USB_DIR", UsbFolder().c_str(), 1);
    return true;
}();

// Log lines of the test, to show that the Wi-Fi key never reaches one.
std::mutex logMutex;
std::vector<QString> logLines;
void KeepLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard<std::mutex> lock(logMutex);
    logLines.push_back(message);
}

class PrinterConnectionDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kLibrarySettings);
        Translation::Instance()->SetLanguage(0);
        control_ = std::make_unique<PrinterControlRefactoring>();
        binding_ = control_->GetConnectWrapper();
        ASSERT_NE(binding_, nullptr) << "libjovconnect.so beside the tests";
        control_->SetCallTimeoutMs(4000);
        group_ = JovConfigWrapper::Instance().GetSupportedPrinterGroup();
        window_.resize(1000, 700);
        window_.show();
        form_ = new PrinterConnectionForm(&window_);
        form_->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(form_, &PrinterConnectionForm::signalPrinterTypeChangeRequest,
                         [this](PrinterType type, bool& allow) {
                             asked_.push_back(type);
                             allow = allowTypeChange_;
                         });
        presenter_ = std::make_unique<PrinterConnectionPresenter>(form_.data(), control_.get());
        presenter_->SetSearchPauseMs(50);
        errors_ = std::make_unique<QSignalSpy>(presenter_.get(),
                                               &PrinterConnectionPresenter::signalErrorOccurred);
        controlErrors_ = std::make_unique<QSignalSpy>(
            control_.get(), &PrinterControlRefactoring::signalErrorOccurred);
        presenter_->ShowForm();
    }

    void TearDown() override {
        if (form_) form_->close();
        presenter_.reset();
        control_.reset();
        if (binding_) binding_->GetExecutor()->Run([] {}, 0);
    }

    /// A printer model of the configured group that takes the Wi-Fi setup.
    std::string WifiModel() const { return group_ == 0 ? "Zerin Ultrafine" : "Arvo100 vR"; }

    std::unique_ptr<PrinterSimulator> Printer(const std::string& serial, bool answerDiscovery) {
        PrinterSimulator::Options options;
        options.serial = serial;
        options.model = WifiModel();
        options.nickname = "Lab Printer";
        options.answerDiscovery = answerDiscovery;
        options.accessPoints = {{"Lab Net", "6", "3", "s3cr3t-key"},
                                {"Guest", "1", "1", ""},
                                {"Lab Net", "11", "3", "other"}};
        auto simulator = std::make_unique<PrinterSimulator>(options);
        if (!simulator->Start()) return nullptr;
        return simulator;
    }

    /// Clicks Scan with discovery on port; the rows shown after it.
    int Scan(unsigned short port) {
        binding_->API_SetUpdPort(port);
        QTest::mouseClick(Child<QPushButton>("btn_Scan"), Qt::LeftButton);
        EXPECT_TRUE(presenter_->IsSearching());
        EXPECT_FALSE(Child<QPushButton>("btn_Scan")->isEnabled()) << "one search at a time";
        EXPECT_TRUE(QTest::qWaitFor([this] { return !presenter_->IsSearching(); },
                                    jov::testing::ScaledMs(25000)));
        EXPECT_TRUE(Child<QPushButton>("btn_Scan")->isEnabled());
        EXPECT_FALSE(Shows("pg_Search"));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "no wait cursor";
        return List()->model()->rowCount();
    }

    PrinterItemData Row(int row) const {
        return PrinterItemDelegate::ItemData(List()->model()->index(row, 0));
    }

    /// A release over a row's Wi-Fi (wifi true) or USB button.
    void ClickRowButton(int row, bool wifi) {
        const QRect rect = List()->visualRect(List()->model()->index(row, 0));
        const QRect hit =
            wifi ? PrinterItemDelegate::WifiHitRect(rect) : PrinterItemDelegate::UsbHitRect(rect);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, hit.center());
        WaitForConnect();
    }
    /// A connect ends on its answer: the test waits for it.
    void WaitForConnect() {
        EXPECT_TRUE(printerjob::WaitForAnswer([&] { return !control_->IsConnecting(); }));
    }

    template <typename T>
    T* Child(const char* name) const {
        return form_->findChild<T*>(name);
    }
    QListView* List() const { return Child<QListView>("list_Printer"); }
    bool Shows(const char* name) const { return Child<QWidget>(name)->isVisibleTo(form_); }
    QString Text(const char* name) const { return Child<QLabel>(name)->text(); }

    pelvane_test::ScratchEnvironment env_;
    QWidget window_;
    std::unique_ptr<PrinterControlRefactoring> control_;
    JovConnectWrapper* binding_ = nullptr;
    int group_ = 0;
    QPointer<PrinterConnectionForm> form_;
    std::unique_ptr<PrinterConnectionPresenter> presenter_;
    std::unique_ptr<QSignalSpy> errors_;
    // The printer control's own, which the main window shows (not relayed).
    std::unique_ptr<QSignalSpy> controlErrors_;
    std::vector<PrinterType> asked_;
    bool allowTypeChange_ = true;
};

TEST_F(PrinterConnectionDialog, ScansTheNetworkAndConnectsThePrinterPicked) {
    auto silent = Printer("SN-SILENT", false);
    auto printer = Printer("SN-NET-1", true);
    ASSERT_TRUE(silent && printer);
    SaveScreenshot(form_, "PrinterConnectionDialog_Opened");

    // A scan that finds nothing shows the no-printer card.
    EXPECT_EQ(Scan(silent->UdpPort()), 0);
    EXPECT_FALSE(Shows("frame_2"));
    EXPECT_TRUE(Shows("frame_3"));
    SaveScreenshot(form_, "PrinterConnectionDialog_NoPrinterFound");

    // The next one finds the printer: one row, only its Wi-Fi button active.
    ASSERT_EQ(Scan(printer->UdpPort()), 1);
    EXPECT_TRUE(Shows("frame_2"));
    EXPECT_FALSE(Shows("frame_3"));
    EXPECT_EQ(Row(0).serialNumber, "SN-NET-1");
    EXPECT_EQ(Row(0).nickName, "Lab Printer");
    EXPECT_TRUE(Row(0).wifiEnabled);
    EXPECT_FALSE(Row(0).usbEnabled);
    EXPECT_TRUE(presenter_->HasSearched());
    SaveScreenshot(form_, "PrinterConnectionDialog_PrinterFound");

    // A refused type change asks and stops there.
    allowTypeChange_ = false;
    ClickRowButton(0, true);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(JovConfigWrapper::Instance().toPrinterName(asked_[0]),
              QString::fromStdString(WifiModel()));
    EXPECT_FALSE(control_->IsConnected());
    // The disabled USB button asks nothing.
    allowTypeChange_ = true;
    ClickRowButton(0, false);
    EXPECT_EQ(asked_.size(), 1u);

    ClickRowButton(0, true);
    ASSERT_TRUE(control_->IsConnected());
    EXPECT_EQ(control_->GetPrinter().serialNumber, "SN-NET-1");
    EXPECT_FALSE(presenter_->HasSearched()) << "a connection request clears the flag";
    EXPECT_EQ(Text("lb_SN"), "SN-NET-1");
    EXPECT_EQ(Text("lb_PrinterType"), QString::fromStdString(WifiModel()));
    EXPECT_TRUE(Shows("lb_PtrConnectIcon"));
    EXPECT_TRUE(Shows("frame_PrinterNickName"));
    EXPECT_EQ(Text("lb_PrinterName"), "Lab Printer");
    EXPECT_FALSE(Row(0).wifiEnabled) << "the connection in use";
    EXPECT_FALSE(Shows("btn_SetWifi")) << "the Wi-Fi setup is only offered over USB";
    EXPECT_EQ(errors_->count(), 0);
    SaveScreenshot(form_, "PrinterConnectionDialog_ConnectedOverNetwork");

    // A rename (the Wi-Fi setup's call) shows on the card and in the list.
    bool renamed = false;
    control_->SetNickName("Bench Printer", renamed);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(Text("lb_PrinterName"), "Bench Printer");
    EXPECT_EQ(Row(0).nickName, "Bench Printer");
    EXPECT_EQ(control_->GetPrinter().name, "Bench Printer");
    SaveScreenshot(form_, "PrinterConnectionDialog_Renamed");

    // The Wi-Fi setup refuses a printer on the network: 0x2003, nothing asked.
    const std::size_t requests = printer->Requests().size();
    QMetaObject::invokeMethod(form_, "OnSetupWifi_Clicked");
    ASSERT_EQ(errors_->count(), 1);
    EXPECT_EQ(errors_->at(0).at(0).toInt(), 0x2003);
    EXPECT_EQ(printer->Requests().size(), requests);
    auto* wifi = pelvane_test::FindTopLevel<PrinterWifiSetupForm>();
    if (wifi == nullptr) wifi = window_.findChild<PrinterWifiSetupForm*>();
    ASSERT_NE(wifi, nullptr);
    EXPECT_FALSE(form_->isVisible()) << "hidden while the Wi-Fi setup is open";
    wifi->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form_->isVisible()) << "shown again when the Wi-Fi setup is gone";

    // Closing after a search without a connection request reconnects once.
    Scan(printer->UdpPort());
    const int connections = printer->Connections();
    form_->close();
    WaitForConnect();
    EXPECT_EQ(printer->Connections(), connections + 1);
    EXPECT_TRUE(control_->IsConnected());
    presenter_->HideForm();  // the form is gone: nothing happens
}

// Two printers that report one serial number share one row: one click on it
// connects the printer the row was made of, and the other is never asked.
TEST_F(PrinterConnectionDialog, OneClickConnectsThePrinterOfTheRowAmongTwoOfOneSerial) {
    auto second = Printer("SN-TWIN", false);
    ASSERT_TRUE(second);
    // The first answers the search for both.
    PrinterSimulator::Options options;
    options.serial = "SN-TWIN";
    options.model = WifiModel();
    options.nickname = "Lab Printer";
    options.twinTcpPorts = {second->TcpPort()};
    PrinterSimulator first(options);
    ASSERT_TRUE(first.Start());
    ASSERT_EQ(Scan(first.UdpPort()), 1);
    EXPECT_EQ(Row(0).serialNumber, "SN-TWIN");
    const std::size_t askedOfSecond = second->Requests().size();
    ClickRowButton(0, true);
    ASSERT_TRUE(control_->IsConnected());
    EXPECT_TRUE(control_->GetPrinter().address.endsWith(QString(":%1").arg(first.TcpPort())))
        << control_->GetPrinter().address.toStdString();
    EXPECT_EQ(second->Requests().size(), askedOfSecond) << "the other printer was connected too";
    EXPECT_EQ(controlErrors_->count(), 0);
}

// A printer lost while the dialog is open leaves its card: no model, name
// or serial of it stays; the printer control keeps its type.
TEST_F(PrinterConnectionDialog, ALostPrinterLeavesTheCard) {
    auto printer = Printer("SN-LOST", true);
    ASSERT_TRUE(printer);
    control_->SetStatusIntervalMs(200);
    ASSERT_EQ(Scan(printer->UdpPort()), 1);
    ClickRowButton(0, true);
    ASSERT_TRUE(control_->IsConnected());
    const int type = control_->GetPrinterType();
    EXPECT_EQ(Text("lb_SN"), "SN-LOST");
    EXPECT_EQ(Text("lb_PrinterType"), QString::fromStdString(WifiModel()));
    // The main window's status polling, which finds the loss.
    control_->StartStatusTimer();
    printer->Stop();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !control_->IsConnected(); },
                                jov::testing::ScaledMs(15000)));
    QApplication::processEvents();
    EXPECT_TRUE(Text("lb_SN").isEmpty());
    EXPECT_TRUE(Text("lb_PrinterName").isEmpty());
    EXPECT_EQ(Text("lb_PrinterType"), "Not Connected");
    EXPECT_FALSE(Shows("lb_PtrConnectIcon"));
    // Neither an empty picture frame nor an empty resin bar stays.
    EXPECT_FALSE(Shows("frame_5"));
    EXPECT_FALSE(Shows("pg_Resin"));
    EXPECT_FALSE(Shows("lb_SN"));
    EXPECT_EQ(control_->GetPrinterType(), type) << "the print settings keep their printer";
    SaveScreenshot(form_, "PrinterConnectionDialog_PrinterLost");
}

TEST_F(PrinterConnectionDialog, VirtualPrinterNeedsAChoiceAndShowsNoConnection) {
    auto* combo = Child<QComboBox>("cb_VirtualPrinter");
    auto* connectVirtual = Child<QPushButton>("btn_ConnectVirtual");
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_FALSE(connectVirtual->isEnabled());
    ASSERT_GE(combo->count(), 2);
    EXPECT_EQ(combo->lineEdit()->placeholderText(),
              Translation::Instance()->GetText("C_VIRTUALPRINTER"));

    // The wheel never changes the choice.
    QWheelEvent wheel(QPointF(10, 10), combo->mapToGlobal(QPoint(10, 10)), QPoint(0, -120),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &wheel);
    EXPECT_EQ(combo->currentIndex(), -1);

    combo->setCurrentIndex(1);
    EXPECT_TRUE(connectVirtual->isEnabled());
    QTest::mouseClick(connectVirtual, Qt::LeftButton);
    ASSERT_EQ(asked_.size(), 1u);
    const SearchingResult current = control_->GetPrinter();
    EXPECT_EQ(current.connection, CONNECTOR_VIRTUAL);
    EXPECT_EQ(JovConfigWrapper::Instance().toPrinterName(current.type), combo->itemText(1));
    EXPECT_EQ(Text("lb_PrinterType"), combo->itemText(1));
    EXPECT_TRUE(Text("lb_PtrIP").isEmpty());
    EXPECT_TRUE(Text("lb_SN").isEmpty());
    EXPECT_FALSE(Shows("lb_PtrConnectIcon"));
    EXPECT_FALSE(Shows("btn_SetWifi"));
    // A virtual printer has its picture, but no serial, name or resin.
    EXPECT_TRUE(Shows("frame_5"));
    EXPECT_FALSE(Shows("lb_SN"));
    EXPECT_FALSE(Shows("frame_PrinterNickName"));
    EXPECT_FALSE(Shows("pg_Resin"));
    QApplication::processEvents();  // the card's layout
    SaveScreenshot(form_, "PrinterConnectionDialog_VirtualPrinter");

    // A printer that is gone by the time it is picked: 12289 reaches the
    // main window, the card still shows the virtual printer.
    auto gone = Printer("SN-GONE", false);
    ASSERT_TRUE(gone);
    SearchingResult stale;
    stale.serialNumber = "SN-GONE";
    stale.type = PRINTER_ZERIN_ULTRAFINE;
    stale.connection = CONNECTOR_NETWORK;
    stale.address = QString("127.0.0.1:%1").arg(gone->TcpPort());
    gone->Stop();
    presenter_->SetSearcher([stale](int connector, int) {
        return connector == CONNECTOR_NETWORK ? QList<SearchingResult>{stale}
                                              : QList<SearchingResult>{};
    });
    ASSERT_EQ(Scan(0), 1);
    ClickRowButton(0, true);
    EXPECT_FALSE(control_->IsConnected());
    ASSERT_EQ(controlErrors_->count(), 1);
    EXPECT_EQ(controlErrors_->at(0).at(0).toInt(), PrinterControlRefactoring::kErrorConnectFailed);
    EXPECT_EQ(errors_->count(), 0) << "the control's error is not relayed again";
    EXPECT_EQ(Text("lb_PrinterType"), combo->itemText(1));
    EXPECT_TRUE(Row(0).wifiEnabled) << "the list as it was";

    // Another language: the new placeholder, captions that end in ":".
    Translation::Instance()->SetLanguage(1);
    EXPECT_EQ(Child<QComboBox>("cb_VirtualPrinter")->lineEdit()->placeholderText(),
              Translation::Instance()->GetText("C_VIRTUALPRINTER"));
    EXPECT_EQ(Text("lb_SNT"), Translation::Instance()->GetText("L_SN") + ":");
    EXPECT_EQ(Text("lb_Resin"), Translation::Instance()->GetText("L_RESIN") + ":");
    EXPECT_NE(Text("label_T"), "L_PRINTER_CONNECTION");
    combo->setCurrentIndex(-1);
    SaveScreenshot(form_, "PrinterConnectionDialog_German");

    // The shop link shows whole in every language, French the longest:
    // inside the card and left of the Wi-Fi button.
    auto* buy = Child<QLabel>("lb_BuyResin");
    auto* card = Child<QWidget>("frame_Card");
    auto* wifi = Child<QWidget>("btn_SetWifi");
    for (int language = 0; language < 9; ++language) {
        Translation::Instance()->SetLanguage(language);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect link(buy->mapTo(card, QPoint(0, 0)), buy->sizeHint());
        const std::string file = Translation::LanguageFileName(language).toStdString();
        EXPECT_LE(link.right(), wifi->geometry().left()) << file;
        EXPECT_LE(wifi->geometry().right(), card->contentsRect().right()) << file;
        if (file == "fr.xml") SaveScreenshot(form_, "PrinterConnectionDialog_French");
    }
    Translation::Instance()->SetLanguage(0);
}

TEST_F(PrinterConnectionDialog, WifiSetupOfAUsbPrinterRenamesJoinsAndLeaves) {
    QtMessageHandler previous = qInstallMessageHandler(KeepLog);
    // One printer both ways: on USB through a relayed pseudo-terminal, and
    // on the network (a second simulator with the same serial number).
    auto usbPrinter = Printer("SN-BOTH", false);
    auto netPrinter = Printer("SN-BOTH", true);
    ASSERT_TRUE(usbPrinter && netPrinter);
    ASSERT_EQ(::mkdir(UsbFolder().c_str(), 0700), 0);
    struct RemoveFolder {
        ~RemoveFolder() { ::rmdir(UsbFolder().c_str()); }
    } removeFolder;
    pelvane_test::UsbPrinterNode node(UsbFolder(), usbPrinter->TcpPort());
    ASSERT_TRUE(node.Ok());

    ASSERT_EQ(Scan(netPrinter->UdpPort()), 1) << "one row for the printer found both ways";
    EXPECT_TRUE(Row(0).wifiEnabled);
    EXPECT_TRUE(Row(0).usbEnabled);
    ClickRowButton(0, false);
    ASSERT_TRUE(control_->IsConnected());
    EXPECT_EQ(control_->GetPrinter().connection, CONNECTOR_USB);
    EXPECT_FALSE(Row(0).usbEnabled) << "the connection in use";
    EXPECT_TRUE(Row(0).wifiEnabled) << "the other connection stays usable";
    EXPECT_TRUE(Text("lb_PtrIP").isEmpty()) << "a USB printer shows no address";
    ASSERT_TRUE(Shows("btn_SetWifi"));
    EXPECT_TRUE(Child<QPushButton>("btn_SetWifi")->isEnabled());
    SaveScreenshot(form_, "PrinterConnectionDialog_ConnectedOverUsb");

    QTest::mouseClick(Child<QPushButton>("btn_SetWifi"), Qt::LeftButton);
    auto* wifi = window_.findChild<PrinterWifiSetupForm*>();
    ASSERT_NE(wifi, nullptr);
    PrinterWifiSetupPresenter* wifiPresenter = presenter_->WifiSetupPresenter();
    ASSERT_NE(wifiPresenter, nullptr);
    wifiPresenter->SetSettleMs(50);
    // Every step is a request: its answer comes later, the form is busy
    // until then.
    const auto answered = [wifi] {
        QTRY_VERIFY_WITH_TIMEOUT(!wifi->IsBusy(), jov::testing::ScaledMs(20000));
    };
    answered();
    ASSERT_EQ(errors_->count(), 0) << errors_->at(0).at(0).toInt();
    auto* name = wifi->findChild<QLineEdit*>("text_PrinterName");
    auto* list = wifi->findChild<QComboBox*>("cb_WifiNetwork");
    auto* password = wifi->findChild<QLineEdit*>("text_Password");
    auto* connectButton = wifi->findChild<QPushButton*>("btn_ConnectPtr");
    auto* ip = wifi->findChild<QLabel*>("lb_PrinterIP");
    Translation* t = Translation::Instance();
    EXPECT_EQ(name->text(), "Lab Printer");
    EXPECT_EQ(connectButton->text(), t->GetText("B_CONNECT")) << "on no network";
    EXPECT_TRUE(list->isEnabled());
    SaveScreenshot(wifi, "PrinterWifiSetup_Opened");

    // Rename: the success box once, and the printer has the name.
    name->clear();
    EXPECT_FALSE(wifi->findChild<QPushButton*>("btn_ChangePtrName")->isEnabled());
    QTest::keyClicks(name, "Bench 7");
    QString boxText;
    auto boxAnswered = pelvane_test::WhenShown<AskMessageBox>([&](AskMessageBox* box) {
        for (QLabel* label : box->findChildren<QLabel*>()) boxText += label->text() + "|";
        pelvane_test::ClickButton(box, "btn_Yes");
    });
    QTest::mouseClick(wifi->findChild<QPushButton*>("btn_ChangePtrName"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return *boxAnswered; }, jov::testing::ScaledMs(10000)));
    EXPECT_TRUE(boxText.contains(t->GetText("M_CHANGE_SUCCESS")));
    EXPECT_EQ(usbPrinter->Nickname(), "Bench 7");

    // Each opening of the list asks the printer: its names, in order, with
    // the duplicate.
    list->showPopup();
    answered();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "Lab Net");
    EXPECT_EQ(list->itemText(1), "Guest");
    EXPECT_EQ(list->itemText(2), "Lab Net");
    list->hidePopup();
    // An open access point takes no key; a secured one does.
    list->setCurrentIndex(1);
    answered();
    EXPECT_FALSE(password->isEnabled());
    list->setCurrentIndex(0);
    answered();
    EXPECT_TRUE(password->isEnabled());

    // The eye shows the key in clear, then hides it again.
    QTest::keyClicks(password, "wrong-key");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    QTest::mouseClick(wifi->findChild<QPushButton*>("btn_EyeClosed"), Qt::LeftButton);
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    SaveScreenshot(wifi, "PrinterWifiSetup_AccessPointChosen");
    QTest::mouseClick(wifi->findChild<QPushButton*>("btn_EyeClosed"), Qt::LeftButton);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    // A refused key: the printer's refusal code, the form as it was.
    QTest::mouseClick(connectButton, Qt::LeftButton);
    answered();
    ASSERT_EQ(errors_->count(), 1);
    const int refusal = errors_->at(0).at(0).toInt();
    EXPECT_TRUE(refusal == 0x3019 || refusal == 0x301A) << std::hex << refusal;
    EXPECT_EQ(connectButton->text(), t->GetText("B_CONNECT"));
    EXPECT_TRUE(usbPrinter->JoinedSsid().empty());

    // The join is accepted, but the printer then reports no access point:
    // 0x301A, the form as it was.
    usbPrinter->SetReply("F192 S1", "F192 OK S1 C0 M0 R-40");
    password->clear();
    QTest::keyClicks(password, "s3cr3t-key");
    QTest::mouseClick(connectButton, Qt::LeftButton);
    answered();
    ASSERT_EQ(errors_->count(), 2);
    EXPECT_EQ(errors_->at(1).at(0).toInt(), 0x301A);
    EXPECT_EQ(connectButton->text(), t->GetText("B_CONNECT"));
    usbPrinter->ClearReplies();

    // The right key: the connected state with the SSID the printer reports.
    password->clear();
    QTest::keyClicks(password, "s3cr3t-key");
    QTest::mouseClick(connectButton, Qt::LeftButton);
    answered();
    EXPECT_EQ(errors_->count(), 2);
    EXPECT_EQ(usbPrinter->JoinedSsid(), "Lab Net");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentText(), "Lab Net");
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(password->isEnabled());
    EXPECT_EQ(ip->text(), t->GetText("L_PRINTER") + " IP:127.0.0.1");
    EXPECT_EQ(connectButton->text(), t->GetText("L_DISCONNECT"));
    SaveScreenshot(wifi, "PrinterWifiSetup_Connected");

    // Leaving: the disconnected state read back from the printer.
    QTest::mouseClick(connectButton, Qt::LeftButton);
    answered();
    EXPECT_EQ(errors_->count(), 2);
    EXPECT_TRUE(usbPrinter->JoinedSsid().empty());
    EXPECT_EQ(connectButton->text(), t->GetText("B_CONNECT"));
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(ip->text(), t->GetText("L_PRINTER") + " IP:");
    SaveScreenshot(wifi, "PrinterWifiSetup_Disconnected");

    QTest::mouseClick(wifi->findChild<QPushButton*>("btn_Exit_2"), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form_->isVisible());
    qInstallMessageHandler(previous);
    std::lock_guard<std::mutex> lock(logMutex);
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "ssid:Lab Net, security:3"),
              logLines.end());
    for (const QString& line : logLines) {
        EXPECT_FALSE(line.contains("s3cr3t-key")) << line.toStdString();
        EXPECT_FALSE(line.contains("wrong-key")) << line.toStdString();
    }
}

}  // namespace
