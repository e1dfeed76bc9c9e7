/*
 * Shares out the indices of a loop between the calling thread and sleeping workers through one
 * atomic counter. `forEach` lists a loop that lives on its own stack, wakes workers and takes
 * indices itself; a worker that wakes joins the first loop listed. The mutex guards the list, the
 * closing flag and each loop's count of workers, but is not held while a body runs.
 */
#include "Base/WorkerPool.h"

#include "Base/ThreadedQueue.h"

#include <algorithm>
#include <atomic>

namespace lumivar {

struct WorkerPool::Loop {
    const std::size_t count;
    const std::function<void(std::size_t)>& body;
    std::atomic<std::size_t> next = 0;
    /// Workers inside `run`; under the pool's lock.
    std::size_t workers = 0;

    void run() noexcept {
        for (std::size_t index = next++; index < count; index = next++)
            body(index);
    }
};

WorkerPool::WorkerPool(std::size_t concurrency) {
    for (std::size_t started = 1; started < concurrency; ++started)
        workers_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        // Set under the lock, or a worker between its test and its sleep would miss the wake-up
        // and `join` would hang.
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    offered_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

WorkerPool& WorkerPool::shared() {
    // Never destroyed: a queue may still be inside a loop when the process exits.
    static auto* const pool = new WorkerPool(std::max(1u, std::thread::hardware_concurrency()));
    return *pool;
}

void WorkerPool::forEach(std::size_t count, const std::function<void(std::size_t)>& body) {
    Loop loop{count, body};
    if (count <= 1 || workers_.empty()) return loop.run();

    std::unique_lock lock(mutex_);
    loops_.push_back(&loop);
    lock.unlock();
    if (count > workers_.size()) {
        offered_.notify_all();
    } else {
        for (std::size_t wanted = 1; wanted < count; ++wanted)
            offered_.notify_one();
    }

    loop.run();

    lock.lock();
    std::erase(loops_, &loop);
    // Workers still hold a pointer into this stack frame. They count themselves in under the lock,
    // so once the loop is off the list no more can join.
    left_.wait(lock, [&] { return loop.workers == 0; });
}

void WorkerPool::work() {
    nameThisThread("lumivar.worker");
    std::unique_lock lock(mutex_);
    for (;;) {
        offered_.wait(lock, [this] { return closing_ || !loops_.empty(); });
        if (closing_) return;
        Loop* const loop = loops_.front();
        ++loop->workers;
        lock.unlock();
        loop->run();
        lock.lock();
        // The indices have run out, so no other worker should join. If the loop is already off the
        // list this does nothing.
        std::erase(loops_, loop);
        if (--loop->workers == 0) left_.notify_all();
    }
}

} // namespace lumivar
