/*
 * Keeps each scaling slider and its edit in step and passes the user's other actions on as
 * signals. The slider, in tenths of a percent, holds the last good value: moving it rewrites the
 * edit, while typed text reaches it only through Return. Leaving an edit without Return restores
 * the slider's text. Calibration files are imported and deleted by whoever receives the signals;
 * this form asks the questions and shows the result. File dialog and message box are called
 * through replaceable functions.
 */
#include "View/PrinterSetting/menu_PrinterSettings.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QTimer>

#include <cmath>

#include "Common/ShownNumbers.h"
#include "Common/StringHelper.h"
#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "View/AskMessageBox.h"
#include "View/Fonts/CustomFont.h"
#include "ui_menu_PrinterSettings.h"

namespace printer_scaling {

QString SliderText(int sliderValue) {
    return FieldText(sliderValue / 10.0, 1);
}

int PercentToSlider(double percent) {
    // Tested first, because NaN has no int value and an infinity would otherwise end at full scale
    // instead of 0.
    if (!std::isfinite(percent)) return 0;
    // 2.34 becomes 23.4 and rounds to 23; 7 becomes 70 and is cut to 50 below. The limits are
    // applied before the cast, so the number always fits an int.
    const double tenths = std::round(percent * 10.0);
    return int(std::max(-50.0, std::min(50.0, tenths)));
}

bool ParseReturnedPercent(const QString& text, double* percent) {
    const std::optional<double> value = FieldNumber(text);
    // percent is left untouched here, so the caller must look at the result first.
    if (!value) return false;
    *percent = std::max(kLowerPercent, std::min(kUpperPercent, *value));
    return true;
}

double EditPercent(const QString& text, int sliderValue) {
    const std::optional<double> value = FieldNumber(text);
    // A number outside the limits is not clamped, unlike in ParseReturnedPercent: "9" with the
    // slider at 23 gives 2.3, not 5.0.
    if (value && *value >= kLowerPercent && *value <= kUpperPercent) return *value;
    return sliderValue / 10.0;
}

}  // namespace printer_scaling

namespace {

QString ChooseDcfFile(QWidget* parent) {
    QFileDialog dialog(parent, QString(), QString());
    // AnyFile also accepts a typed name with no file behind it, so the receiver of signalImportDcf
    // may get a path that does not exist.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("DCF Files | *.dcf"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
}

bool AskBox(const QString& title, const QString& message, bool yesAndNo, const QString& yesText,
            const QString& noText) {
    AskMessageBox box(title, QString(), message,
                      yesAndNo ? AskMessageBox::YES | AskMessageBox::NO : AskMessageBox::YES,
                      AskMessageBox::NO_ICON, nullptr);
    box.SetYesButtonText(yesText);
    if (yesAndNo) box.SetNoButtonText(noText);
    // A result other than YES counts as No. With a single button, that button is YES under another
    // text.
    return box.Exec() == AskMessageBox::YES;
}

}  // namespace

// The validator is a child of this widget, which deletes it, so validator_ is a plain pointer. The
// two real dialogs are in place from the start, until SetFileChooser or SetQuestion replaces them.
menu_PrinterSettings::menu_PrinterSettings(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::menu_PrinterSettings>()),
      validator_(new FieldValidator(this)),
      translation_(Translation::Instance()),
      chooser_(ChooseDcfFile),
      question_(AskBox) {
    ui_->setupUi(this);
    InitWindow();
    connect(translation_, &Translation::signalLanguageChanged, this,
            &menu_PrinterSettings::UpdateLanguage);
    UpdateLanguage();
    // The desktop's decimal separator, and the point for it.
    validator_->setRange(-9999, 9999, 1);
    // The validator's range is far wider than -5 .. 5 because a line edit holds back returnPressed
    // for a text its validator does not accept; "7" has to get through for ReturnPressed to bring
    // it to 5.0. Four characters are enough for the longest valid text, "-5.0".
    for (QLineEdit* edit : {ui_->edit_xAxisScaling, ui_->edit_yAxisScaling}) {
        edit->setValidator(validator_);
        edit->setMaxLength(4);
    }
}

menu_PrinterSettings::~menu_PrinterSettings() = default;

void menu_PrinterSettings::InitWindow() {
    MakeFramelessWithShadow(this);
    ui_->edit_xAxisScaling->installEventFilter(this);
    ui_->edit_yAxisScaling->installEventFilter(this);
}

void menu_PrinterSettings::UpdateFonts() {
    const CustomFont& fonts = CustomFont::Instance();
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->cbx_ZAxisCompensation,
                                                      ui_->label_PrintoutScalingDesc})
        fonts.SetFont(w, CustomFont::Regular, 12);
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui_->label_Title, ui_->label_PrinterType, ui_->lb_Printer,
             ui_->btn_Light_Strength_tuning, ui_->label_PrintoutScaling, ui_->label_XAxisScaling,
             ui_->edit_xAxisScaling, ui_->label_percentx, ui_->label_YAxisScaling,
             ui_->edit_yAxisScaling, ui_->label_percenty, ui_->cb_DCF, ui_->lb_DCF})
        fonts.SetFont(w, CustomFont::Regular, 14);
}

