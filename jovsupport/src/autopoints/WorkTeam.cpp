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

void WorkTeam::Take(Batch& batch) {
    for (std::size_t i = batch.next.fetch_add(1); i < batch.count; i = batch.next.fetch_add(1)) {
        try {
            (*batch.work)(i);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!batch.failure) batch.failure = std::current_exception();
        }
        if (batch.finished.fetch_add(1) + 1 == batch.count) {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_all();
        }
    }
}

void WorkTeam::Serve() {
    std::size_t seen = 0;
    for (;;) {
        std::shared_ptr<Batch> batch;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || batches_ != seen; });
            if (stop_) return;
            seen = batches_;
            batch = batch_;
        }
        if (batch) Take(*batch);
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
    const auto batch = std::make_shared<Batch>();
    batch->work = &work;
    batch->count = count;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        batch_ = batch;
        ++batches_;
    }
    // As many helpers as there are items besides this thread's first.
    const std::size_t helpers = std::min(count - 1, workers_.size());
    for (std::size_t i = 0; i < helpers; ++i) wake_.notify_one();
    Take(*batch);
    std::exception_ptr failure;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return batch->finished.load() == count; });
        failure = batch->failure;
        batch_.reset();
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace JovSupport
