/*
 * Builds the dialog's widgets, turns clicks on its buttons and list rows into signals, and
 * displays what the public setters hand it. A connect click first emits a request whose allow flag
 * the receiver may clear, and only then the connect signal itself. A search shows as
 * ShowSearching, repeated SetSearchProgress calls and ShowSearchResult, with searching_ choosing
 * the card's text throughout. Showing and closing emit signalVisibilityChanged, on which the
 * presenter refreshes the card or ends its work. The configuration is reached through Config(),
 * which can return null, so each use has a fallback.
 */
#include "View/PrinterSetting/PrinterConnectionForm.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QUrl>
#include <QtDebug>

#include <algorithm>

#include "Common/JovConfigWrapper.h"
#include "Common/StringHelper.h"
#include "Common/Translation.h"
#include "Common/WaitCursor.h"
#include "Common/WidgetHelper.h"
#include "Controller/Printer/PrinterModels.h"
#include "Setting/PrinterSetting.h"
#include "View/Fonts/CustomFont.h"
#include "View/PrinterSetting/PrinterItemDelegate.h"
#include "View/PrinterSetting/PrinterWifiSetupForm.h"
#include "ui_PrintConnections.h"

namespace {

const char* const kThinScrollBar =
    "QScrollBar:vertical { border: none; background: #ededed; width: 6px; margin: 6px 0 6px 0;"
    " border-radius: 3px; }\n"
    "QScrollBar::handle:vertical { background: #6498c0; min-height: 6px; border-radius: 3px; }\n"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { border: none; height: 0px; }\n"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }\n";

// Turns a thrown message into a logged warning and null, so the dialog still opens without a
// configuration. Callers must test the pointer.
JovConfigWrapper* Config() {
    try {
        return &JovConfigWrapper::Instance();
    } catch (const char* message) {
        qWarning() << message;
    }
    return nullptr;
}

QString PrinterName(int type) {
    JovConfigWrapper* config = Config();
    return config ? config->toPrinterName(type) : QString();
}

// The configuration gives a plain int; PrinterModelOf turns it into the enum value. Without a
// configuration PRINTER_NONE is looked up instead.
PrinterType PrinterTypeOf(const QString& name) {
    JovConfigWrapper* config = Config();
    const int type = config ? config->toPrinterType(name) : PRINTER_NONE;
    return PrinterModelOf(type).type;
}

}  // namespace

PrinterConnectionForm::PrinterConnectionForm(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::PrintConnections>()) {
    // Qt has to know the type by name before a queued signal can carry it.
    qRegisterMetaType<PrinterItemData>("PrinterItemData");
    ui_->setupUi(this);
    MakeFramelessWithShadow(this);

    // The form is the parent of the model and the delegate and so deletes them; the list view
    // takes ownership of neither.
    model_ = new QStandardItemModel(this);
    delegate_ = new PrinterItemDelegate(this);
    connect(delegate_, &PrinterItemDelegate::signalWifi_Clicked, this,
            &PrinterConnectionForm::OnListWifiConnect_Clicked);
    connect(delegate_, &PrinterItemDelegate::signalUsb_Clicked, this,
            &PrinterConnectionForm::OnListUsbConnect_Clicked);
    connect(delegate_, &PrinterItemDelegate::signalRepaint, ui_->list_Printer,
            qOverload<>(&QWidget::repaint));
    ui_->list_Printer->setItemDelegate(delegate_);
    ui_->list_Printer->setModel(model_);
    ui_->list_Printer->setEditTriggers(QAbstractItemView::NoEditTriggers);

    ui_->cb_VirtualPrinter->installEventFilter(this);
    // Has to run before currentIndexChanged is connected below: adding the first item selects it,
    // which would otherwise enable the connect button with nothing chosen by the user.
    InitVirtualPrinterList();

    ui_->list_Printer->verticalScrollBar()->setStyleSheet(kThinScrollBar);

    ui_->frame_2->show();
    ui_->frame_3->hide();
    ui_->pg_Search->hide();
    ui_->label->setStyleSheet(
        "border-image:url(\":/tools/references/ic-no-connected-printer-card.png\");\n"
        "color: #535353;");

    connect(ui_->btn_Exit, &QPushButton::clicked, this, &QWidget::close);
    connect(ui_->btn_SetWifi, &QPushButton::clicked, this,
            &PrinterConnectionForm::OnSetupWifi_Clicked);
    connect(ui_->btn_Scan, &QPushButton::clicked, this, &PrinterConnectionForm::OnScan_Clicked);
    connect(ui_->btn_ConnectVirtual, &QPushButton::clicked, this,
            &PrinterConnectionForm::OnConnectVirtual_Clicked);
    connect(ui_->cb_VirtualPrinter, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PrinterConnectionForm::CbVirtualPrinter_CurrentIndexChanged);

    // Must be set before UpdateLanguage, which reads its texts through this pointer. The direct
    // call below supplies the first texts, as the signal only reports later changes.
    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this,
            &PrinterConnectionForm::UpdateLanguage);
    UpdateLanguage();

    // Centres the dialog by the owner's size: an owner 1000 wide and a dialog 400 wide give x =
    // 500 - 200 = 300.
    if (QWidget* owner = parentWidget())
        move(owner->width() / 2 - width() / 2, owner->height() / 2 - height() / 2);
}

