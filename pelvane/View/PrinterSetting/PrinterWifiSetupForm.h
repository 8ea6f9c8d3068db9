#pragma once
// The Wi-Fi setup dialog of a printer connected over USB: rename it, pick an
// access point the printer sees, type its key and put the printer on that
// network or take it off. It only shows data and emits requests; all
// printer work is PrinterWifiSetupPresenter's, whose answers come later:
// while one is awaited the form is busy (a wait cursor, no second request). The key stays in the
// line edit and the request signal; the eye button only changes the echo mode.
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class Translation;

namespace Ui {
class PrinterWifiSetup;
}

class PrinterWifiSetupForm : public QWidget {
    Q_OBJECT

  public:
    explicit PrinterWifiSetupForm(QWidget* parent = nullptr);
    ~PrinterWifiSetupForm() override;

    void SetPrinterName(const QString& name);
    /// Tells the user that the printer took its new name.
    void ShowNameChanged();
    /// The printer is on ssid with the address ip.
    void ShowConnectedAp(const QString& ssid, const QString& ip);
    /// The printer is on no network.
    void ShowDisconnectedAp();
    /// A disabled password field is emptied.
    void SetPasswordEnabled(bool enabled);
    /// Fills the access-point list with names and opens it.
    void ShowApList(const QStringList& names);
    /// While busy the list, the key, the rename and the connect button take
    /// no request.
    void SetBusy(bool busy);
    bool IsBusy() const { return busy_; }

    bool IsPasswordHidden() const { return passwordHidden_; }

  signals:
    void signalVisibilityChanged(bool visible);
    /// The presenter answers a rename it carried out with ShowNameChanged.
    void signalChangePtrName(QString name);
    void signalSearchApList();
    void signalConnectToAp(QString ssid, QString password);
    void signalDisconnectAp();
    void signalApSelected(const QString& apName);

  public slots:
    void OnConnect_Clicked();
    void OnEyeClosed_Clicked();
    void UpdateLanguage();
    void OnPopupCbx_Clicked();
    void on_btn_ChangePtrName_clicked();
    void on_text_PrinterName_textChanged(const QString& text);
    void On_cb_WifiNetwork_CurrentIndexChanged(int index);

  protected:
    /// Swallows wheel events of the access-point list.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QString connectText_ = QStringLiteral("Connect");
    QString disconnectText_ = QStringLiteral("Disconnect");
    QString ipPrefix_ = QStringLiteral("Printer IP: ");
    std::unique_ptr<Ui::PrinterWifiSetup> ui_;
    Translation* translation_;
    bool passwordHidden_ = true;
    bool busy_ = false;
};
