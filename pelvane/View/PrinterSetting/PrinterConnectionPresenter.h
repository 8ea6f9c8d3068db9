#pragma once
// The logic of the printer connection dialog: searches the network and USB,
// merges both result lists into the printer list, connects the printer the
// user picks (or makes a virtual printer current), keeps the form's card up
// to date and, when the dialog closes, reconnects or checks the firmware.
// Runs on the GUI thread; every call into the connection library goes
// through the printer control's bounded executor or the search object.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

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
    /// One search over one connector kind with the printer group; tests
    /// hand in their own.
    using Searcher = std::function<QList<SearchingResult>(int connector, int group)>;

    /// Pause between the network and the USB search.
    static constexpr int kSearchPauseMs = 1000;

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
    bool HasSearched() const { return searched_; }

  signals:
    void signalErrorOccurred(int code);

  public slots:
    void OnSetupWifiClicked(PrinterWifiSetupForm* form);
    void OnVisibilityChanged(bool visible);
    void OnSearchDevices(QList<PrinterItemData>& rows);
    void OnConnectToPrinter(ConnectorType type, QString sn);
    void OnConnectToVirtualPrinter(PrinterType type);
    void OnErrorOccurred(int code);
    /// A rename in the Wi-Fi setup: the card and the list show the new name.
    void OnPrinterRenamed(const QString& name);

  private:
    void UpdatePrinterInfo();
    void RefreshList();

    QPointer<PrinterConnectionForm> form_;
    PrinterControlRefactoring* control_;
    QList<SearchingResult> usbResults_;
    QList<SearchingResult> networkResults_;
    QString shownSerial_;
    bool searched_ = false;
    std::unique_ptr<PrinterWifiSetupPresenter> wifiPresenter_;
    Searcher searcher_;
    int searchPauseMs_ = kSearchPauseMs;
};
