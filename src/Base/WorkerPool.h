#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumivar {

/// Spreads a loop over the cores. Any thread may use it, several at once.
///
/// The workers sleep between loops, and a loop waits only for items that have begun, never for a worker that has yet to
/// be scheduled: on a busy machine a barrier that needs every thread stalls for a whole time slice.
class WorkerPool {
public:
    /// `concurrency` counts the calling thread, which always takes part.
    explicit WorkerPool(std::size_t concurrency);
    ~WorkerPool();

    /// One for the process, as wide as the machine.
    static WorkerPool& shared();

    std::size_t concurrency() const { return workers_.size() + 1; }

    /// Calls `body` once for each index below `count` and returns when all calls have. It must not throw.
    void forEach(std::size_t count, const std::function<void(std::size_t)>& body);

private:
    struct Loop;

    void work();

    std::mutex mutex_;
    std::condition_variable offered_;
    std::condition_variable left_;
    std::vector<Loop*> loops_;
    bool closing_ = false;
    std::vector<std::thread> workers_;
};

} // namespace lumivar
