#include "View/PrinterSetting/WifiApComboBox.h"

WifiApComboBox::WifiApComboBox(QWidget* parent) : QComboBox(parent) {}

void WifiApComboBox::showPopup() {
    QList<QString> names;
    emit signalSearchApList(names);
    clear();
    for (const QString& name : names) addItem(name);
    QComboBox::showPopup();
}
