#pragma once
// The program's one message and question box: a frameless dialog with a title
// strip, an optional icon, a header line, a word-wrapped message and up to
// three buttons. Callers pass texts already translated; the box sizes itself
// to the message and reports the button pressed as Exec's result or through
// signalYesOrNo.
#include <QDialog>

#include <memory>

namespace Ui {
class AskMessageBox;
}

class AskMessageBox : public QDialog {
    Q_OBJECT

  public:
    /// Button bits and results.
    enum Button { NONE = 0, YES = 1, NO = 2, CANCEL = 4 };
    /// Icons: NO_ICON hides the icon frame, INFORMATION, any other value warning.
    enum Icon { NO_ICON = 0, WARNING = 1, INFORMATION = 2 };

    AskMessageBox(const QString& title, const QString& subtitle, const QString& message,
                  int buttons, int icon, QWidget* parent = nullptr);
    ~AskMessageBox() override;

    /// Runs the box modally; YES, NO, CANCEL, or 0 when it was closed another
    /// way (Escape, the window system) before any button was pressed.
    int Exec();
    int Result() const { return result_; }

    void SetYesButtonText(const QString& text);
    void SetNoButtonText(const QString& text);
    void SetCancelButtonText(const QString& text);
    /// NO or CANCEL takes the primary style from Yes; other values change nothing.
    void SetPrimaryButton(int button);

    /// The fixed size for a message whose word-wrapped bounding box is w x h;
    /// a header or buttons wider than that widen the box.
    static QSize BoxSizeFor(int messageWidth, int messageHeight);
    /// The word-wrapped bounding box of message in the regular 14 px font.
    static QSize MeasureMessage(const QString& message);

  public slots:
    void OnBtnYes_Clicked();
    void OnBtnNo_Clicked();
    void OnBtnCancel_Clicked();
    void UpdateLanguage();

  signals:
    void signalYesOrNo(bool yes);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    /// The message's size, widened (with the message's lines) to a header
    /// or buttons that need more.
    void FitToTexts();

    std::unique_ptr<Ui::AskMessageBox> ui_;
    QString title_;
    QString subtitle_;
    QString message_;
    int buttons_;
    int result_ = 0;
    int icon_;
};
