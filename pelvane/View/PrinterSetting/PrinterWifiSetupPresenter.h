#pragma once
// The logic of the Wi-Fi setup dialog: checks that the printer is on USB,
// fills in its name and access-point state, lists the access points it
// sees, looks up their security, joins and leaves one, and renames the
// printer. Library results k other than 0 leave as k + 0x2FFF on
// singalErrorOccurred. Every library call is a request on the printer
// control's executor, bounded by its call time-out (the access-point list:
// one request per try, the pause between tries on a timer, so that the
// status poll goes on meanwhile), whose answer continues the step on the
// GUI thread: the window never waits on the printer. A printer that gives
// no usable reply is lost: the control disconnects without a message of
// its own, and this page says it once, as the lost connection, unless the
// status poll found it first. The Wi-Fi key is handed to the library and never
// logged.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class JovConnectWrapper;
class PrinterControlRefactoring;
class PrinterWifiSetupForm;

class PrinterWifiSetupPresenter : public QObject {
    Q_OBJECT

  public:
    /// Reported for a printer that is not connected over USB.
    static constexpr int kErrorNotOnUsb = 0x2003;
    /// The join was accepted but the printer reports no access point.
    static constexpr int kErrorNotJoined = 0x301A;
    /// Library result of a call that got no answer within the bound (the
    /// library's own "no usable reply").
    static constexpr int kNoAnswer = 1;
    /// Tries of the access-point list and the pause between two.
    static constexpr int kApListTries = 6;
    static constexpr int kApListPauseMs = 1000;
    /// Wait after a join or a leave before the state is read back.
    static constexpr int kSettleMs = 2000;

    /// form and control: not owned; control outlives the presenter.
    PrinterWifiSetupPresenter(PrinterWifiSetupForm* form, PrinterControlRefactoring* control,
                              QObject* parent = nullptr);

    void ShowForm();

    /// The code a library result is reported as: 0 for 0, else k + 0x2FFF.
    static int ReportCode(int result);

    void SetSettleMs(int ms) { settleMs_ = ms; }
    void SetApListPauseMs(int ms) { apListPauseMs_ = ms; }

  signals:
    void singalErrorOccurred(int code);

  public slots:
    void OnVisibilityChanged(bool visible);
    void OnChangedPtrName(QString newName);
    void OnSearchApList();
    void OnConnectToAp(QString ssid, QString password);
    void OnApSelected(const QString& apName);
    void OnDisonnectAp();
    void OnErrorOccurred(int err);

  private:
    /// Ask's outcome when the bound passed; reported as kNoAnswer.
    static constexpr int kTimedOut = -0x7FFF0003;

    /// Runs call on the executor within timeoutMs without waiting; done
    /// gets its result, -1 without library, kTimedOut when the bound passed
    /// (call may then still run: it owns what it writes, and done reads
    /// none of it). The form is busy until the answer; none comes once the
    /// presenter is gone.
    void Request(std::function<int(JovConnectWrapper&)> call, int timeoutMs,
                 std::function<void(int)> done);
    int CallTimeoutMs() const;
    /// Reports a result other than 0 once; false for one, and a result
    /// without a usable reply also drops the connection.
    bool Report(int result, const char* what);
    void RefreshApState();
    /// One try of the access-point search; a failed one that was answered
    /// is tried again after the pause, up to kApListTries.
    void SearchApList(int attempt);
    void ReadJoinedState();

    QPointer<PrinterWifiSetupForm> form_;
    PrinterControlRefactoring* control_;
    JovConnectWrapper* wrapper_;
    int settleMs_ = kSettleMs;
    int apListPauseMs_ = kApListPauseMs;
    // Requests whose answer is awaited.
    int pending_ = 0;
};
