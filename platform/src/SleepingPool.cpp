/*
 * Runs numbered items on a fixed set of threads that sleep between jobs. Run puts up a batch,
 * wakes helpers, takes items itself and returns once the finished count reaches the batch's size;
 * Post puts up background work and returns without waiting. Each worker loops in Serve and turns
 * to a batch it has not seen before any background items. Atomic counters hand out the items
 * without a lock, while mutex_ guards which batch and background work are up and the batch's first
 * failure.
 */
#include "platform/SleepingPool.h"

#include <algorithm>
#include <system_error>
#include <type_traits>
#include <utility>

namespace jov::platform {
namespace {

// The pool whose thread this is and the thread's number in it: an item that
// calls Run again joins the new batch under its own number.
thread_local const SleepingPool* t_pool = nullptr;
thread_local int t_worker = 0;

// An item with its thread's number or without.
void Call(const SleepingPool::Item& work, std::size_t i, int worker) {
    work(i, worker);
}
void Call(const SleepingPool::PlainItem& work, std::size_t i, int) {
    work(i);
}

}  // namespace

// Claim starts at first, so with count 10 and first 3 it hands out items 3 to 9, and items 0 to 2
// run only when asked for by number, as Finish does.
BackgroundWork::BackgroundWork(std::size_t count, std::function<void(std::size_t)> work,
                               std::size_t first)
    : count_(count),
      work_(std::move(work)),
      next_(std::min(first, count)),
      state_(new std::atomic<unsigned char>[count]) {
    // An item's state goes from 0, waiting, to 1, claimed, to 2, ended, and never back.
    for (std::size_t i = 0; i < count; ++i) state_[i].store(0, std::memory_order_relaxed);
}

// The exchange from 0 to 1 lets one thread alone run the item. False means that another thread has
// claimed it, not that it has ended.
bool BackgroundWork::RunOnce(std::size_t i) {
    unsigned char waiting = 0;
    if (!state_[i].compare_exchange_strong(waiting, 1)) return false;
    RunClaimed(i);
    return true;
}

// The caller must have moved the state from 0 to 1 first. An exception from the item is dropped
// and the state still becomes 2, as a thread waiting in Finish would otherwise never return. The
// release store pairs with the acquire loads there, so the waiter sees what the item wrote.
void BackgroundWork::RunClaimed(std::size_t i) {
    try {
        work_(i);
    } catch (...) {
    }
    state_[i].store(2, std::memory_order_release);
    state_[i].notify_all();
}

bool BackgroundWork::Claim(std::size_t& i) {
    // The counter can reach an item that Finish has already run out of turn; the exchange then
    // fails and the loop goes on to the next.
    for (i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) {
        unsigned char waiting = 0;
        if (state_[i].compare_exchange_strong(waiting, 1)) return true;
    }
    return false;
}

// Runs the item on the calling thread if nobody has claimed it, and otherwise sleeps until its
// state is 2. An index past the end returns at once.
void BackgroundWork::Finish(std::size_t i) {
    if (i >= count_ || RunOnce(i)) return;
    for (unsigned char s = state_[i].load(std::memory_order_acquire); s != 2;
         s = state_[i].load(std::memory_order_acquire))
        state_[i].wait(s, std::memory_order_acquire);
}

// The patience limits only the wait for another thread: an unclaimed item is run here to its end,
// however long it takes. False means the item is still running elsewhere.
bool BackgroundWork::Finish(std::size_t i, std::chrono::microseconds patience) {
    if (i >= count_ || RunOnce(i)) return true;
    const auto until = std::chrono::steady_clock::now() + patience;
    while (state_[i].load(std::memory_order_acquire) != 2) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::yield();
    }
    return true;
}

SleepingPool::SleepingPool(int threads, AfterFailure afterFailure) : afterFailure_(afterFailure) {
    if (threads > 1) workers_.reserve(static_cast<std::size_t>(threads - 1));
    try {
        // The calling thread counts as one of the threads and has number 0, so 4 threads start
        // workers 1 to 3. If the system refuses a thread, the pool goes on with those already
        // started.
        for (int t = 1; t < threads; ++t) workers_.emplace_back([this, t] { Serve(t); });
    } catch (const std::system_error&) {
    }
}

SleepingPool::~SleepingPool() {
    {
        // Without the lock, a worker that has just tested stop_ but is not yet asleep could miss
        // the wake, and join would wait forever.
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void SleepingPool::Take(Batch& batch, int worker) {
    if (batch.plain)
        Take(batch, *batch.plain, worker);
    else
        Take(batch, *batch.work, worker);
}

template <typename Work>
void SleepingPool::Take(Batch& batch, const Work& work, int worker) {
    // A helper that comes late finds the counter at or past count and leaves without calling work,
    // which belongs to the caller of Run and may be gone by then.
    for (std::size_t i = batch.next.fetch_add(1); i < batch.count; i = batch.next.fetch_add(1)) {
        std::size_t ended = 1;
        try {
            Call(work, i, worker);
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
        // Only the thread whose addition reaches count wakes the caller. It takes the lock so that
        // the wake cannot fall between the caller's test of finished and its sleep.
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
        std::shared_ptr<BackgroundWork> background;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] {
                return stop_ || batches_ != seen || (background_ && background_->Left());
            });
            if (stop_) return;
            if (batches_ != seen) {
                // Batches are not queued: a worker that slept through several sees only the
                // latest. batch_ may already be empty again if the caller finished without this
                // worker.
                seen = batches_;
                batch = batch_;
            } else {
                background = background_;
            }
        }
        if (batch) Take(*batch, worker);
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

// When handing out stops at a failure, the exception simply leaves the loop; otherwise the
// remaining items still run and the first exception is thrown at the end.
template <typename Work>
void SleepingPool::RunHere(std::size_t count, const Work& work, int worker) const {
    if (afterFailure_ == AfterFailure::kStopHandingOut) {
        for (std::size_t i = 0; i < count; ++i) Call(work, i, worker);
        return;
    }
    std::exception_ptr failure;
    for (std::size_t i = 0; i < count; ++i) {
        try {
            Call(work, i, worker);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

// With no workers, nothing runs until the caller asks for items through the returned object. A
// later Post replaces this work in the pool; only threads already on it go on claiming its items.
std::shared_ptr<BackgroundWork> SleepingPool::Post(std::size_t count, PlainItem work,
                                                   std::size_t first) {
    auto background = std::make_shared<BackgroundWork>(count, std::move(work), first);
    if (workers_.empty()) return background;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        background_ = background;
    }
    if (first < count) wake_.notify_one();
    return background;
}

void SleepingPool::Run(std::size_t count, const Item& work) {
    RunBatch(count, work);
}

void SleepingPool::Run(std::size_t count, const PlainItem& work) {
    RunBatch(count, work);
}

template <typename Work>
void SleepingPool::RunBatch(std::size_t count, const Work& work) {
    if (count == 0) return;
    // A worker calling from inside an item keeps its own number; a thread that is not this pool's
    // has number 0.
    const int self = t_pool == this ? t_worker : 0;
    if (workers_.empty() || count == 1) {
        RunHere(count, work, self);
        return;
    }
    // Shared, because a late helper may still read the counter after this call has returned.
    const auto batch = std::make_shared<Batch>();
    if constexpr (std::is_same_v<Work, PlainItem>)
        batch->plain = &work;
    else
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
    // The caller works too, so a nested Run completes even when all the workers are busy.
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
