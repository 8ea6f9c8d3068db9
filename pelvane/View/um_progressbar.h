#pragma once
// The small frameless panel that shows the progress of one long operation:
// title strip, message, a bar without text, the elapsed time ("mm:ss",
// ticking once a second) and an optional Cancel button. The owner fills it
// in, starts it, feeds it and closes it; it reports back the cancel (with the
// owner's ProgressUser) and its closing (with whether the work reached 100).
// A main_jov parent feeds it through its signalProgressPercentage(int) into
// OnProgressChanged; a panel with any other parent is fed through SetValue.
#include <QString>
#include <QWidget>

#include <memory>

#include "Common/ProgressUser.h"

class QTimer;
class Translation;
namespace Ui {
class ProgressForm;
}

/// seconds as two-digit minutes and seconds; the minutes count modulo 60.
QString ProgressElapsedText(int seconds);

class um_progressbar : public QWidget {
    Q_OBJECT

  public:
    explicit um_progressbar(QWidget* parent);
    ~um_progressbar() override;

    /// Texts already translated; the bar starts at minimum; the Cancel
    /// button follows cancellable at the next StartProgress.
    void SetProgressInfo(const QString& title, const QString& message, int minimum, int maximum,
                         bool cancellable);
    /// Clears the cancel and done marks and shows the window; resetElapsed
    /// restarts the elapsed time from 00:00.
    void StartProgress(ProgressUser user, bool resetElapsed, bool autoClose);
    /// The bar's value only: no done mark, no closing.
    void SetValue(int value);
    void SetMessage(const QString& message);
    /// Stops the timer, emits signalClosing(done), then closes; once.
    void CloseProgress();

    // State, for the owners' tests.
    ProgressUser User() const { return user_; }
    bool IsDone() const { return done_; }
    bool IsCancelling() const { return cancelling_; }
    int Value() const;
    int ElapsedSeconds() const { return elapsedSeconds_; }

  public slots:
    void timerTick();
    /// Moves the bar forward only; 100 or more marks the work done and, with
    /// auto close, closes the window. Ignored after a cancel.
    void OnProgressChanged(int percent);
    void BtCancel_Clicked();
    void UpdateLanguage();

  signals:
    void signalCancelProgress(ProgressUser user);
    void signalClosing(bool isDone);

  private:
    void SetFonts();
    /// Sets the bar; it is drawn at the next paint.
    void ShowValue(int value);

    bool cancelling_ = false;
    bool closing_ = false;
    bool done_ = false;
    bool autoClose_ = true;
    Translation* translation_;
    std::unique_ptr<Ui::ProgressForm> form_;
    bool cancellable_ = false;
    std::unique_ptr<QTimer> timer_;
    int elapsedSeconds_ = 0;
    ProgressUser user_ = IMPORT;
};
