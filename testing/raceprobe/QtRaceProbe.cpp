// Checks testing/tsan under ThreadSanitizer: work handed between threads
// through Qt (queued and blocking signals, invokeMethod, a thread's end, a
// future and its watcher) and through std::timed_mutex runs without a report
// ("clean"), while a write made after the handing over is still reported as
// a race ("race").
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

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
};

long gValue = 0;
long gAnswer = 0;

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
    delete sender;
    delete worker;
}

// The worker writes after its signal: nothing orders that write with the
// main thread's read.
void Race(QCoreApplication& app) {
    auto* sender = new Sender;
    auto* worker = new QThread;
    sender->moveToThread(worker);
    QObject::connect(
        sender, &Sender::Ready, &app,
        [&app] {
            std::printf("race %ld\n", gValue);
            app.exit(0);
        },
        Qt::QueuedConnection);
    QObject::connect(worker, &QThread::started, sender, [sender] {
        emit sender->Ready();
        gValue = 2;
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
        std::fprintf(stderr, "usage: qt_race_probe clean|race\n");
        return 2;
    }
    const std::string mode = argv[1];
    QCoreApplication app(argc, argv);
    if (mode == "race") {
        Race(app);
    } else {
        Clean(app);
    }
    return 0;
}

#include "QtRaceProbe.moc"
