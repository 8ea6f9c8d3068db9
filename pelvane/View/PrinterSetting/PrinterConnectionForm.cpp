#include "View/PrinterSetting/PrinterConnectionForm.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "Common/JovConfigWrapper.h"
#include "Common/Translation.h"
#include "View/PopupFrame.h"

PrinterConnectionForm::PrinterConnectionForm(QWidget* parent) : QWidget(parent) {
    setObjectName("PrinterConnectionForm");
    Translation* t = Translation::Instance();
    const PopupFrame frame = BuildPopupFrame(this, t->GetText("L_PRINTER_CONNECTION"));
    models_ = new QComboBox(this);
    models_->setObjectName("cb_PrinterModel");
    for (int type = 0; type < PRINTER_NONE; ++type) {
        QString name;
        try {
            name = JovConfigWrapper::Instance().toPrinterName(type);
        } catch (const char*) {
        }
        if (!name.isEmpty()) models_->addItem(name, type);
    }
    auto* choose = new QPushButton(t->GetText("B_CONNECT"), this);
    choose->setObjectName("btn_Connect");
    frame.body->addWidget(models_);
    frame.body->addWidget(choose);
    frame.body->addStretch(1);
    connect(choose, &QPushButton::clicked, this, [this] {
        if (models_->currentIndex() >= 0)
            ChoosePrinter(static_cast<PrinterType>(models_->currentData().toInt()));
    });
    setMinimumSize(420, 240);
}

void PrinterConnectionForm::SetCurrentPrinter(const SearchingResult& printer) {
    current_ = printer;
    const int index = models_->findData(static_cast<int>(printer.type));
    if (index >= 0) models_->setCurrentIndex(index);
}

void PrinterConnectionForm::ChoosePrinter(PrinterType type) {
    bool allow = true;
    if (type != current_.type) emit signalPrinterTypeChangeRequest(type, allow);
    if (!allow) return;
    SearchingResult record;
    record.type = type;
    record.connection = CONNECTOR_VIRTUAL;
    record.name = models_->itemText(models_->findData(static_cast<int>(type)));
    current_ = record;
    emit signalConnectToPrinter(record);
}