// Defaulted here and not in the header, because unique_ptr needs the complete Ui::PrintConnections
// to delete it and the header only declares that class.
PrinterConnectionForm::~PrinterConnectionForm() = default;

void PrinterConnectionForm::InitVirtualPrinterList() {
    JovConfigWrapper* config = Config();
    const int group = config ? config->GetSupportedPrinterGroup() : 0;
    // Any group other than 0 selects list 1; group 0, also used when there is no configuration,
    // selects list 0.
    for (int type : VirtualPrinterList(group != 0 ? 1 : 0))
        ui_->cb_VirtualPrinter->addItem(PrinterName(type));
    // Leaves nothing selected, so the placeholder that UpdateLanguage sets can show.
    ui_->cb_VirtualPrinter->setCurrentIndex(-1);
}

// The watched object is not checked, so installing this filter on a second widget would block its
// wheel as well.
bool PrinterConnectionForm::eventFilter(QObject*, QEvent* event) {
    return event->type() == QEvent::Wheel;
}

// Runs on close() but not on a plain hide(), which is why OnSetupWifi_Clicked emits the signal
// itself.
void PrinterConnectionForm::closeEvent(QCloseEvent* event) {
    emit signalVisibilityChanged(false);
    event->accept();
}

void PrinterConnectionForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit signalVisibilityChanged(true);
}

// An index of -1 leaves the button as it is; it does not disable it.
void PrinterConnectionForm::CbVirtualPrinter_CurrentIndexChanged(int index) {
    if (index != -1) ui_->btn_ConnectVirtual->setEnabled(true);
}

void PrinterConnectionForm::OnConnectVirtual_Clicked() {
    const PrinterType type = PrinterTypeOf(ui_->cb_VirtualPrinter->currentText());
    bool allow = true;
    // The answer comes back through the reference and is read on the next line, so the receiver
    // must be connected directly; a queued one would answer too late. With no receiver, allow
    // stays true.
    emit signalPrinterTypeChangeRequest(type, allow);
    if (!allow) return;
    // Lives to the end of the function, so it spans the connect signal but not the request before
    // it.
    const WaitCursor wait;
    emit signalConnectToVirtualPrinter(type);
}

void PrinterConnectionForm::ConnectRow(int index, ConnectorType type) {
    // A copy, not a reference into the model: a receiver of the signals below may rebuild the
    // list, and the serial number must survive that.
    const PrinterItemData row = PrinterItemDelegate::ItemData(model_->index(index, 0));
    bool allow = true;
    emit signalPrinterTypeChangeRequest(PrinterTypeOf(row.modelName), allow);
    if (!allow) return;
    if (type == CONNECTOR_USB) qInfo() << "Connect to printer via usb.";
    const WaitCursor wait;
    emit signalConnectToPrinter(type, row.serialNumber);
}

void PrinterConnectionForm::OnListUsbConnect_Clicked(int index) {
    ConnectRow(index, CONNECTOR_USB);
}

void PrinterConnectionForm::OnListWifiConnect_Clicked(int index) {
    ConnectRow(index, CONNECTOR_NETWORK);
}

void PrinterConnectionForm::OnScan_Clicked() {
    emit signalSearchDevices();
}

void PrinterConnectionForm::ShowSearching() {
    // Set before ShowCardText, which picks its text by this flag.
    searching_ = true;
    ui_->btn_Scan->setEnabled(false);
    ui_->pg_Search->setValue(0);
    ui_->pg_Search->show();
    ShowCardText();
    ui_->frame_2->hide();
    ui_->frame_3->show();
}

