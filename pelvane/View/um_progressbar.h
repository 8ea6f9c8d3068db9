#pragma once
// The progress window of a long piece of work, shown over the dimmed main
// window. It follows its parent's signalProgressPercentage(int), never moves
// backwards, and at 100 marks the work done (closing itself when asked to).
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "View/ProgressUser.h"

class QLabel;
class QProgressBar;
class QPushButton;

class um_progressbar : public QWidget {
    Q_OBJECT

  public:
    explicit um_progressbar(QWidget* parent);

    void SetProgressInfo(const QString& title, const QString& message, int minimum, int maximum,
                         bool cancellable);
    /// kind is the display kind (0 a bar); resetElapsed restarts the elapsed
    /// time; autoClose closes the window once the work is done.
    void StartProgress(ProgressUser user, int kind, bool resetElapsed, bool autoClose);
    void SetValue(int value);
    void SetMessage(const QString& message);
    /// Stops the timer, emits signalClosing with the done mark and closes.
    void CloseProgress();

    int Value() const;
    bool IsDone() const { return done_; }
    ProgressUser User() const { return user_; }

  public slots:
    void OnProgressChanged(int percent);

  signals:
    void signalCancelProgress(ProgressUser user);
    void signalClosing(bool done);

  protected:
    /// However the window closes, signalClosing is emitted once.
    void closeEvent(QCloseEvent* event) override;

  private:
    void UpdateElapsed();

    QLabel* title_;
    QLabel* message_;
    QLabel* elapsed_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    QTimer timer_;
    QElapsedTimer clock_;
    ProgressUser user_ = IMPORT;
    bool autoClose_ = false;
    bool done_ = false;
    bool closing_ = false;
};
