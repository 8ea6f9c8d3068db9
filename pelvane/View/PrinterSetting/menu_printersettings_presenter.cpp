#include "View/PrinterSetting/menu_printersettings_presenter.h"

#include <QPointer>

#include <memory>

#include "Common/JovConfigWrapper.h"
#include "Common/JovConnectWrapper.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterParameterController.h"
#include "Jovvxn/DcfStore.h"
#include "Setting/PrinterSetting.h"
#include "View/PrinterSetting/menu_PrinterSettings.h"

menu_printersettings_presenter::menu_printersettings_presenter(PrinterControlRefactoring* control,
                                                               menu_PrinterSettings* window)
    : control_(control), window_(window), store_(DcfStore::Instance()) {
    // Direct: the import result is read back as soon as the emission returns.
    connect(window_, &menu_PrinterSettings::signalZGapCompensationStateChanged, this,
            &menu_printersettings_presenter::OnZGapCompensationStateChanged, Qt::DirectConnection);
    connect(window_, &menu_PrinterSettings::signalVisibilityChanged, this,
            &menu_printersettings_presenter::OnWidgetVisibilityChanged, Qt::DirectConnection);
    connect(window_, &menu_PrinterSettings::signalDCFCurrentIndexChanged, this,
            &menu_printersettings_presenter::OnDCFCurrentIndexChanged, Qt::DirectConnection);
    connect(window_, &menu_PrinterSettings::signalImportDcf, this,
            &menu_printersettings_presenter::OnImportDcf, Qt::DirectConnection);
    connect(window_, &menu_PrinterSettings::signalDeleteDcf, this,
            &menu_printersettings_presenter::OnDeleteDcf, Qt::DirectConnection);
}

menu_printersettings_presenter::~menu_printersettings_presenter() = default;

void menu_printersettings_presenter::OnWidgetVisibilityChanged(bool isShow) {
    if (isShow)
        Fill();
    else
        Store();
}

void menu_printersettings_presenter::Fill() {
    // The state last read: the printer's own answers follow (a send may hold it).
    const bool connected = control_->GetPrinterStatus() != PRINTER_STATUS_UNCONNECTED;
    window_->SetPrinterControlsEnabled(connected);
    window_->SetDcfVisible(IsDcfSupported());
    // The index before refilling: the store follows the combo box's index
    // changes while it is refilled and ends on the same entry.
    window_->SetDcfList(store_->Names(), store_->CurrentIndex());
    UpdateZGapCompensation(connected);
    // Before the printer's settings are read the scale is 0; print-job
    // production prints such a scale at 1, so the form shows 0 % for it
    // instead of -5 %, which hiding would then store.
    const QSizeF scale = PrinterSetting::Instance().GetScale();
    const auto percent = [](double factor) {
        return factor > 0 ? PrinterSetting::ScaleToPercentage(factor) : 0.0;
    };
    window_->SetScalingPercent(percent(scale.width()), percent(scale.height()));
    window_->SetPrinterName(JovConfigWrapper::Instance().toPrinterName(control_->GetPrinterType()));
}

void menu_printersettings_presenter::Store() {
    const double x = window_->GetXScalingPercent();
    const double y = window_->GetYScalingPercent();
    PrinterSetting& setting = PrinterSetting::Instance();
    setting.SetScale(PrinterSetting::PercentageToScale(x), PrinterSetting::PercentageToScale(y));
    setting.SetDcfFileName(store_->CurrentFileName());
    setting.SaveSetting();
    store_->SaveCurrent();
}

void menu_printersettings_presenter::UpdateZGapCompensation(bool connected) {
    window_->SetZGapCompensationVisible(true);
    if (!connected) {
        window_->SetZGapCompensationChecked(false);
        return;
    }
    auto on = std::make_shared<bool>(false);
    control_->CallPrinterAsync(
        [on](JovConnectWrapper& binding) { return binding.API_GetZCompensation(on.get()); }, this,
        [this, on, window = QPointer<menu_PrinterSettings>(window_)](int result) {
            if (!window) return;
            if (result != 0) {
                emit signalErrorCode(result + PrinterControlRefactoring::kErrorBase);
                // A printer that does not answer is lost; the controls follow.
                if (result == PrinterParameterController::kNoAnswer || result == 2) {
                    control_->LoseConnection("Printer settings: no answer:", result);
                    window->SetPrinterControlsEnabled(false);
                }
            }
            window->SetZGapCompensationChecked(result == 0 && *on);
        });
}

bool menu_printersettings_presenter::IsDcfSupported() const {
    return false;
}

void menu_printersettings_presenter::OnZGapCompensationStateChanged(bool isEnable) {
    control_->CallPrinterAsync(
        [isEnable](JovConnectWrapper& binding) { return binding.API_SetZCompensation(isEnable); },
        this,
        [this](int result) {
            if (result != 0) emit signalErrorCode(result + PrinterControlRefactoring::kErrorBase);
        });
}

void menu_printersettings_presenter::OnDCFCurrentIndexChanged(int index) {
    store_->SetCurrentIndex(index);
}

void menu_printersettings_presenter::OnImportDcf(QString path, int& err) {
    if (store_->Contains(path)) {
        err = 1;
    } else if (store_->Import(path)) {
        window_->SetDcfList(store_->Names(), store_->CurrentIndex());
        err = 0;
    } else {
        err = 2;
    }
}

void menu_printersettings_presenter::OnDeleteDcf(QString name) {
    // The store removes only a file it listed from its own folder.
    store_->Delete(name);
    window_->SetDcfList(store_->Names(), store_->CurrentIndex());
}

void menu_printersettings_presenter_Z10A::UpdateZGapCompensation(bool) {
    window_->SetZGapCompensationVisible(false);
}
