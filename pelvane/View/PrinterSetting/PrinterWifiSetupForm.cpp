/*
 * Shows the printer's name and network state and turns clicks into signals, without calling the
 * printer itself. Showing the dialog emits signalVisibilityChanged, the cue for its presenter to
 * load the data, and the answers come back through the Show and Set methods. Two pieces of state
 * steer the input: busy_ holds back new requests, and the label of the connect button decides
 * whether a click joins or leaves a network. UpdateLanguage must have run before the labels are
 * compared or rebuilt, so the constructor ends with it.
 */
#include "View/PrinterSetting/PrinterWifiSetupForm.h"

#include <QCloseEvent>
#include <QSignalBlocker>

#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "View/AskMessageBox.h"
#include "View/Fonts/CustomFont.h"
#include "ui_PrinterWifiSetup.h"

PrinterWifiSetupForm::PrinterWifiSetupForm(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::PrinterWifiSetup>()),
      translation_(Translation::Instance()) {
    // setupUi also connects slots named on_object_signal by name. The rename button and the name
    // field depend on this: renaming on_btn_ChangePtrName_clicked or
    // on_text_PrinterName_textChanged would cut them off without a compile error.
    ui_->setupUi(this);
    MakeFramelessWithShadow(this);

    ui_->cb_WifiNetwork->installEventFilter(this);
    connect(ui_->cb_WifiNetwork, &WifiApComboBox::signalSearchApList, this, [this] {
        if (!busy_) emit signalSearchApList();
    });
    // Connected by hand, since the slot's name, with its capital O, does not fit the pattern that
    // setupUi connects.
    connect(ui_->cb_WifiNetwork, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PrinterWifiSetupForm::On_cb_WifiNetwork_CurrentIndexChanged);
    // Must agree with the initial passwordHidden_ = true, or the first click on the eye would
    // change nothing.
    ui_->text_Password->setEchoMode(QLineEdit::Password);

    // Centres the dialog by size: an owner 1000 wide and a dialog 400 wide give x = 500 - 200 =
    // 300.
    if (QWidget* owner = parentWidget())
        move(owner->width() / 2 - width() / 2, owner->height() / 2 - height() / 2);

    connect(ui_->btn_Exit, &QPushButton::clicked, this, &QWidget::close);
    connect(ui_->btn_Exit_2, &QPushButton::clicked, this, &QWidget::close);
    connect(ui_->btn_ConnectPtr, &QPushButton::clicked, this,
            &PrinterWifiSetupForm::OnConnect_Clicked);
    connect(ui_->btn_EyeClosed, &QPushButton::clicked, this,
            &PrinterWifiSetupForm::OnEyeClosed_Clicked);
    connect(translation_, &Translation::signalLanguageChanged, this,
            &PrinterWifiSetupForm::UpdateLanguage);
    UpdateLanguage();
}

PrinterWifiSetupForm::~PrinterWifiSetupForm() = default;

// Installed on the access-point list alone, so the watched object needs no check. Without it,
// scrolling over the list would change the selection, and each change emits signalApSelected,
// which costs a printer request.
bool PrinterWifiSetupForm::eventFilter(QObject*, QEvent* event) {
    return event->type() == QEvent::Wheel;
}

void PrinterWifiSetupForm::closeEvent(QCloseEvent* event) {
    emit signalVisibilityChanged(false);
    event->accept();
}

void PrinterWifiSetupForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit signalVisibilityChanged(true);
}

void PrinterWifiSetupForm::OnConnect_Clicked() {
    if (busy_) return;
    // The label is the only record of the connection here, so connectText_ and disconnectText_
    // must differ in every language.
    if (ui_->btn_ConnectPtr->text() == connectText_)
        emit signalConnectToAp(ui_->cb_WifiNetwork->currentText(), ui_->text_Password->text());
    else
        emit signalDisconnectAp();
}

void PrinterWifiSetupForm::OnEyeClosed_Clicked() {
    if (passwordHidden_) {
        ui_->text_Password->setEchoMode(QLineEdit::Normal);
        ui_->btn_EyeClosed->setStyleSheet(
            "border: none; border-image: url(:/tools/references/btn-eye-normal.png);");
    } else {
        ui_->text_Password->setEchoMode(QLineEdit::Password);
        ui_->btn_EyeClosed->setStyleSheet(
            "border: none; border-image: url(:/tools/references/btn-eye-close-normal.png);");
    }
    // The flag holds the state before the click until here; both branches above rely on that.
    passwordHidden_ = !passwordHidden_;
    repaint();
}

void PrinterWifiSetupForm::On_cb_WifiNetwork_CurrentIndexChanged(int) {
    emit signalApSelected(ui_->cb_WifiNetwork->currentText());
}

void PrinterWifiSetupForm::OnPopupCbx_Clicked() {
    ui_->cb_WifiNetwork->showPopup();
}

void PrinterWifiSetupForm::ShowApList(const QStringList& names) {
    ui_->cb_WifiNetwork->ShowList(names);
}

void PrinterWifiSetupForm::SetBusy(bool busy) {
    // The flag does not count: one SetBusy(false) ends the state however many calls set it.
    // Overlapping requests are counted by the presenter.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
    // Same rule as in on_text_PrinterName_textChanged: a rename needs an idle form and a name that
    // is not empty.
    ui_->btn_ChangePtrName->setEnabled(!busy && !ui_->text_PrinterName->text().isEmpty());
}

