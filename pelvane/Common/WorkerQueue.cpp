/*
 * Worker threads take tasks from the front of one deque, guarded by mutex_, and run them outside
 * the lock, so tasks can overlap in time and may call Enqueue themselves. Shutdown ends the
 * threads through the same queue, which puts the stop behind every task already waiting. stop_ is
 * read without the mutex and is therefore atomic.
 */
#include "Common/WorkerQueue.h"

#include <QDebug>

#include <exception>

WorkerQueue::WorkerQueue(int threadCount, QString name, TaskDone taskDone)
    : name_(std::move(name)), taskDone_(std::move(taskDone)) {
    // Called in the body because the threads read members declared after workers_, such as stop_
    // and taskDone_.
    Start(threadCount);
}

WorkerQueue::~WorkerQueue() {
    Shutdown();
}

void WorkerQueue::Start(int count) {
    for (int i = 0; i < count; ++i) {
        workers_.emplace_back([this, i] { Run(i); });
    }
}

void WorkerQueue::Enqueue(Task task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    condition_.notify_one();
}

void WorkerQueue::Shutdown() {
    for (std::size_t i = 0; i < workers_.size(); ++i) {
        // One stop task per worker: a worker takes at most one before it leaves its loop, so each
        // sleeping worker still finds one to wake for.
        Enqueue([this] { stop_.store(true); });
    }
    for (std::thread& worker : workers_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    workers_.clear();
}

void WorkerQueue::Run(int workerIndex) {
    while (!stop_.load()) {
        Task task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            condition_.wait(lock, [this] { return !tasks_.empty(); });
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // A failing task must not end the worker: later tasks would then
        // wait forever and the owner's shutdown could never join.
        try {
            if (task) {
                task();
            }
        } catch (const std::exception& error) {
            qCritical() << "Worker task failed:" << error.what();
        } catch (...) {
            qCritical() << "Worker task failed.";
        }
        if (stop_.load()) {
            break;
        }
        if (taskDone_) {
            taskDone_(workerIndex);
        }
    }
}
