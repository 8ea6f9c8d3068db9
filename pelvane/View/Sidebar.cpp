/*
 * Turns the values a presenter hands over into texts, colours, pictures and visibility of the main
 * window's widgets. The functions in SidebarRules make the choices from plain values, and the
 * Sidebar methods write the outcome to the form. The last status and the resin's name and code are
 * remembered here, the first to tell a change from a repeat, the others to fit the resin line
 * again on a resize. Other variable values are not kept, so a language change sets the fixed texts
 * and then asks for the rest through signalRefreshUIContent.
 */
#include "View/Sidebar.h"

#include <QDebug>
#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

#include "Common/EnumText.h"
#include "Common/JovConfigWrapper.h"
#include "Common/StringHelper.h"
#include "Common/TimeExtension.h"
#include "Common/Translation.h"
#include "Setting/PrinterSetting.h"
#include "View/Fonts/CustomFont.h"
#include "View/main_jov.h"
#include "ui_main_jov.h"

namespace SidebarRules {

// The bounds are inclusive and must stay in rising order, as the first match wins: 10 gives a bar
// of 12, 11 gives 23, and 71 or more a full bar. A negative percentage falls into the lowest step.
ResinLevelStep ResinLevelStepOf(int remainingPercent) {
    if (remainingPercent <= 10) return {12, "#ff0808"};
    if (remainingPercent <= 30) return {23, "#ff9708"};
    if (remainingPercent <= 50) return {46, "#ff9708"};
    if (remainingPercent <= 70) return {69, "#0d65a9"};
    return {100, "#0d65a9"};
}

// Both rules are written each time because setStyleSheet replaces the widget's whole sheet; a
// chunk rule alone would lose the grey track.
QString ResinLevelStyle(const ResinLevelStep& step) {
    return QStringLiteral(
               "QProgressBar{\nborder: none;\nbackground-color: #c3c3c3;\n}\n"
               "QProgressBar::chunk{\nbackground-color: %1;\n}")
        .arg(QLatin1String(step.colour));
}

// The two-argument arg() fills both places in one pass, so a "%2" inside a name is not taken for a
// place to fill.
ResinLine ResinLineOf(const QString& name, const QString& code, const QString& unknownText) {
    if (name.isEmpty() || code.isEmpty()) return {unknownText, false};
    return {QStringLiteral("%1 - %2").arg(name, code), true};
}

QString FitResinLine(const QString& name, const QString& code, const QString& line,
                     const QFontMetrics& metrics, int roomPx) {
    if (metrics.horizontalAdvance(line) <= roomPx) return line;
    if (!name.isEmpty() && !code.isEmpty()) {
        const QString tail = QStringLiteral(" - %1").arg(code);
        // The code's part is measured first and the name gets what is left: with 120 px of room
        // and a tail of 30 px, the name is cut to 90 px.
        const int nameRoom = roomPx - metrics.horizontalAdvance(tail);
        // The joined text is measured again below, since the widths of two pieces need not add up
        // exactly to the width of the whole.
        const QString shortName = metrics.elidedText(name, Qt::ElideRight, nameRoom);
        // An empty result: not even the ellipsis has room beside the code.
        if (!shortName.isEmpty() && metrics.horizontalAdvance(shortName + tail) <= roomPx)
            return shortName + tail;
    }
    return metrics.elidedText(line, Qt::ElideRight, roomPx);
}

QString EstimatedTimeLeftText(int seconds, int thresholdMinutes, const QString& lessThanText) {
    // The comparison is strict: with a threshold of 5, 299 seconds read as less than 5 minutes,
    // while 300 are shown as a time.
    if (seconds < thresholdMinutes * 60)
        return ReplaceFirst(lessThanText, QStringLiteral("%p%"), QString::number(thresholdMinutes));
    return TimeExtension::SecondToString(seconds);
}

// Takes a plain int, so a value outside the enumeration also gets the neutral grey of the default
// case.
const char* StatusColourOf(int status) {
    switch (status) {
        case PRINTER_STATUS_PRINTING:
            return "#6498c0";
        case PRINTER_STATUS_PAUSE:
            return "#f49c0f";
        case PRINTER_STATUS_ERROR:
            return "#d54040";
        default:
            return "#545454";
    }
}

QString StatusStyleOf(int status) {
    return QStringLiteral(
               "QLabel{             background:transparent;             border: none;        "
               "     color: %1;             }")
        .arg(QLatin1String(StatusColourOf(status)));
}

// In each filled look exactly one of code and codeKey is set, which SetTank relies on when it
// picks between them. On false, look is left as it was and must not be read.
bool TankLookOf(int tank, TankLook& look) {
    switch (tank) {
        case TANK_ZQF:
            look = {"TZ", nullptr, "L_TANK_ZQFTM", ":/tools/references/img_tank_tz.png"};
            return true;
        case TANK_TF:
            look = {"TF", nullptr, "L_TANK_TFLON", ":/tools/references/img_tank_tf.png"};
            return true;
        // An unknown tank is a case of its own and returns true, so it replaces the former tank's
        // texts and icon; the default case leaves them standing.
        case TANK_UNKNOWN:
            look = {nullptr, "L_UNKNOWN_TANK", nullptr, nullptr};
            return true;
        default:
            return false;
    }
}

}  // namespace SidebarRules

