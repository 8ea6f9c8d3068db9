#pragma once
// The printer connection dialog: the current printer's card, the virtual
// printer chooser and the printer list of the last scan. It only shows data
// and emits requests; PrinterConnectionPresenter searches and connects.
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

#include "Controller/Printer/PrinterType.h"
#include "Controller/Printer/SearchingResult.h"
#include "View/PrinterSetting/PrinterItemData.h"

class PrinterItemDelegate;
class PrinterWifiSetupForm;
class QStandardItemModel;
class Translation;

namespace Ui {
class PrintConnections;
}

class PrinterConnectionForm : public QWidget {
    Q_OBJECT

  public:
    explicit PrinterConnectionForm(QWidget* parent = nullptr);
    ~PrinterConnectionForm() override;

    /// Fills the current-printer card; resinLevel is the remaining resin in
    /// percent, below 0 when not known (the resin row is then hidden, as it
    /// is for a virtual printer or none).
    void SetPrinterInfo(const SearchingResult& printer, int resinLevel);
    /// Replaces the list rows.
    void SetPrinterList(const QList<PrinterItemData>& rows);
    /// A search is under way: Scan is disabled and the card says so with
    /// the search's progress (SetSearchProgress, in percent).
    void ShowSearching();
    void SetSearchProgress(int percent);
    /// The search has ended: the rows, or the no-printer card when none.
    void ShowSearchResult(const QList<PrinterItemData>& rows);
    void SetWifiSetupVisible(bool visible);
    void SetWifiSetupEnabled(bool enabled);

    /// The bar value and chunk colour that a resin level shows.
    struct ResinStep {
        int value;
        const char* colour;
    };
    static ResinStep ResinStepOf(int level);

    /// The shop page behind the buy-resin link: the setting "ResinShopUrl"
    /// when it is an https address; empty (the text shows without a link)
    /// by default and for anything else.
    static QString ResinShopUrl();

  signals:
    void signalVisibilityChanged(bool visible);
    void signalSetupWifi_Clicked(PrinterWifiSetupForm* form);
    void signalSearchDevices();
    void signalPrinterTypeChangeRequest(PrinterType type, bool& allow);
    void signalConnectToPrinter(ConnectorType type, QString sn);
    void signalConnectToVirtualPrinter(PrinterType type);

  public slots:
    void OnListWifiConnect_Clicked(int index);
    void OnListUsbConnect_Clicked(int index);
    void OnSetupWifi_Clicked();
    void OnScan_Clicked();
    void OnPopupFormClose();
    void UpdateLanguage();
    void CbVirtualPrinter_CurrentIndexChanged(int index);
    void OnConnectVirtual_Clicked();

  protected:
    /// Swallows wheel events of the virtual-printer chooser.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void InitVirtualPrinterList();
    void SetResinLevel(int level);
    void ConnectRow(int index, ConnectorType type);
    void ShowCardText();

    std::unique_ptr<Ui::PrintConnections> ui_;
    QStandardItemModel* model_;
    PrinterItemDelegate* delegate_;
    Translation* translation_;
    bool searching_ = false;
};
