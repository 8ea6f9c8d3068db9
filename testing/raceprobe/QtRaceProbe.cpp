// Checks testing/tsan under ThreadSanitizer: work handed between threads
// through Qt (queued and blocking signals, also from a sender deleted before
// the delivery, queued calls their receiver drops, invokeMethod, a thread's
// end, a future and its watcher) and through std::timed_mutex runs without a
// report ("clean"), while a write made after the handing over is still
// reported as a race ("race").
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

class Sender : public QObject {
    Q_OBJECT
  signals:
    void Ready();
    void Ask();
    void Value(long value);
};

class Receiver : public QObject {
    Q_OBJECT
  public:
    long taken = 0;
    void Take(long value) { taken = value + gPayload; }
    static long gPayload;
};

long Receiver::gPayload = 0;

long gValue = 0;
long gAnswer = 0;

// A sender made, connected and deleted on a thread of its own, after one
// queued emission to receiver (of the main thread) through a member-function
// slot, with gPayload written before (or, lateWrite, after) the emission.
// The main thread learns of the deletion only through a relaxed flag, which
// orders nothing; it then delivers the call, or (drop) deletes the receiver
// with the call undelivered, which frees the slot object made on the other
// thread.
void EmitFromAGoneSender(Receiver* receiver, bool drop, bool lateWrite = false) {
    std::atomic<bool> gone{false};
    std::thread thread([receiver, lateWrite, &gone] {
        auto* sender = new Sender;
        QObject::connect(sender, &Sender::Value, receiver, &Receiver::Take);
        if (!lateWrite) Receiver::gPayload = 40;
        emit sender->Value(2);
        if (lateWrite) Receiver::gPayload = 40;
        delete sender;
        gone.store(true, std::memory_order_relaxed);
    });
    while (!gone.load(std::memory_order_relaxed)) std::this_thread::yield();
    if (drop) {
        delete receiver;
    } else {
        QCoreApplication::sendPostedEvents(receiver, QEvent::MetaCall);
    }
    thread.join();
}

// The steps, each on the main thread's event loop, one after the other.
void Clean(QCoreApplication& app) {
    auto* sender = new Sender;
    auto* worker = new QThread;
    sender->moveToThread(worker);
    QObject::connect(
        sender, &Sender::Ready, &app, [] { gValue += 1; }, Qt::QueuedConnection);
    QObject::connect(
        sender, &Sender::Ask, &app, [] { gAnswer = gValue + 1; }, Qt::BlockingQueuedConnection);
    QObject::connect(worker, &QThread::started, sender, [sender, &app] {
        gValue = 1;
        emit sender->Ask();  // the main thread writes gAnswer, the worker reads it after
        gValue = gAnswer + 1;
        emit sender->Ready();
        QMetaObject::invokeMethod(
            &app,
            [&app] {
                gValue += 1;
                app.exit(0);
            },
            Qt::QueuedConnection);
    });
    worker->start();
    app.exec();
    worker->quit();
    worker->wait();
    std::printf("signals %ld\n", gValue);

    // A thread's own work, read after its end.
    long ran = 0;
    QThread* thread = QThread::create([&ran] { ran = 5; });
    thread->start();
    thread->wait();
    std::printf("thread %ld\n", ran);
    delete thread;

    // A future's result through its watcher.
    QFutureWatcher<long> watcher;
    long seen = 0;
    QObject::connect(&watcher, &QFutureWatcher<long>::finished, &app, [&] {
        seen = watcher.result();
        app.exit(0);
    });
    watcher.setFuture(QtConcurrent::run([] { return 7L; }));
    app.exec();
    std::printf("future %ld\n", seen);

    // A timed lock on the steady clock.
    std::timed_mutex mutex;
    long locked = 0;
    std::thread other([&] {
        std::unique_lock<std::timed_mutex> lock(mutex, std::defer_lock);
        while (!lock.try_lock_for(std::chrono::milliseconds(5))) {
        }
        locked += 1;
    });
    {
        std::unique_lock<std::timed_mutex> lock(mutex, std::defer_lock);
        while (!lock.try_lock_for(std::chrono::milliseconds(5))) {
        }
        locked += 1;
    }
    other.join();
    std::printf("timed %ld\n", locked);

    // A queued call from a sender deleted before its delivery, and one its
    // receiver drops undelivered.
    Receiver receiver;
    EmitFromAGoneSender(&receiver, false);
    std::printf("gone sender %ld\n", receiver.taken);
    EmitFromAGoneSender(new Receiver, true);
    delete sender;
    delete worker;
}

// The worker writes after its signal: nothing orders that write with the
// main thread's read. The read waits for the write through a relaxed flag,
// which orders nothing, so that the call is not delivered while the emission
// still runs (its end is ordered after a delivery that came first).
void Race(QCoreApplication& app) {
    auto* sender = new Sender;
    auto* worker = new QThread;
    sender->moveToThread(worker);
    std::atomic<bool> written{false};
    QObject::connect(
        sender, &Sender::Ready, &app,
        [&app, &written] {
            while (!written.load(std::memory_order_relaxed)) std::this_thread::yield();
            std::printf("race %ld\n", gValue);
            app.exit(0);
        },
        Qt::QueuedConnection);
    QObject::connect(worker, &QThread::started, sender, [sender, &written] {
        emit sender->Ready();
        gValue = 2;
        written.store(true, std::memory_order_relaxed);
    });
    worker->start();
    app.exec();
    worker->quit();
    worker->wait();
    delete sender;
    delete worker;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qt_race_probe clean|race|race-gone\n");
        return 2;
    }
    const std::string mode = argv[1];
    QCoreApplication app(argc, argv);
    if (mode == "race") {
        Race(app);
    } else if (mode == "race-gone") {
        // The write after the emission of a sender deleted before the
        // delivery: the edge through the receiver covers only what came
        // before the emission.
        Receiver receiver;
        EmitFromAGoneSender(&receiver, false, true);
        std::printf("race %ld\n", receiver.taken);
    } else {
        Clean(app);
    }
    return 0;
}

#include "QtRaceProbe.moc"
