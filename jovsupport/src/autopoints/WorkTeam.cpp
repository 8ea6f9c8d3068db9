#include "autopoints/WorkTeam.h"

#include <algorithm>
#include <system_error>

namespace JovSupport {

WorkTeam::WorkTeam(int threads) {
    // Without more threads the caller works alone.
    try {
        for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Serve(); });
    } catch (const std::system_error&) {
    }
}

WorkTeam::~WorkTeam() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void WorkTeam::Take(const std::function<void(std::size_t)>& work, std::size_t count) {
    for (std::size_t i = next_.fetch_add(1); i < count; i = next_.fetch_add(1)) {
        try {
            work(i);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
        }
        if (finished_.fetch_add(1) + 1 == count) {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_all();
        }
    }
}

void WorkTeam::Serve() {
    std::size_t seen = 0;
    for (;;) {
        const std::function<void(std::size_t)>* work = nullptr;
        std::size_t count = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || batch_ != seen; });
            if (stop_) return;
            seen = batch_;
            // A batch that ended before this thread woke is left alone.
            if (!work_) continue;
            work = work_;
            count = count_;
            ++joined_;
        }
        Take(*work, count);
        const std::lock_guard<std::mutex> lock(mutex_);
        if (--joined_ == 0) done_.notify_all();
    }
}

void WorkTeam::Run(std::size_t count, const std::function<void(std::size_t)>& work) {
    if (count == 0) return;
    if (workers_.empty() || count == 1) {
        std::exception_ptr failure;
        for (std::size_t i = 0; i < count; ++i) {
            try {
                work(i);
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        }
        if (failure) std::rethrow_exception(failure);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        work_ = &work;
        count_ = count;
        next_.store(0);
        finished_.store(0);
        failure_ = nullptr;
        ++batch_;
    }
    // As many helpers as there are items besides this thread's first.
    const std::size_t helpers = std::min(count - 1, workers_.size());
    for (std::size_t i = 0; i < helpers; ++i) wake_.notify_one();
    Take(work, count);
    std::exception_ptr failure;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Every item done and every worker out of the batch before the next.
        done_.wait(lock, [&] { return finished_.load() == count && joined_ == 0; });
        failure = failure_;
        work_ = nullptr;
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace JovSupport
