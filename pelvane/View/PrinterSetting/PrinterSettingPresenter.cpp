/*
 * Links the settings panel with the printer control, the resin tables and the profile editor. A
 * showing reads the printer and its resin data into one model, which the panel then displays; the
 * panel's signals come back to the slots here. Opening the editor turns the current resin data
 * into a ProfileEditorRequest, passes it through a replaceable factory shared by the whole
 * process, and keeps the returned presenter until the next opening or the destructor.
 */
#include "View/PrinterSetting/PrinterSettingPresenter.h"

#include "Common/JovResinSettingsWrapper.h"
#include "Controller/Printer/OpenModeData.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterModels.h"
#include "Jovvxn/ResinData.h"
#include "Setting/PrinterSetting.h"
#include "View/OnBoardingProcessPresenter.h"
#include "View/PrinterSetting/PrinterOpenModeForm.h"
#include "View/PrinterSetting/PrinterOpenModePresenter.h"
#include "View/PrinterSetting/PrinterSettingForm.h"

namespace {

// Tank argument for printers outside the Av120 family; their profile list does not depend on the
// tank in the resin data.
constexpr int kAnyTank = 2;

/// The profile editor's presenter over the editor form the panel made.
ProfileEditorHandle MakeProfileEditorPresenter(const ProfileEditorRequest& request) {
    // The cast gives null for a missing form or one of another class. The empty handle then makes
    // OnOpenModeFormShowing open nothing.
    auto* form = qobject_cast<PrinterOpenModeForm*>(request.form);
    if (!form) return {};
    PrinterOpenModePresenter* presenter =
        FamilyOf(request.printerType) == PrinterFamily::Av120
            ? new PrinterOpenModePresenter(form, request.powerRow, request.printerType,
                                           request.layerHeightMm, request.tankType,
                                           request.profileNames, request.profileName)
            : new PrinterOpenModePresenter(form, request.powerRow, request.printerType,
                                           request.layerHeightMm, request.profileNames,
                                           request.profileName);
    // The lambda holds the bare pointer, so show may be called only while the presenter lives.
    return {presenter, [presenter] { presenter->ShowForm(); }};
}

// The static is made at first use and returned by reference, so the setter and the opening slot
// work on the same object.
PrinterSettingPresenter::ProfileEditorPresenterFactory& PresenterFactory() {
    static PrinterSettingPresenter::ProfileEditorPresenterFactory factory =
        MakeProfileEditorPresenter;
    return factory;
}

}  // namespace

void PrinterSettingPresenter::SetProfileEditorPresenterFactory(
    ProfileEditorPresenterFactory factory) {
    // An empty function is replaced by the default. The change counts from the next opening; an
    // editor already open keeps its presenter.
    PresenterFactory() = factory ? std::move(factory) : MakeProfileEditorPresenter;
}

PrinterSettingPresenter::PrinterSettingPresenter(PrinterSettingForm* form,
                                                 PrinterControlRefactoring* printerControl)
    : form_(form), printerControl_(printerControl) {
    connect(form_, &PrinterSettingForm::signalOpenModeFormShowing, this,
            &PrinterSettingPresenter::OnOpenModeFormShowing);
    connect(form_, &PrinterSettingForm::signalApplySetting, this,
            &PrinterSettingPresenter::OnApplySetting);
    model_ = new OnBoardingProcessPresenter(printerControl_);
}

// If no editor was ever opened, openModePresenter_ is null and its delete does nothing.
PrinterSettingPresenter::~PrinterSettingPresenter() {
    delete model_;
    delete openModePresenter_;
}

void PrinterSettingPresenter::ShowForm() {
    // Without a printer control the panel still opens, filled from default-constructed data.
    const ResinData data = printerControl_ ? printerControl_->GetResinData() : ResinData();
    const SearchingResult printer =
        printerControl_ ? printerControl_->GetPrinter() : SearchingResult();
    // Loading comes before SetModel and show, so the panel never appears with the values of the
    // previous showing.
    model_->LoadCurrentSetting(printer, data);
    form_->SetModel(model_);
    form_->show();
}

void PrinterSettingPresenter::HideForm() {
    if (!form_->isHidden()) form_->hide();
}

ProfileEditorRequest PrinterSettingPresenter::MakeProfileEditorRequest(QWidget* form,
                                                                       const ResinData& data,
                                                                       int printerType) {
    ProfileEditorRequest request;
    request.form = form;
    // Starts at 0 so that a lookup that leaves it unwritten counts as no row.
    int count = 0;
    const int* row = JovResinSettingsWrapper::Instance().GetPowerTable_By_Idx(
        MaterialCodeToText(data.materialCode), data.resinIndex, data.layerHeight, data.qualityIndex,
        data.rowLevel, &count);
    // The row is copied, so the request does not depend on how long the table's memory stays
    // valid.
    if (row && count > 0) request.powerRow.assign(row, row + count);
    request.printerType = printerType;
    request.layerHeightMm = data.layerHeight;
    request.tankType = data.tankType;
    request.profileName = data.profilePath;
    // The Arvo120 vR edits only the profiles of the chosen height and tank.
    if (FamilyOf(printerType) == PrinterFamily::Av120)
        OpenModeData::Instance().GetFileList(
            request.profileNames, printerType,
            JovResinSettingsWrapper::LayerHeightText(data.layerHeight), data.tankType);
    else
        OpenModeData::Instance().GetFileList(request.profileNames, printerType, QString(),
                                             kAnyTank);
    return request;
}

// The view is not checked here: the default factory's cast deals with a null or foreign widget.
void PrinterSettingPresenter::OnOpenModeFormShowing(QWidget* view, ResinData* data) {
    if (!data) return;
    const int type =
        printerControl_ ? printerControl_->GetPrinterType() : static_cast<int>(PRINTER_NONE);
    const ProfileEditorRequest request = MakeProfileEditorRequest(view, *data, type);
    const ProfileEditorHandle editor =
        PresenterFactory() ? PresenterFactory()(request) : ProfileEditorHandle();
    // The presenter of the last opening goes before the new editor shows.
    delete openModePresenter_;
    // A null presenter is stored too: the old one is already deleted, so the member must not keep
    // its address.
    openModePresenter_ = editor.presenter;
    // Calling an empty std::function would throw, so show is tested as well.
    if (openModePresenter_ && editor.show) editor.show();
}

void PrinterSettingPresenter::OnApplySetting(bool isSolidMode, bool isSmoothMode) {
    PrinterSetting& settings = PrinterSetting::Instance();
    settings.SetSolidMode(isSolidMode);
    settings.SetSmoothMode(isSmoothMode);
}

void PrinterSettingPresenter::OnErrorOccurred(int code) {
    form_->ReportError(code);
}
