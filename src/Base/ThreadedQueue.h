#pragma once

#include "Base/Queue.h"

#include <cstddef>
#include <memory>
#include <string>

namespace lumivar {

/// A queue carried by threads of its own, which start when there is work for them.
///
/// Destroying it drops the timers and waits for the work that is already due. One of its own tasks may destroy it too;
/// the thread then finishes that work by itself.
class ThreadedQueue : public Queue {
public:
    ~ThreadedQueue() override;

    bool isCurrent() const override;

protected:
    ThreadedQueue(std::string label, std::size_t maxThreads);

private:
    class Crew;

    void wake() override;

    std::shared_ptr<Crew> crew_;
};

/// Names the calling thread for debuggers and profilers, which see the last 15 bytes.
void nameThisThread(const std::string& label);

} // namespace lumivar