void menu_PrinterSettings::UpdateLanguage() {
    UpdateFonts();
    const Translation& t = *translation_;
    ui_->label_Title->setText(t.GetText("L_PRINTERSETTINGS"));
    ui_->label_PrinterType->setText(t.GetText("L_PRINTER") + ":");
    ui_->btn_Light_Strength_tuning->setText(t.GetText("L_LIGHTSTRENGTH_TUNING") + "...");
    ui_->cbx_ZAxisCompensation->setText(t.GetText("L_ZAXIS_COMPENSATION"));
    ui_->label_PrintoutScaling->setText(t.GetText("L_PRINTOUTSCALING"));
    ui_->label_PrintoutScalingDesc->setText(t.GetText("L_PRINTOUTSCALINGDESC"));
    ui_->label_XAxisScaling->setText(t.GetText("L_XAXIS_SCALING"));
    ui_->label_YAxisScaling->setText(t.GetText("L_YAXIS_SCALING"));
}

// ---- Scaling ------------------------------------------------------------

double menu_PrinterSettings::GetXScalingPercent() const {
    return printer_scaling::EditPercent(ui_->edit_xAxisScaling->text(),
                                        ui_->slider_xAxisScaling->value());
}

double menu_PrinterSettings::GetYScalingPercent() const {
    return printer_scaling::EditPercent(ui_->edit_yAxisScaling->text(),
                                        ui_->slider_yAxisScaling->value());
}

void menu_PrinterSettings::SetScalingPercent(double x, double y) {
    // Moving a slider already rewrites its edit through the valueChanged slot: 2.34 sets 23 and
    // shows as 2.3.
    ui_->slider_xAxisScaling->setValue(printer_scaling::PercentToSlider(x));
    ui_->slider_yAxisScaling->setValue(printer_scaling::PercentToSlider(y));
    // A slider whose value did not change sends no signal; its edit may
    // still hold a dropped text.
    ui_->edit_xAxisScaling->setText(printer_scaling::SliderText(ui_->slider_xAxisScaling->value()));
    ui_->edit_yAxisScaling->setText(printer_scaling::SliderText(ui_->slider_yAxisScaling->value()));
}

// Nothing here listens to the edit's text changes, so writing the text does not lead back to the
// slider.
void menu_PrinterSettings::on_slider_xAxisScaling_valueChanged(int value) {
    ui_->edit_xAxisScaling->setText(printer_scaling::SliderText(value));
}

void menu_PrinterSettings::on_slider_yAxisScaling_valueChanged(int value) {
    ui_->edit_yAxisScaling->setText(printer_scaling::SliderText(value));
}

// Commits a typed text: "7" becomes 5.0, sets the slider to 50 and shows as 5.0. A text that is no
// number leaves the slider alone and is replaced by its value.
void menu_PrinterSettings::ReturnPressed(QLineEdit* edit, QSlider* slider) {
    double percent = 0.0;
    if (printer_scaling::ParseReturnedPercent(edit->text(), &percent)) {
        if (percent >= upperLimit_)
            percent = upperLimit_;
        else if (percent <= lowerLimit_)
            percent = lowerLimit_;
        slider->setValue(printer_scaling::PercentToSlider(percent));
    }
    // Needed even after setValue: with the slider already at 50, "7" changes no value, no signal
    // comes, and the edit would keep the 7.
    edit->setText(printer_scaling::SliderText(slider->value()));
    // Must come last: losing the focus makes eventFilter write the slider's value into the edit,
    // which before setValue would still be the old one.
    edit->clearFocus();
}

void menu_PrinterSettings::on_edit_xAxisScaling_returnPressed() {
    ReturnPressed(ui_->edit_xAxisScaling, ui_->slider_xAxisScaling);
}

void menu_PrinterSettings::on_edit_yAxisScaling_returnPressed() {
    ReturnPressed(ui_->edit_yAxisScaling, ui_->slider_yAxisScaling);
}

