#pragma once
// The logic of the printer connection dialog: searches the network and USB,
// merges both result lists into the printer list, connects the printer the
// user picks (or makes a virtual printer current), keeps the form's card up
// to date and, when the dialog closes, reconnects or checks the firmware.
// Runs on the GUI thread; every call into the connection library goes
// through the printer control's bounded executor or, for a search, a pool
// thread: the window stays usable while the form shows the search's
// progress.
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "Controller/Printer/PrinterType.h"
#include "Controller/Printer/SearchingResult.h"
#include "View/PrinterSetting/PrinterItemData.h"

class PrinterConnectionForm;
class PrinterControlRefactoring;
class PrinterWifiSetupForm;
class PrinterWifiSetupPresenter;

class PrinterConnectionPresenter : public QObject {
    Q_OBJECT

  public:
    /// One search over one connector kind with the printer group, run on a
    /// pool thread; tests hand in their own.
    using Searcher = std::function<QList<SearchingResult>(int connector, int group)>;

    /// Pause between the network and the USB search.
    static constexpr int kSearchPauseMs = 1000;
    /// How long each of the two searches is waited for.
    static constexpr int kSearchBoundMs = 10000;

    /// form and control: not owned; control outlives the presenter.
    PrinterConnectionPresenter(PrinterConnectionForm* form, PrinterControlRefactoring* control);
    ~PrinterConnectionPresenter() override;

    void ShowForm();
    void HideForm();
    /// Null once the form is destroyed.
    PrinterConnectionForm* Form() const { return form_; }
    PrinterWifiSetupPresenter* WifiSetupPresenter() const { return wifiPresenter_.get(); }

    /// Rows of the printer list: the USB results first (one row per serial
    /// number, USB button active), then the network printers that no row has yet; a
    /// network result whose serial number a row has activates that row's
    /// Wi-Fi button instead.
    static QList<PrinterItemData> MergeSearchResults(const QList<SearchingResult>& usb,
                                                     const QList<SearchingResult>& network);
    /// Clears, in the first row of the current printer, the button of the
    /// connection it uses.
    static void DisableCurrentConnection(QList<PrinterItemData>& rows,
                                         const SearchingResult& current);

    void SetSearcher(Searcher searcher) { searcher_ = std::move(searcher); }
    void SetSearchPauseMs(int ms) { searchPauseMs_ = ms; }
    void SetSearchBoundMs(int ms) { searchBoundMs_ = ms; }
    bool HasSearched() const { return searched_; }
    /// A search started by Scan has not ended yet.
    bool IsSearching() const { return phase_ != Phase::Idle; }

    /// The share of the search done, in percent, from its phase and the
    /// time spent in it: the network search and the pause take their full
    /// time, the USB search is mostly quick.
    static int SearchProgress(int phase, qint64 elapsedMs, int networkMs, int pauseMs);

  signals:
    /// The dialog's own errors (the Wi-Fi setup's); the printer control's
    /// reach the window without it.
    void signalErrorOccurred(int code);
    /// The search started by Scan has ended and the form shows its rows.
    void signalSearchFinished();

  public slots:
    void OnSetupWifiClicked(PrinterWifiSetupForm* form);
    void OnVisibilityChanged(bool visible);
    /// Starts the network search, then the pause, then the USB search; the
    /// form shows the rows when both have ended.
    void OnSearchDevices();
    void OnConnectToPrinter(ConnectorType type, QString sn);
    void OnConnectToVirtualPrinter(PrinterType type);
    void OnErrorOccurred(int code);
    /// A rename in the Wi-Fi setup: the card and the list show the new name.
    void OnPrinterRenamed(const QString& name);
    void OnConnectFinished(bool connected);

  private:
    enum class Phase { Idle = -1, Network = 0, Pause = 1, Usb = 2 };
    void UpdatePrinterInfo();
    void RefreshList();
    void StartSearch(int connector);
    void OnSearchEnded();
    void OnSearchTick();
    void FinishSearch();

    QPointer<PrinterConnectionForm> form_;
    PrinterControlRefactoring* control_;
    QList<SearchingResult> usbResults_;
    QList<SearchingResult> networkResults_;
    QString shownSerial_;
    bool searched_ = false;
    /// A connect this presenter started has not ended.
    bool connectPending_ = false;
    std::unique_ptr<PrinterWifiSetupPresenter> wifiPresenter_;
    Searcher searcher_;
    int searchPauseMs_ = kSearchPauseMs;
    int searchBoundMs_ = kSearchBoundMs;
    int group_ = 0;
    Phase phase_ = Phase::Idle;
    QElapsedTimer phaseClock_;
    // The running search; replaced (and so given up on) when it overruns.
    std::unique_ptr<QFutureWatcher<QList<SearchingResult>>> watcher_;
    QTimer tick_;
};