namespace {

// The same blue as the printing status text, #6498c0, so the two have to be changed together.
const QColor kRingHighlight(100, 152, 192);
const QColor kRingPaused(171, 171, 171);
// The resin line's room until the window has laid its label out.
constexpr int kResinLineWidthPx = 120;

}  // namespace

Sidebar::Sidebar(Ui::main_jov* form, QWidget* parent)
    : QObject(parent), form_(form), translation_(Translation::Instance()) {
    connect(translation_, &Translation::signalLanguageChanged, this, &Sidebar::UpdateLanguage);
    // The cast gives null for any other parent; the side bar then works, but visibility has to be
    // reported by calling onSideBarVisibleChanged.
    if (auto* window = qobject_cast<main_jov*>(parent))
        connect(window, &main_jov::signalSideBarVisibleChanged, this,
                &Sidebar::onSideBarVisibleChanged);
    // Connected before the setChecked() below, so that a button checked in the form also closes
    // the drawer through the slot.
    connect(form_->btn_InfoDrawer, &QPushButton::toggled, this, &Sidebar::BtnInfoDrawer_Toggled);
    form_->lb_Resin->installEventFilter(this);
    form_->btn_InfoDrawer->setChecked(false);
    form_->label_ErrorImage->setPixmap(QPixmap(":/tools/references/-eg-ic_warning.png"));
    form_->label_Error_Description->setWordWrap(true);
    form_->frame_Printing->hide();
    InitProgressBar();
    // Nothing can be connected yet to an object still being built, so the refresh signal sent from
    // here reaches no one. The starting values are therefore set explicitly below.
    UpdateLanguage();
    SetStatus(static_cast<PrinterStatus>(lastStatus_));
    // Until the presenter's first report: no printer, in place of the
    // form's sample contents.
    SetPrinterInfo(PRINTER_NONE, QString(), CONNECTOR_VIRTUAL, QString());
    // SetStatus above was given the status already stored and returned before its own clearing, so
    // the error texts are emptied here.
    ClearErrorTexts();
    SetErrorVisible(false);
    SetResin(QString(), QString());
    SetTank(TANK_UNKNOWN);
    SetTankVisible(false);
}

QString Sidebar::Text(const char* key) const {
    return translation_->GetText(QLatin1String(key));
}

// This puts the headline back to 20 px whatever its length. SetStatusText has to follow to fit it
// again, which the reply to signalRefreshUIContent brings about.
void Sidebar::SetFonts() {
    const CustomFont& fonts = CustomFont::Instance();
    fonts.SetFont(form_->sideBar_tabControl, CustomFont::Regular, 14);
    fonts.SetFont(form_->lb_PrinterStatus, CustomFont::Medium, 20);
    fonts.SetFont(form_->lb_Resin, CustomFont::Medium, 16);
    fonts.SetFont(form_->lb_Tank, CustomFont::Medium, 16);
    fonts.SetFont(form_->label_ErrorCode, CustomFont::Light, 10);
    for (QWidget* widget :
         {static_cast<QWidget*>(form_->lb_SN), static_cast<QWidget*>(form_->lb_Version),
          static_cast<QWidget*>(form_->lb_ElapsedTime),
          static_cast<QWidget*>(form_->lb_ElapsedTimeTitle),
          static_cast<QWidget*>(form_->lb_EstimatedTimeLeft),
          static_cast<QWidget*>(form_->lb_EstimatedTimeLeftTitle),
          static_cast<QWidget*>(form_->lb_ResinT), static_cast<QWidget*>(form_->lb_TankT),
          static_cast<QWidget*>(form_->lb_TankName), static_cast<QWidget*>(form_->label_ErrorTitle),
          static_cast<QWidget*>(form_->label_Error_Description)})
        fonts.SetFont(widget, CustomFont::Regular, 12);
}

