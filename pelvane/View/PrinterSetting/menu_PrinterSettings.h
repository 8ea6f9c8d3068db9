#pragma once
// The printer settings popup: the printer's name, the light-strength button,
// the Z-axis compensation, the calibration files and the X/Y print-out
// scaling (-5.0 % .. +5.0 % in steps of 0.1 %). It shows what its presenter
// gives it and reports every user action as a signal.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QDoubleValidator;
class QLineEdit;
class QSlider;
class Translation;

namespace Ui {
class menu_PrinterSettings;
}

/// The scaling rules of the form, without a widget. Slider values are tenths
/// of a percent; texts are in the desktop's locale and read in it or with a
/// point.
namespace printer_scaling {
constexpr double kLowerPercent = -5.0;
constexpr double kUpperPercent = 5.0;
/// The edit's text for a slider value: one decimal (23 gives "2.3", "2,3"
/// on a German desktop).
QString SliderText(int sliderValue);
/// The slider value for a percentage, rounded to the nearest tenth and kept
/// within -50 .. 50.
int PercentToSlider(double percent);
/// The percentage that Return in an edit stands for: the text read as a
/// number and brought into the limits; false for a text that is no number
/// (empty included).
bool ParseReturnedPercent(const QString& text, double* percent);
/// The percentage of an edit for the presenter: the text when it is a number
/// within the limits, else the last good value (the slider's).
double EditPercent(const QString& text, int sliderValue);
}  // namespace printer_scaling

class menu_PrinterSettings : public QWidget {
    Q_OBJECT

  public:
    explicit menu_PrinterSettings(QWidget* parent = nullptr);
    ~menu_PrinterSettings() override;

    double GetXScalingPercent() const;
    double GetYScalingPercent() const;
    void SetScalingPercent(double x, double y);
    void SetDcfList(const QStringList& names, int index);
    void SetDcfVisible(bool visible);
    void SetPrinterName(const QString& name);
    void SetPrinterControlsEnabled(bool enabled);
    void SetZGapCompensationChecked(bool checked);
    void SetZGapCompensationVisible(bool visible);

    /// Seams of the modal steps; tests may replace them. The chooser returns
    /// the chosen path or an empty text when cancelled; the question returns
    /// whether the user answered Yes.
    using FileChooser = std::function<QString(QWidget* parent)>;
    using Question = std::function<bool(const QString& title, const QString& message, bool yesAndNo,
                                        const QString& yesText, const QString& noText)>;
    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    void SetQuestion(Question question) { question_ = std::move(question); }

  signals:
    void signalZGapCompensationStateChanged(bool isChecked);
    void signalVisibilityChanged(bool visible);
    void signalLightStrengthTuningClicked();
    void signalDCFCurrentIndexChanged(int index);
    void signalImportDcf(QString fullFileName, int& err);
    void signalDeleteDcf(QString dcfName);

  public slots:
    void on_slider_xAxisScaling_valueChanged(int value);
    void on_slider_yAxisScaling_valueChanged(int value);
    void on_edit_xAxisScaling_returnPressed();
    void on_edit_yAxisScaling_returnPressed();
    void on_btn_PrinterSettings_exit_clicked();
    void on_btn_Light_Strength_tuning_clicked();
    void on_cbx_ZAxisCompensation_stateChanged(int state);
    void on_cb_DCF_currentIndexChanged(int index);
    void on_btn_ImportDcf_clicked();
    void on_btn_DeleteDcf_clicked();
    void UpdateLanguage();

  protected:
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void InitWindow();
    void UpdateFonts();
    bool AskDeleteDcf(const QString& name);
    void ReturnPressed(QLineEdit* edit, QSlider* slider);
    bool Ask(const QString& titleKey, const QString& message, bool yesAndNo, const QString& yesKey,
             const QString& noKey);

    std::unique_ptr<Ui::menu_PrinterSettings> ui_;
    QDoubleValidator* validator_;
    double lowerLimit_ = printer_scaling::kLowerPercent;
    double upperLimit_ = printer_scaling::kUpperPercent;
    Translation* translation_;
    FileChooser chooser_;
    Question question_;
};
