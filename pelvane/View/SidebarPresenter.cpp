#include "View/SidebarPresenter.h"

#include "Common/EnumText.h"
#include "Common/JovConfigWrapper.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "View/Sidebar.h"

SidebarPresenter::SidebarPresenter(Sidebar* sidebar, PrinterControlRefactoring* control)
    : sidebar_(sidebar), control_(control) {
    timer_.setInterval(2000);
    connect(&timer_, &QTimer::timeout, this, &SidebarPresenter::UpdatePrinterInfo);
    connect(sidebar_, &Sidebar::signalVisibleChanged, this,
            [this](bool visible) { visible_ = visible; });
    UpdatePrinterInfo();
}

void SidebarPresenter::StartMonitoring() {
    if (control_->GetPrinterStatus() == PRINTER_STATUS_UNCONNECTED) return;
    timer_.start();
}

void SidebarPresenter::StopMonitoring() {
    timer_.stop();
}

void SidebarPresenter::SetJobEstimation(int layers, int totalSeconds) {
    layers_ = layers;
    totalSeconds_ = totalSeconds;
    sidebar_->ShowJobTimes(0, totalSeconds);
}

void SidebarPresenter::UpdatePrinterInfo() {
    const SearchingResult printer = control_->GetPrinter();
    const int status = control_->GetPrinterStatus();
    QString name;
    if (printer.type != PRINTER_NONE) {
        try {
            name = JovConfigWrapper::Instance().toPrinterName(printer.type);
        } catch (const char*) {
            name.clear();
        }
    }
    sidebar_->ShowPrinter(name, PrinterStatusToText(status), status != PRINTER_STATUS_UNCONNECTED);
}
