/*
 * Draws each list row straight from the record stored under its index and tests mouse positions
 * against the same row rectangle, so the buttons are pictures and not widgets. editorEvent stores
 * the mouse position and asks for a repaint when a button's state under the mouse differs from the
 * shared hover flags; paint then works the flags out again from the stored position and picks the
 * matching picture. Both take their geometry from static helpers that need nothing but the row's
 * rectangle.
 */
#include "View/PrinterSetting/PrinterItemDelegate.h"

#include <QMouseEvent>
#include <QPainter>

#include "Common/JovConfigWrapper.h"
#include "Common/Translation.h"
#include "Controller/Printer/PrinterType.h"
#include "Setting/PrinterSetting.h"
#include "View/Fonts/CustomFont.h"

namespace {

// Set by paint and read by editorEvent, which learns from them which button pictures are on
// screen.
bool wifiHovered = false;
bool usbHovered = false;

// A name that toPrinterType rejects by throwing a const char* becomes PRINTER_NONE, so an unknown
// model does not break off the painting of its row.
int TypeOfModel(const QString& modelName) {
    try {
        return JovConfigWrapper::Instance().toPrinterType(modelName);
    } catch (const char*) {
        return PRINTER_NONE;
    }
}

}  // namespace

PrinterItemDelegate::PrinterItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      usbNormal_(":/tools/references/btn-usb-normal.png"),
      usbHover_(":/tools/references/btn-usb-hover.png"),
      usbDisabled_(":/tools/references/btn-usb-disable.png"),
      wifiNormal_(":/tools/references/btn-wifi-normal.png"),
      wifiHover_(":/tools/references/btn-wifi-hover.png"),
      wifiDisabled_(":/tools/references/btn-wifi-disable.png") {}

PrinterItemData PrinterItemDelegate::ItemData(const QModelIndex& index) {
    const QVariant value = index.data(kPrinterItemRole);
    return value.canConvert<PrinterItemData>() ? value.value<PrinterItemData>() : PrinterItemData();
}

QRect PrinterItemDelegate::ThumbnailRect(const QRect& row) {
    return {row.left() + 5, row.top() + 4, 48, 64};
}

QRect PrinterItemDelegate::LineRect(const QRect& row, int line) {
    switch (line) {
        case 1:
            return {row.left() + 61, row.top() + 8, 155, 16};
        case 2:
            return {row.left() + 61, row.top() + 26, 190, 17};
        default:
            return {row.left() + 61, row.top() + 45, 190, 17};
    }
}

QRect PrinterItemDelegate::WifiDrawRect(const QRect& row) {
    return {row.left() + 254, row.top() + 20, 24, 24};
}

QRect PrinterItemDelegate::UsbDrawRect(const QRect& row) {
    return {row.left() + 294, row.top() + 20, 24, 24};
}

QRect PrinterItemDelegate::WifiHitRect(const QRect& row) {
    return {row.left() + 254, row.top() + 22, 24, 24};
}

QRect PrinterItemDelegate::UsbHitRect(const QRect& row) {
    return {row.left() + 294, row.top() + 22, 24, 24};
}

bool PrinterItemDelegate::WifiHovered() {
    return wifiHovered;
}

bool PrinterItemDelegate::UsbHovered() {
    return usbHovered;
}

void PrinterItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    if (!index.isValid()) return;
    // Paired with the restore at the end: the view passes its painter on to the next row, which
    // must not inherit this pen and font.
    painter->save();
    const PrinterItemData data = ItemData(index);
    const QRect row = option.rect;

    const QPixmap thumbnail = PrinterSetting::GetPrinterThumbnail(TypeOfModel(data.modelName))
                                  .pixmap(48, 64, QIcon::Normal, QIcon::Off);
    painter->drawPixmap(ThumbnailRect(row), thumbnail, QRect(0, 0, 48, 64));

    painter->setPen(QColor("#545454"));
    const CustomFont& fonts = CustomFont::Instance();
    painter->setFont(fonts.GetFont(CustomFont::Regular, 12));
    painter->drawText(LineRect(row, 1), data.modelName);

    Translation* t = Translation::Instance();
    painter->setFont(fonts.GetFont(CustomFont::Light, 12));
    const QString serialLine = QString("%1:%2").arg(t->GetText("L_SN"), data.serialNumber);
    if (data.nickName.isEmpty()) {
        painter->drawText(LineRect(row, 2), serialLine);
    } else {
        painter->drawText(LineRect(row, 2),
                          QString("%1:%2").arg(t->GetText("L_NAME"), data.nickName));
        painter->drawText(LineRect(row, 3), serialLine);
    }

    const QRect wifi = WifiDrawRect(row);
    const QPixmap* wifiImage = &wifiDisabled_;
    // A disabled button keeps its disabled picture wherever the mouse is.
    if (data.wifiEnabled) {
        wifiHovered = wifi.contains(mousePos_);
        wifiImage = wifiHovered ? &wifiHover_ : &wifiNormal_;
    }
    painter->drawPixmap(wifi, *wifiImage, QRect(0, 0, 24, 24));

    const QRect usb = UsbDrawRect(row);
    const QPixmap* usbImage = &usbDisabled_;
    if (data.usbEnabled) {
        usbHovered = usb.contains(mousePos_);
        usbImage = usbHovered ? &usbHover_ : &usbNormal_;
    }
    painter->drawPixmap(usb, *usbImage, QRect(0, 0, 24, 24));
    painter->restore();
}

QSize PrinterItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

bool PrinterItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            break;
        default:
            return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    // The switch has let only mouse events through, so the cast holds; the position is in the same
    // coordinates as option.rect.
    mousePos_ = static_cast<QMouseEvent*>(event)->pos();
    const PrinterItemData data = ItemData(index);
    const bool release = event->type() == QEvent::MouseButtonRelease;
    const bool wifiHit = data.wifiEnabled && WifiHitRect(option.rect).contains(mousePos_);
    if (wifiHit && release) emit signalWifi_Clicked(index.row());
    const bool usbHit = data.usbEnabled && UsbHitRect(option.rect).contains(mousePos_);
    if (usbHit && release) emit signalUsb_Clicked(index.row());
    // Compares with what paint last recorded: when the mouse moves onto an active Wi-Fi button,
    // the hit is true while the flag is still false, and the repaint brings up the hover picture.
    if (usbHit != usbHovered || wifiHit != wifiHovered) emit signalRepaint();
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
