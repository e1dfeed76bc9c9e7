/*
 * Carries a queue on a limited number of threads that take due entries from the agenda and run
 * them with the mutex released. New work signals an idle thread or starts another, and a thread
 * that takes an entry does the same for what remains. Closing fixes the time the threads go by, so
 * they finish what was due and leave. Each thread holds a reference to the shared state.
 */
#include "Base/ThreadedQueue.h"

#include <pthread.h>

#include <condition_variable>
#include <thread>
#include <vector>

namespace lumivar {

/// The threads and all that they touch. They share it with the queue, which they may outlive.
class ThreadedQueue::Crew : public std::enable_shared_from_this<Crew> {
public:
    Crew(std::string label, std::size_t maxThreads, std::shared_ptr<Agenda> agenda)
        : label_(std::move(label)), maxThreads_(maxThreads), agenda_(std::move(agenda)) {}

    bool isCurrent() const { return current == this; }

    void wake() {
        // A worker holds this mutex from its look at the agenda until it waits, so the signal
        // cannot fall in between and be lost.
        const std::lock_guard lock(mutex_);
        attend();
    }

    void dismiss() {
        std::unique_lock lock(mutex_);
        closedAt_ = Clock::now();
        changed_.notify_all();
        // Moved out so that joining happens without the lock, which the workers need in order to
        // finish.
        auto threads = std::move(threads_);
        lock.unlock();
        for (std::thread& thread : threads) {
            // A thread cannot join itself; this is the case where a task destroys its own queue.
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
        }
    }

private:
    /// Makes sure that some thread looks at the agenda, if one can be had.
    void attend() {
        // Threads that are not busy are waiting or about to look again. When all are busy and the
        // limit is reached, nothing is needed: each looks again after its task.
        if (busy_ < threads_.size())
            changed_.notify_one();
        else if (threads_.size() < maxThreads_ && !closedAt_)
            threads_.emplace_back([self = shared_from_this()] { self->work(); });
    }

    void work() {
        nameThisThread(label_);
        current = this;
        std::unique_lock lock(mutex_);
        for (;;) {
            // Once closed, time stands still here, so a timer due later is not taken and the loop
            // can end.
            const Instant now = closedAt_.value_or(Clock::now());
            if (auto entry = agenda_->takeDue(now)) {
                ++busy_;
                // Also for entries due later: someone must wait for them while this thread is
                // occupied.
                if (agenda_->nextDue()) attend();
                lock.unlock();
                agenda_->run(std::move(entry), now);
                lock.lock();
                --busy_;
            } else if (closedAt_) {
                return;
            } else if (const auto due = agenda_->nextDue()) {
                // A signal ends the wait early, and the loop then finds an entry that is due
                // sooner.
                changed_.wait_until(lock, *due);
            } else {
                changed_.wait(lock);
            }
        }
    }

    static inline thread_local const Crew* current = nullptr;

    const std::string label_;
    const std::size_t maxThreads_;
    const std::shared_ptr<Agenda> agenda_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> threads_;
    std::size_t busy_ = 0;
    std::optional<Instant> closedAt_;
};

ThreadedQueue::ThreadedQueue(std::string label, std::size_t maxThreads)
    : crew_(std::make_shared<Crew>(std::move(label), maxThreads, agenda())) {}

ThreadedQueue::~ThreadedQueue() {
    crew_->dismiss();
}

bool ThreadedQueue::isCurrent() const {
    return crew_->isCurrent();
}

void ThreadedQueue::wake() {
    crew_->wake();
}

void nameThisThread(const std::string& label) {
    constexpr std::size_t kernelLimit = 15;
    // A label of 20 bytes is passed from offset 5, since Linux refuses names longer than 15 bytes.
    pthread_setname_np(pthread_self(), label.c_str() + (label.size() > kernelLimit ? label.size() - kernelLimit : 0));
}

} // namespace lumivar
