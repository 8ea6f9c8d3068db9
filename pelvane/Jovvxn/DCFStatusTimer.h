#pragma once
// A repeating timer on a thread of its own that pages the onboarding
// wizard's calibration-file pages: signalPagechanged on every tick, from
// the timer thread.
#include <QObject>

class QThread;
class QTimer;

class DCFStatusTimer : public QObject {
    Q_OBJECT
  public:
    explicit DCFStatusTimer(QObject* parent = nullptr) : QObject(parent) {}
    /// Stops the thread and waits for it.
    ~DCFStatusTimer() override;

    /// Starts the timer thread; nothing while it runs.
    void Start(int intervalMs);
    /// Quits the thread and waits for it.
    void Stop();
    bool IsRunning() const;

  signals:
    void signalPagechanged();

  public slots:
    void OnStatusUpdating();

  private:
    QTimer* timer_ = nullptr;
    QThread* thread_ = nullptr;
};
