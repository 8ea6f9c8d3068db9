#pragma once
// Paints a printer-list row as a card (thumbnail, three text lines, a Wi-Fi
// and a USB button) from its PrinterItemData and turns a release over an
// active button into a signal with the row.
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QStyledItemDelegate>

#include "View/PrinterSetting/PrinterItemData.h"

class PrinterItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    static constexpr int kRowHeight = 73;

    explicit PrinterItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    /// The row's record; empty texts and false flags when it holds none.
    static PrinterItemData ItemData(const QModelIndex& index);

    // Row geometry relative to the option rectangle's top-left corner.
    static QRect ThumbnailRect(const QRect& row);
    static QRect LineRect(const QRect& row, int line);  ///< line 1 to 3
    static QRect WifiDrawRect(const QRect& row);
    static QRect UsbDrawRect(const QRect& row);
    /// The buttons react 2 pixels below where they are drawn.
    static QRect WifiHitRect(const QRect& row);
    static QRect UsbHitRect(const QRect& row);

    /// The hover flags shared by every row and every delegate.
    static bool WifiHovered();
    static bool UsbHovered();

  signals:
    void signalWifi_Clicked(int index);
    void signalUsb_Clicked(int index);
    void signalRepaint();

  private:
    QPoint mousePos_;
    QPixmap usbNormal_, usbHover_, usbDisabled_;
    QPixmap wifiNormal_, wifiHover_, wifiDisabled_;
};
