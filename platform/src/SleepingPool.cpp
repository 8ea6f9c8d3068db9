#include "platform/SleepingPool.h"

#include <algorithm>
#include <system_error>

namespace jov::platform {
namespace {

// The pool whose thread this is and the thread's number in it: an item that
// calls Run again joins the new batch under its own number.
thread_local const SleepingPool* t_pool = nullptr;
thread_local int t_worker = 0;

}  // namespace

SleepingPool::SleepingPool(int threads, AfterFailure afterFailure) : afterFailure_(afterFailure) {
    if (threads > 1) workers_.reserve(static_cast<std::size_t>(threads - 1));
    try {
        for (int t = 1; t < threads; ++t) workers_.emplace_back([this, t] { Serve(t); });
    } catch (const std::system_error&) {
    }
}

SleepingPool::~SleepingPool() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void SleepingPool::Take(Batch& batch, int worker) {
    for (std::size_t i = batch.next.fetch_add(1); i < batch.count; i = batch.next.fetch_add(1)) {
        std::size_t ended = 1;
        try {
            (*batch.work)(i, worker);
        } catch (...) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (!batch.failure) batch.failure = std::current_exception();
            }
            if (afterFailure_ == AfterFailure::kStopHandingOut) {
                // The items not handed out yet count as ended.
                const std::size_t from = batch.next.exchange(batch.count);
                if (from < batch.count) ended += batch.count - from;
            }
        }
        if (batch.finished.fetch_add(ended) + ended == batch.count) {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_all();
        }
    }
}

void SleepingPool::Serve(int worker) {
    t_pool = this;
    t_worker = worker;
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
        if (batch) Take(*batch, worker);
    }
}

void SleepingPool::RunHere(std::size_t count, const Item& work, int worker) const {
    if (afterFailure_ == AfterFailure::kStopHandingOut) {
        for (std::size_t i = 0; i < count; ++i) work(i, worker);
        return;
    }
    std::exception_ptr failure;
    for (std::size_t i = 0; i < count; ++i) {
        try {
            work(i, worker);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

void SleepingPool::Run(std::size_t count, const Item& work) {
    if (count == 0) return;
    const int self = t_pool == this ? t_worker : 0;
    if (workers_.empty() || count == 1) {
        RunHere(count, work, self);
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
    Take(*batch, self);
    std::exception_ptr failure;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return batch->finished.load() == count; });
        failure = batch->failure;
        // A nested Run may have put its own batch up since.
        if (batch_ == batch) batch_.reset();
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace jov::platform
