#pragma once
// The logic of the Wi-Fi setup dialog: checks that the printer is on USB,
// fills in its name and access-point state, lists the access points it
// sees, looks up their security, joins and leaves one, and renames the
// printer. Library results k other than 0 leave as k + 0x2FFF on
// singalErrorOccurred. Every library call runs on the printer control's
// executor and is bounded by its call time-out, so the GUI thread never
// waits on the printer longer than that (the access-point list: its six
// tries). The Wi-Fi key is handed to the library and never logged.
#include <QList>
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

  signals:
    void singalErrorOccurred(int code);

  public slots:
    void OnVisibilityChanged(bool visible);
    void OnChangedPtrName(QString newName, bool& noError);
    void OnSearchApList(QList<QString>& list);
    void OnConnectToAp(QString ssid, QString password);
    void OnApSelected(const QString& apName);
    void OnDisonnectAp();
    void OnErrorOccurred(int err);

  private:
    /// Ask's outcome when the bound passed; reported as kNoAnswer.
    static constexpr int kTimedOut = -0x7FFF0003;

    /// Runs call on the executor within timeoutMs; its result, -1 without
    /// library, kTimedOut when the bound passed (call may then still run:
    /// it owns what it writes, and the caller reads none of it).
    int Ask(std::function<int(JovConnectWrapper&)> call, int timeoutMs);
    int CallTimeoutMs() const;
    void Report(int result);
    void RefreshApState();

    QPointer<PrinterWifiSetupForm> form_;
    PrinterControlRefactoring* control_;
    JovConnectWrapper* wrapper_;
    int settleMs_ = kSettleMs;
};
