/*
 * Turns a popup request into a signal and opens the popup once names are supplied.
 */
#include "View/PrinterSetting/WifiApComboBox.h"

WifiApComboBox::WifiApComboBox(QWidget* parent) : QComboBox(parent) {}

void WifiApComboBox::showPopup() {
    emit signalSearchApList();
}

void WifiApComboBox::ShowList(const QStringList& names) {
    clear();
    addItems(names);
    // The qualified call matters: a plain showPopup() would only emit the search signal again.
    QComboBox::showPopup();
}