void PrinterWifiSetupForm::on_btn_ChangePtrName_clicked() {
    if (busy_) return;
    const QString name = ui_->text_PrinterName->text();
    if (!name.isEmpty()) emit signalChangePtrName(name);
}

void PrinterWifiSetupForm::ShowNameChanged() {
    AskMessageBox box(translation_->GetText("L_SETUP_PRINTER_NAME"), QString(),
                      translation_->GetText("M_CHANGE_SUCCESS"), AskMessageBox::YES,
                      AskMessageBox::INFORMATION, nullptr);
    box.SetYesButtonText(translation_->GetText("B_OK"));
    box.Exec();
}

void PrinterWifiSetupForm::on_text_PrinterName_textChanged(const QString& text) {
    ui_->btn_ChangePtrName->setEnabled(!busy_ && !text.isEmpty());
}

void PrinterWifiSetupForm::SetPrinterName(const QString& name) {
    // A changed text emits textChanged, which also updates the rename button.
    ui_->text_PrinterName->setText(name);
}

void PrinterWifiSetupForm::ShowConnectedAp(const QString& ssid, const QString& ip) {
    {
        // The network in use is not being chosen: its security is not asked.
        const QSignalBlocker blocker(ui_->cb_WifiNetwork);
        ui_->cb_WifiNetwork->clear();
        ui_->cb_WifiNetwork->addItem(ssid);
        ui_->cb_WifiNetwork->setCurrentText(ssid);
    }
    // The list and the key stay locked until ShowDisconnectedAp, so another network can be chosen
    // only after leaving this one.
    ui_->cb_WifiNetwork->setEnabled(false);
    ui_->lb_PrinterIP->setText(ipPrefix_ + ip);
    // From now on a click on the button emits signalDisconnectAp.
    ui_->btn_ConnectPtr->setText(disconnectText_);
    ui_->text_Password->setEnabled(false);
}

void PrinterWifiSetupForm::ShowDisconnectedAp() {
    // Signals are not blocked here: clearing a filled list emits signalApSelected with an empty
    // name, which the presenter ignores.
    ui_->cb_WifiNetwork->clear();
    ui_->cb_WifiNetwork->setEnabled(true);
    ui_->lb_PrinterIP->setText(ipPrefix_);
    ui_->btn_ConnectPtr->setText(connectText_);
    ui_->btn_ConnectPtr->setEnabled(true);
    ui_->text_Password->setEnabled(true);
    ui_->text_Password->clear();
}

void PrinterWifiSetupForm::SetPasswordEnabled(bool enabled) {
    ui_->text_Password->setEnabled(enabled);
    // OnConnect_Clicked sends the field's text even when it is disabled. Emptying it keeps a key
    // typed for one network from going out with the join of an open one.
    if (!enabled) ui_->text_Password->clear();
}

void PrinterWifiSetupForm::UpdateLanguage() {
    const CustomFont& fonts = CustomFont::Instance();
    fonts.SetFont(ui_->lb_Title, CustomFont::Light, 14);
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui_->lb_PrinterNameT, ui_->text_PrinterName, ui_->btn_ChangePtrName,
             ui_->lb_WifiNetworkT, ui_->cb_WifiNetwork, ui_->lb_PasswordT, ui_->text_Password,
             ui_->btn_ConnectPtr, ui_->lb_PrinterIP, ui_->btn_Exit_2})
        fonts.SetFont(w, CustomFont::Regular, 14);
    fonts.SetFont(ui_->lb_WifiNetworkMsg, CustomFont::Regular, 12);

    Translation* t = translation_;
    ui_->lb_Title->setText(t->GetText("L_SETUP_PRINTER_TITLE"));
    ui_->lb_PrinterNameT->setText(t->GetText("L_SETUP_PRINTER_NAME") + ":");
    ui_->text_PrinterName->setPlaceholderText(t->GetText("L_SETUP_PRINTER_NAME_TEXT"));
    ui_->btn_ChangePtrName->setText(t->GetText("B_SETUP_PRINTER_UPDATE_NAME"));
    ui_->lb_WifiNetworkT->setText(t->GetText("L_SELECT_WIFI_NETWORK"));
    ui_->lb_WifiNetworkMsg->setText(t->GetText("L_SELECT_WIFI_NETWORK_DESC"));
    ui_->lb_PasswordT->setText(t->GetText("M_SIGNIN_PW") + ":");
    ui_->text_Password->setPlaceholderText(t->GetText("M_SIGNIN_PW"));
    ui_->btn_ConnectPtr->setText(t->GetText("B_CONNECT"));
    ui_->lb_PrinterIP->setText(t->GetText("L_SETUP_PRINTER_PRINTERIP"));
    ui_->btn_Exit_2->setText(t->GetText("B_EXIT"));

    ipPrefix_ = t->GetText("L_PRINTER") + " IP:";
    // Taken from the same key as the button's label above, as OnConnect_Clicked compares the two.
    connectText_ = t->GetText("B_CONNECT");
    disconnectText_ = t->GetText("L_DISCONNECT");
}
