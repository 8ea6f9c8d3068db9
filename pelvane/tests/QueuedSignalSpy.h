#pragma once
// A signal spy for signals emitted on another thread. QSignalSpy appends on
// the emitting thread while the test reads it on its own; this one is
// connected queued, so each emission is recorded on the thread that made
// the spy, by that thread's event loop. Every read first takes in what was
// queued to it so far, so a signal emitted before the read (a joined
// thread's last one included) is counted as QSignalSpy would count it.
// Use it on the thread that made it.
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QVariant>

#include <type_traits>

namespace pelvane_test {

class QueuedSignalSpy {
  public:
    template <typename Sender, typename Owner, typename... Args>
    QueuedSignalSpy(const Sender* sender, void (Owner::*signal)(Args...)) {
        QObject::connect(
            sender, signal, &receiver_,
            [this](Args... args) {
                records_.append(QVariantList{QVariant::fromValue(std::decay_t<Args>(args))...});
                if (loop_) loop_->quit();
            },
            Qt::QueuedConnection);
    }
    QueuedSignalSpy(const QueuedSignalSpy&) = delete;
    QueuedSignalSpy& operator=(const QueuedSignalSpy&) = delete;

    /// Waits up to ms for a signal not yet recorded; whether one came.
    bool wait(int ms = 5000) {
        TakeIn();
        const int before = records_.size();
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        loop_ = &loop;
        timer.start(ms);
        loop.exec();
        loop_ = nullptr;
        return records_.size() > before;
    }

    int size() {
        TakeIn();
        return records_.size();
    }
    int count() { return size(); }
    bool isEmpty() { return size() == 0; }
    /// The arguments of emission i (a copy: later reads may add to the list).
    QVariantList operator[](int i) {
        TakeIn();
        return records_.at(i);
    }
    QVariantList last() {
        TakeIn();
        return records_.last();
    }

  private:
    void TakeIn() { QCoreApplication::sendPostedEvents(&receiver_, QEvent::MetaCall); }

    QObject receiver_;
    QList<QVariantList> records_;
    QEventLoop* loop_ = nullptr;
};

}  // namespace pelvane_test
