/*
 * Runs numbered items on sleeping threads, either as a batch that the caller waits for or as
 * background work it can collect later. Run publishes a batch and helps through Take, where a
 * shared counter hands out each index once, then sleeps until the finished count reaches the batch
 * size. Post leaves background items that Serve claims one by one when no new batch waits. A
 * background item's state goes from 0 (waiting) to 1 (claimed) to 2 (done), and the exchange from
 * 0 to 1 decides whether a worker or a caller in Finish runs it.
 */
#include "autopoints/WorkTeam.h"

#include <algorithm>
#include <system_error>

namespace JovSupport {

// Items below first are never handed out by Claim, so they run only when a caller asks for them
// through Finish.
BackgroundWork::BackgroundWork(std::size_t count, std::function<void(std::size_t)> work,
                               std::size_t first)
    : count_(count),
      work_(std::move(work)),
      next_(std::min(first, count)),
      state_(new std::atomic<unsigned char>[count]) {
    for (std::size_t i = 0; i < count; ++i) state_[i].store(0, std::memory_order_relaxed);
}

bool BackgroundWork::RunOnce(std::size_t i) {
    unsigned char waiting = 0;
    if (!state_[i].compare_exchange_strong(waiting, 1)) return false;
    RunClaimed(i);
    return true;
}

// The caller must have moved the state to 1 already. An exception is dropped and the state still
// becomes 2, since a thread waiting in Finish would otherwise sleep forever.
void BackgroundWork::RunClaimed(std::size_t i) {
    try {
        work_(i);
    } catch (...) {
    }
    state_[i].store(2, std::memory_order_release);
    state_[i].notify_all();
}

bool BackgroundWork::Claim(std::size_t& i) {
    for (i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) {
        // An index from the counter may already have been run by Finish; the exchange then fails
        // and the loop goes on to the next one.
        unsigned char waiting = 0;
        if (state_[i].compare_exchange_strong(waiting, 1)) return true;
    }
    return false;
}

void BackgroundWork::Finish(std::size_t i) {
    if (i >= count_ || RunOnce(i)) return;
    for (unsigned char s = state_[i].load(std::memory_order_acquire); s != 2;
         s = state_[i].load(std::memory_order_acquire))
        state_[i].wait(s, std::memory_order_acquire);
}

// Patience limits only the wait for another thread: an item still unclaimed is run here to its
// end, however long it takes.
bool BackgroundWork::Finish(std::size_t i, std::chrono::microseconds patience) {
    if (i >= count_ || RunOnce(i)) return true;
    const auto until = std::chrono::steady_clock::now() + patience;
    while (state_[i].load(std::memory_order_acquire) != 2) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::yield();
    }
    return true;
}

WorkTeam::WorkTeam(int threads) {
    // Without more threads the caller works alone.
    try {
        for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Serve(); });
    } catch (const std::system_error&) {
    }
}

WorkTeam::~WorkTeam() {
    {
        // Setting the flag under the mutex keeps a worker from missing the wake-up between its
        // check and its sleep.
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void WorkTeam::Take(Batch& batch) {
    // A worker that arrives late draws an index past the end and never touches batch.work, which
    // points to a function owned by Run's caller.
    for (std::size_t i = batch.next.fetch_add(1); i < batch.count; i = batch.next.fetch_add(1)) {
        try {
            (*batch.work)(i);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!batch.failure) batch.failure = std::current_exception();
        }
        if (batch.finished.fetch_add(1) + 1 == batch.count) {
            // The lock keeps this notice from falling between Run's check of the count and its
            // sleep.
            const std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_all();
        }
    }
}

void WorkTeam::Serve() {
    std::size_t seen = 0;
    for (;;) {
        std::shared_ptr<Batch> batch;
        std::shared_ptr<BackgroundWork> background;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] {
                return stop_ || batches_ != seen || (background_ && background_->Left());
            });
            if (stop_) return;
            if (batches_ != seen) {
                // batch_ may already be empty here if Run has finished; the worker then just goes
                // back to waiting.
                seen = batches_;
                batch = batch_;
            } else {
                background = background_;
            }
        }
        if (batch) Take(*batch);
        // One item at a time, so that a new batch waits for one item at most.
        // A thread that finds items left wakes one more: Post wakes one only,
        // so that the caller's processor is seldom taken by the threads it
        // wakes.
        bool passedOn = false;
        std::size_t i = 0;
        while (background && !stop_ && batches_ == seen && background->Claim(i)) {
            if (!passedOn && background->Left()) {
                wake_.notify_one();
                passedOn = true;
            }
            background->RunClaimed(i);
        }
    }
}

std::shared_ptr<BackgroundWork> WorkTeam::Post(std::size_t count,
                                               std::function<void(std::size_t)> work,
                                               std::size_t first) {
    auto background = std::make_shared<BackgroundWork>(count, std::move(work), first);
    // Without workers nothing starts on its own, and each item runs when Finish asks for it.
    if (workers_.empty()) return background;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        background_ = background;
    }
    if (first < count) wake_.notify_one();
    return background;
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
    // With 3 items and 8 workers, 2 are woken. The result does not depend on them, as the caller's
    // own Take draws indices until none are left.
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