void Sidebar::InitProgressBar() {
    QRoundProgressBar* ring = form_->RoundBar_PrintProgress;
    ring->setFont(CustomFont::Instance().GetFont(CustomFont::Regular, 30));
    ring->setDecimalPlaces(0);
    ring->setValueFormat(QStringLiteral("%v"));
    ring->setBarThicknessRatio(0.85);
    ring->setTextOffset(0, -8);
    ring->setUnitsText(QStringLiteral("%"));
    ring->setUnitsOffset(0, 40);
    ring->setUnitsFontSize(11);
    ring->setRange(0, 99);
    // A starting value only: the constructor has hidden the printing box by now, and
    // SetPrintProgress brings the real one.
    ring->setValue(25);
    QPalette palette = ring->palette();
    palette.setColor(QPalette::Base, QColor(195, 195, 195));
    palette.setColor(QPalette::Shadow, QColor(195, 195, 195));
    palette.setColor(QPalette::Highlight, kRingHighlight);
    palette.setColor(QPalette::Text, QColor(84, 84, 84));
    palette.setColor(QPalette::Window, QColor(248, 248, 248));
    palette.setColor(QPalette::AlternateBase, QColor(248, 248, 248));
    ring->setPalette(palette);
}

// The title and colon stay, without a code behind them; SetError writes the same prefix and
// appends the code.
void Sidebar::ClearErrorTexts() {
    form_->label_Error_Description->clear();
    form_->label_ErrorCode->setText(Text("L_ERROR_CODE") + ":");
}

void Sidebar::SetStatusText(const QString& text) {
    // The headline keeps its 20 px where it fits and steps down to 14 px for
    // a longer translation in the side bar's fixed width.
    QLabel* label = form_->lb_PrinterStatus;
    label->setText(text);
    // A label that is not visible may not have its final width. Room 0 switches the fitting off,
    // and the text stays at 20 px until it is set again on screen.
    const int room = label->isVisible() ? label->contentsRect().width() : 0;
    // Tries one pixel size after another: a text that first fits at 18 is measured at 20, 19 and
    // 18. At 14 the search ends even if the text is still too wide.
    int size = 20;
    while (size > 14 && room > 0 &&
           QFontMetrics(CustomFont::Instance().GetFont(CustomFont::Medium, size))
                   .horizontalAdvance(text) > room)
        --size;
    CustomFont::Instance().SetFont(label, CustomFont::Medium, size);
}

void Sidebar::SetStatus(PrinterStatus status) {
    SetStatusText(PrinterStatusToText(status));
    // The text is set before this test because ShowSending or a language change may have altered
    // it under an unchanged status. The colours need no second setting.
    if (status == lastStatus_) return;
    lastStatus_ = status;
    // On entering the error status the old texts are left alone, as SetError supplies the new ones
    // separately.
    if (status != PRINTER_STATUS_ERROR) ClearErrorTexts();
    form_->lb_PrinterStatus->setStyleSheet(SidebarRules::StatusStyleOf(status));
    QRoundProgressBar* ring = form_->RoundBar_PrintProgress;
    QPalette palette = ring->palette();
    palette.setColor(QPalette::Highlight,
                     status == PRINTER_STATUS_PAUSE ? kRingPaused : kRingHighlight);
    ring->setPalette(palette);
    ring->update();
}

// lastStatus_ and the colours stay untouched, so a later SetStatus with the same status is enough
// to bring the normal text back.
void Sidebar::ShowSending() {
    SetStatusText(Text("L_SENDING_JOB"));
}

void Sidebar::SetPrinterInfo(int printerType, const QString& serialNumber, int connectorKind,
                             const QString& engineVersion) {
    QString name;
    // A message thrown by the lookup leaves the name empty, and the rest of the printer box is
    // still filled in.
    try {
        name = JovConfigWrapper::Instance().toPrinterName(printerType);
    } catch (const char* message) {
        qWarning() << message;
    }
    form_->lb_PrinterName->setText(name);
    form_->lb_PrinterImage->setPixmap(
        PrinterSetting::GetPrinterThumbnail(printerType).pixmap(QSize(48, 64), QIcon::Normal));
    form_->lb_SN->setText(QStringLiteral("%1:%2").arg(Text("L_SN"), serialNumber));
    form_->lb_Version->setText(
        QStringLiteral("%1:%2").arg(Text("L_VERSION").toLower(), engineVersion));
    // Only network and USB have a picture. For other kinds, such as the virtual one the
    // constructor passes, the icon is hidden so that an earlier printer's does not remain.
    if (connectorKind == CONNECTOR_NETWORK || connectorKind == CONNECTOR_USB) {
        form_->lb_ConnectType->setPixmap(QPixmap(
            connectorKind == CONNECTOR_NETWORK ? ":/tools/references/ic_printer_status_wifi.png"
                                               : ":/tools/references/ic_printer_status_usb.png"));
        form_->lb_ConnectType->show();
    } else {
        form_->lb_ConnectType->hide();
    }
}