bool menu_PrinterSettings::eventFilter(QObject* watched, QEvent* event) {
    QLineEdit* edit = nullptr;
    QSlider* slider = nullptr;
    if (watched == ui_->edit_xAxisScaling) {
        edit = ui_->edit_xAxisScaling;
        slider = ui_->slider_xAxisScaling;
    } else if (watched == ui_->edit_yAxisScaling) {
        edit = ui_->edit_yAxisScaling;
        slider = ui_->slider_yAxisScaling;
    }
    if (edit != nullptr) {
        if (event->type() == QEvent::FocusIn) {
            // Deferred, so that the click that gave the focus keeps the selection.
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        } else if (event->type() == QEvent::FocusOut) {
            // Drops what was typed without Return: with the slider at 23, a typed "4" turns back
            // into 2.3.
            edit->setText(printer_scaling::SliderText(slider->value()));
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Calibration files ----------------------------------------------------

void menu_PrinterSettings::SetDcfList(const QStringList& names, int index) {
    // Refilling is not silent. Clearing a list with a selection reports -1, the first added name
    // reports 0, and choosing another row reports that too, all through
    // signalDCFCurrentIndexChanged.
    ui_->cb_DCF->clear();
    for (const QString& name : names) ui_->cb_DCF->addItem(name);
    // An index past the end leaves the first name selected; -1 passes the test and clears the
    // selection, which also disables the delete button below.
    if (index < ui_->cb_DCF->count()) ui_->cb_DCF->setCurrentIndex(index);
    ui_->btn_DeleteDcf->setEnabled(!ui_->cb_DCF->currentText().isEmpty());
}

void menu_PrinterSettings::SetDcfVisible(bool visible) {
    ui_->frame_DCF->setVisible(visible);
}

void menu_PrinterSettings::on_cb_DCF_currentIndexChanged(int index) {
    emit signalDCFCurrentIndexChanged(index);
}

// The title and button arguments are translation keys, but message is finished text, since some
// messages have a file name put into them first.
bool menu_PrinterSettings::Ask(const QString& titleKey, const QString& message, bool yesAndNo,
                               const QString& yesKey, const QString& noKey) {
    const Translation& t = *translation_;
    return question_(t.GetText(titleKey), message, yesAndNo, t.GetText(yesKey),
                     noKey.isEmpty() ? QString() : t.GetText(noKey));
}

void menu_PrinterSettings::on_btn_ImportDcf_clicked() {
    const QString path = chooser_(this);
    if (path.isEmpty()) return;
    // Starts as a failure, so an import that no receiver handles is reported as failed. The
    // receiver must be connected directly, because err is read as soon as emit returns.
    int err = 2;
    emit signalImportDcf(path, err);
    const Translation& t = *translation_;
    if (err == 1)
        Ask("W_QueryBox", t.GetText("M_DCF_EXIST"), true, "B_YES", "B_NO");
    else if (err == 0)
        Ask("W_InfomationBox", t.GetText("M_IMPORT_SUCCESS"), false, "B_OK", QString());
    else
        Ask("W_InfomationBox", t.GetText("M_IMPORT_FAILED"), false, "B_OK", QString());
}

bool menu_PrinterSettings::AskDeleteDcf(const QString& name) {
    const QString message =
        ReplaceFirst(translation_->GetText("M_QUESTION_DELETE_FILE"), "%file_name%", name);
    return Ask("W_QueryBox", message, true, "B_YES", "B_NO");
}

void menu_PrinterSettings::on_btn_DeleteDcf_clicked() {
    // Taken before the question, so the name the user is asked about is the name sent on, even if
    // the list changes while the box is open.
    const QString name = ui_->cb_DCF->currentText();
    if (name.isEmpty()) return;
    // The combo keeps the entry; an updated list comes in through SetDcfList.
    if (AskDeleteDcf(name)) emit signalDeleteDcf(name);
}

// ---- Printer ----------------------------------------------------------------

void menu_PrinterSettings::SetPrinterName(const QString& name) {
    ui_->lb_Printer->setText(name);
}

// The scaling and calibration controls are not affected.
void menu_PrinterSettings::SetPrinterControlsEnabled(bool enabled) {
    ui_->cbx_ZAxisCompensation->setEnabled(enabled);
    ui_->btn_Light_Strength_tuning->setEnabled(enabled);
}

void menu_PrinterSettings::SetZGapCompensationChecked(bool checked) {
    // A change of the tick made here also fires stateChanged, so the caller gets
    // signalZGapCompensationStateChanged just as for a click.
    ui_->cbx_ZAxisCompensation->setChecked(checked);
}

void menu_PrinterSettings::SetZGapCompensationVisible(bool visible) {
    ui_->cbx_ZAxisCompensation->setVisible(visible);
}

void menu_PrinterSettings::on_cbx_ZAxisCompensation_stateChanged(int state) {
    // A partly checked box counts as not checked.
    emit signalZGapCompensationStateChanged(state == Qt::Checked);
}

void menu_PrinterSettings::on_btn_Light_Strength_tuning_clicked() {
    // A directly connected receiver runs while this popup is still visible; hide() then reports
    // the popup as gone through hideEvent.
    emit signalLightStrengthTuningClicked();
    hide();
}

void menu_PrinterSettings::on_btn_PrinterSettings_exit_clicked() {
    close();
}

// ---- Visibility -------------------------------------------------------------

void menu_PrinterSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit signalVisibilityChanged(true);
}

void menu_PrinterSettings::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit signalVisibilityChanged(false);
}

void menu_PrinterSettings::closeEvent(QCloseEvent* event) {
    // Closing a visible popup hides it as well, so hideEvent reports false a second time;
    // receivers have to accept the repeat.
    emit signalVisibilityChanged(false);
    event->accept();
}
