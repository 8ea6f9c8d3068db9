#include "View/PrinterSetting/menu_light_strength_tuning_presenter.h"

#include "Common/Translation.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "View/PrinterSetting/menu_Light_Strength_Tuning.h"

menu_light_strength_tuning_presenter::menu_light_strength_tuning_presenter(
    PrinterControlRefactoring* control, menu_Light_Strength_Tuning* window)
    : control_(control), window_(window) {
    const bool connected = control_->GetPrinterStatus() != PRINTER_STATUS_UNCONNECTED;
    window_->ShowState(Translation::Instance()->GetText(connected ? "L_IDLE" : "L_UNCONNECTED"));
}