void PrinterConnectionForm::SetSearchProgress(int percent) {
    ui_->pg_Search->setValue(std::clamp(percent, 0, 100));
}

// Clears searching_ first so that the card text falls back to the no-printer wording. The list is
// replaced even by an empty result, so rows of an earlier scan do not stay behind.
void PrinterConnectionForm::ShowSearchResult(const QList<PrinterItemData>& rows) {
    searching_ = false;
    SetPrinterList(rows);
    ui_->pg_Search->hide();
    ShowCardText();
    ui_->btn_Scan->setEnabled(true);
    ui_->frame_2->setVisible(!rows.isEmpty());
    ui_->frame_3->setVisible(rows.isEmpty());
}

// Also called by UpdateLanguage, so a language change in the middle of a search keeps the
// searching text.
void PrinterConnectionForm::ShowCardText() {
    ui_->label->setText(translation_->GetText(searching_ ? "L_SEARCHING_PRINTERS"
                                                         : "L_NO_CONNECTED_PRINTER_FOUND"));
}

void PrinterConnectionForm::OnSetupWifi_Clicked() {
    auto* form = new PrinterWifiSetupForm(parentWidget());
    // The setup form deletes itself on close, and its destroyed signal then brings this dialog
    // back through OnPopupFormClose.
    form->setAttribute(Qt::WA_DeleteOnClose);
    connect(form, &QObject::destroyed, this, &PrinterConnectionForm::OnPopupFormClose);
    hide();
    emit signalVisibilityChanged(false);
    // Emitted last, with the form already set up and this dialog hidden; the presenter's slot
    // shows the form.
    emit signalSetupWifi_Clicked(form);
}

// Showing runs showEvent, which emits signalVisibilityChanged(true), so nothing needs to be
// emitted here.
void PrinterConnectionForm::OnPopupFormClose() {
    show();
}

void PrinterConnectionForm::SetPrinterList(const QList<PrinterItemData>& rows) {
    // Removing the rows also deletes their items, which the model owns.
    model_->removeRows(0, model_->rowCount());
    for (const PrinterItemData& row : rows) {
        auto* item = new QStandardItem();
        // The whole row is stored under one role; ConnectRow gets it back through
        // PrinterItemDelegate::ItemData.
        item->setData(QVariant::fromValue(row), kPrinterItemRole);
        model_->appendRow(item);
    }
}

void PrinterConnectionForm::SetPrinterInfo(const SearchingResult& printer, int resinLevel) {
    // Two tests steer the card: known means there is a type, real means a network or USB
    // connection. A virtual printer is known but not real, so it shows its type name without
    // serial number or resin.
    const int type = printer.type;
    const bool known = type != PRINTER_NONE;
    const bool real =
        printer.connection == CONNECTOR_NETWORK || printer.connection == CONNECTOR_USB;
    // No printer shows as such: no picture, serial or resin of one.
    ui_->frame_5->setVisible(known);
    ui_->horizontalLayout_Card->setContentsMargins(known ? 1 : 12, 1, 8, 1);
    ui_->lb_PrinterType->setText(known ? PrinterName(type)
                                       : translation_->GetText("L_UNCONNECTED"));
    ui_->frame_PrinterNickName->setVisible(real && PrinterModelOf(type).wifiSetup);
    ui_->lb_SNT->setVisible(real);
    ui_->lb_SN->setVisible(real);
    // Level 0 is a known level and is shown; only a negative one hides the bar.
    const bool resinKnown = real && resinLevel >= 0;
    ui_->lb_Resin->setVisible(resinKnown);
    ui_->pg_Resin->setVisible(resinKnown);
    // Text that is not a valid IPv4 address leaves the label blank.
    ui_->lb_PtrIP->setText(IsValidIPv4Address(printer.address) ? printer.address : QString());
    if (real) {
        ui_->lb_PtrConnectIcon->setPixmap(
            QPixmap(printer.connection == CONNECTOR_NETWORK
                        ? ":/tools/references/ic_printer_status_wifi.png"
                        : ":/tools/references/ic_printer_status_usb.png"));
        ui_->lb_PtrConnectIcon->setVisible(true);
    } else {
        ui_->lb_PtrConnectIcon->setVisible(false);
    }
    ui_->lb_PrinterName->setText(printer.name);
    ui_->lb_SN->setText(printer.serialNumber);
    ui_->lb_CurrentPtrIcon->setPixmap(
        PrinterSetting::GetPrinterThumbnail(type).pixmap(48, 64, QIcon::Normal, QIcon::Off));
    if (resinKnown) SetResinLevel(resinLevel);
}