// The two texts are stored apart rather than as a finished line, because fitting shortens the name
// alone and the unknown text has to follow the language.
void Sidebar::SetResin(const QString& name, const QString& code) {
    resinName_ = name;
    resinCode_ = code;
    ShowResinLine();
}

void Sidebar::ShowResinLine() {
    const SidebarRules::ResinLine line =
        SidebarRules::ResinLineOf(resinName_, resinCode_, Text("L_UNKNOWN_RESIN"));
    form_->pg_Resin->setVisible(line.levelShown);
    QLabel* label = form_->lb_Resin;
    // The label spans the resin box and ignores its text's width, so the
    // width the layout gave it is the room; before the first layout, the
    // box's design room.
    const int room = label->testAttribute(Qt::WA_Resized) || label->isVisible()
                         ? label->contentsRect().width() - 2 * label->margin()
                         : kResinLineWidthPx;
    const QString shown = SidebarRules::FitResinLine(resinName_, resinCode_, line.text,
                                                     QFontMetrics(label->font()), room);
    label->setText(shown);
    label->setToolTip(line.text);
}

// By the time a resize event is delivered the label already has its new width. The event is passed
// on, not consumed, so the label still handles it.
bool Sidebar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_->lb_Resin && event->type() == QEvent::Resize) ShowResinLine();
    return QObject::eventFilter(watched, event);
}

// The bar shows the step's value and not the percentage itself: 65 percent remaining gives a bar
// of 69.
void Sidebar::SetResinLevel(int remainingPercent) {
    const SidebarRules::ResinLevelStep step = SidebarRules::ResinLevelStepOf(remainingPercent);
    form_->pg_Resin->setValue(step.value);
    form_->pg_Resin->setStyleSheet(SidebarRules::ResinLevelStyle(step));
}

void Sidebar::SetTank(TankType tank) {
    SidebarRules::TankLook look;
    // Leaving here keeps the previous tank on show, complete with its film name and icon.
    if (!SidebarRules::TankLookOf(tank, look)) return;
    form_->lb_Tank->setText(look.code ? QString::fromLatin1(look.code) : Text(look.codeKey));
    form_->lb_TankName->setText(look.filmKey ? QStringLiteral("(%1)").arg(Text(look.filmKey))
                                             : QString());
    if (look.image) {
        form_->lb_TankIcon->setPixmap(QPixmap(QString::fromLatin1(look.image)));
        form_->lb_TankIcon->show();
    } else {
        form_->lb_TankIcon->hide();
    }
}

void Sidebar::SetTankVisible(bool visible) {
    form_->frame_Tank->setVisible(visible);
}

// Fills in the texts only; whether the box is on screen is decided by SetErrorVisible.
void Sidebar::SetError(const QString& code, const QString& message) {
    form_->label_Error_Description->setText(message);
    form_->label_ErrorCode->setText(Text("L_ERROR_CODE") + ":" + code);
}

void Sidebar::SetErrorVisible(bool visible) {
    form_->frame_ErrorCode->setVisible(visible);
}

void Sidebar::SetPrintingVisible(bool visible) {
    form_->frame_Printing->setVisible(visible);
}

bool Sidebar::IsPrintingVisible() const {
    return form_->frame_Printing->isVisible();
}

void Sidebar::SetElapsedTime(int seconds) {
    form_->lb_ElapsedTime->setText(TimeExtension::SecondToString(seconds));
}

void Sidebar::SetEstimatedTimeLeft(int seconds) {
    form_->lb_EstimatedTimeLeft->setText(SidebarRules::EstimatedTimeLeftText(
        seconds, minutesThreshold_, Text("L_LESS_THAN_MINUTES")));
}

void Sidebar::SetPrintProgress(int percent) {
    form_->RoundBar_PrintProgress->setValue(percent);
}

void Sidebar::UpdateLanguage() {
    SetFonts();
    form_->lb_ResinT->setText(Text("L_RESIN"));
    form_->lb_TankT->setText(Text("L_TANK"));
    form_->sideBar_tabControl->setTabText(0, Text("W_InfomationBox"));
    form_->lb_ElapsedTimeTitle->setText(Text("L_ELAPSED_TIME"));
    form_->lb_EstimatedTimeLeftTitle->setText(Text("L_PRINT_ESTIMATED_LEFT"));
    form_->label_ErrorTitle->setText(Text("L_PRINTER_ERROR_TITLE"));
    // Sent last, so that texts set in reply are measured in the fonts chosen above.
    emit signalRefreshUIContent();
}

void Sidebar::BtnInfoDrawer_Toggled(bool checked) {
    form_->frame_PrinterInfo->setVisible(checked);
}

// Passed on as a signal of this class, so a listener needs to know the side bar but not the main
// window.
void Sidebar::onSideBarVisibleChanged(bool visible) {
    emit signalVisibleChanged(visible);
}
