#include "View/PrinterSetting/menu_printersettings_presenter.h"

#include "Common/JovConfigWrapper.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "View/PrinterSetting/menu_PrinterSettings.h"

menu_printersettings_presenter::menu_printersettings_presenter(PrinterControlRefactoring* control,
                                                               menu_PrinterSettings* window)
    : control_(control), window_(window) {
    QString name;
    if (control_->GetPrinterType() != PRINTER_NONE) {
        try {
            name = JovConfigWrapper::Instance().toPrinterName(control_->GetPrinterType());
        } catch (const char*) {
        }
    }
    window_->ShowPrinter(name, control_->GetPrinterStatus() != PRINTER_STATUS_UNCONNECTED);
}