// The upper bounds belong to their step, and the bar shows the step's value, not the level: 10
// gives 12, 11 gives 23, 50 gives 46 and 71 gives 100.
PrinterConnectionForm::ResinStep PrinterConnectionForm::ResinStepOf(int level) {
    if (level <= 10) return {12, "#ff0808"};
    if (level <= 30) return {23, "#ff9708"};
    if (level <= 50) return {46, "#ff9708"};
    if (level <= 70) return {69, "#0d65a9"};
    return {100, "#0d65a9"};
}

void PrinterConnectionForm::SetResinLevel(int level) {
    const ResinStep step = ResinStepOf(level);
    ui_->pg_Resin->setValue(step.value);
    ui_->pg_Resin->setStyleSheet(QString("QProgressBar{\nborder: none;\nbackground-color: "
                                         "#c3c3c3;\n}\nQProgressBar:chunk{\nbackground-color: "
                                         "%1;\n}\n")
                                     .arg(QLatin1String(step.colour)));
}

void PrinterConnectionForm::SetWifiSetupVisible(bool visible) {
    ui_->btn_SetWifi->setVisible(visible);
}

void PrinterConnectionForm::SetWifiSetupEnabled(bool enabled) {
    ui_->btn_SetWifi->setEnabled(enabled);
}

QString PrinterConnectionForm::ResinShopUrl() {
    JovConfigWrapper* config = Config();
    const QString url = config ? config->getSettingsRegistry("ResinShopUrl", QString()) : QString();
    // Only a web address over HTTPS becomes a link.
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == "https" && !parsed.host().isEmpty()
               ? parsed.toString(QUrl::FullyEncoded)
               : QString();
}

// Runs once from the constructor and again on each language change, so every step must bear
// repeating.
void PrinterConnectionForm::UpdateLanguage() {
    const CustomFont& fonts = CustomFont::Instance();
    fonts.SetFont(ui_->label_T, CustomFont::Light, 14);
    for (QWidget* w :
         {static_cast<QWidget*>(ui_->lb_NameT), static_cast<QWidget*>(ui_->lb_PrinterName),
          static_cast<QWidget*>(ui_->lb_SNT), static_cast<QWidget*>(ui_->lb_SN),
          static_cast<QWidget*>(ui_->lb_Resin), static_cast<QWidget*>(ui_->lb_BuyResin)})
        fonts.SetFont(w, CustomFont::Regular, 12);
    fonts.SetFont(ui_->lb_PrinterType, CustomFont::Medium, 16);
    fonts.SetFont(ui_->lb_PtrIP, CustomFont::Regular, 10);
    fonts.SetFont(ui_->gb_PrinterList, CustomFont::Regular, 14);
    fonts.SetFont(ui_->cb_VirtualPrinter, CustomFont::Regular, 14);

    ui_->label_T->setText(translation_->GetText("L_PRINTER_CONNECTION"));
    ui_->lb_Resin->setText(translation_->GetText("L_RESIN") + ":");
    ui_->btn_Scan->setText(translation_->GetText("B_SCAN"));
    ui_->lb_SNT->setText(translation_->GetText("L_SN") + ":");
    ui_->lb_NameT->setText(translation_->GetText("L_NAME") + ":");
    ui_->gb_PrinterList->setTitle(translation_->GetText("L_PRINTER_LIST"));

    // The combo takes the new line edit and deletes the one it had.
    auto* edit = new QLineEdit(ui_->cb_VirtualPrinter);
    edit->setReadOnly(true);
    // Relies on the combo's font having been set above; moved earlier, the edit would take the old
    // font.
    edit->setFont(ui_->cb_VirtualPrinter->font());
    edit->setPlaceholderText(translation_->GetText("C_VIRTUALPRINTER"));
    // The combo copies its current text into the new edit, so a printer already chosen survives a
    // language change.
    ui_->cb_VirtualPrinter->setLineEdit(edit);

    ui_->label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    ShowCardText();

    ui_->lb_BuyResin->setOpenExternalLinks(true);
    const QString buy = translation_->GetText("L_BUYRESIN").toHtmlEscaped();
    const QString url = ResinShopUrl();
    // Both values are filled in by one arg call. Chained calls would take the "%2" within an
    // encoded "%20" of the address for the second placeholder.
    ui_->lb_BuyResin->setText(
        url.isEmpty() ? buy : QString("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), buy));
}
