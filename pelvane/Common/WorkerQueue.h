#pragma once
// Runs callable tasks on a fixed set of standard threads, in the order they
// were handed in. Results travel back through the tasks themselves.
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerQueue {
  public:
    using Task = std::function<void()>;
    /// Called on the worker thread after each task it ran, with its index.
    using TaskDone = std::function<void(int workerIndex)>;

    WorkerQueue(int threadCount, QString name = QString(), TaskDone taskDone = nullptr);
    /// Shutdown: waits until every task handed in before has run.
    ~WorkerQueue();
    WorkerQueue(const WorkerQueue&) = delete;
    WorkerQueue& operator=(const WorkerQueue&) = delete;

    /// Appends the task and wakes one worker; never blocks for long. Any
    /// thread may call it, tasks included.
    void Enqueue(Task task);
    /// Hands in one stop task per worker and joins them all; a second call
    /// returns at once. Must not be called from one of the queue's workers.
    void Shutdown();

    const QString& Name() const { return name_; }

  private:
    void Start(int count);
    void Run(int workerIndex);

    std::deque<Task> tasks_;
    std::mutex mutex_;
    std::condition_variable condition_;
    QString name_;
    std::vector<std::thread> workers_;
    std::atomic<bool> stop_{false};
    TaskDone taskDone_;
};
