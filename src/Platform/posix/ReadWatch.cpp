#include "Platform/posix/ReadWatch.h"

#include "Base/ThreadedQueue.h"
#include "Platform/posix/Descriptor.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <atomic>

namespace lumivar::platform {

struct ReadWatch::State {
    std::function<void()> onReadable;
    Descriptor interrupt = Descriptor::checked(eventfd(0, EFD_CLOEXEC), "eventfd");
    std::atomic<bool> stopped = false;
    /// The descriptor stays readable until the callback has read it, so the thread waits for that in between.
    std::atomic<bool> delivering = false;

    void resume() {
        delivering = false;
        delivering.notify_one();
    }
};

ReadWatch::ReadWatch(int descriptor, QueueRef queue, std::function<void()> onReadable)
    : state_(std::make_shared<State>(std::move(onReadable))), queue_(std::move(queue)) {
    thread_ = std::thread([descriptor, state = state_, &queue = *queue_] {
        nameThisThread("lumivar.watch");
        pollfd watched[] = {{descriptor, POLLIN, 0}, {state->interrupt.get(), POLLIN, 0}};
        for (;;) {
            if (poll(watched, 2, -1) <= 0) continue;
            state->delivering = true;
            if (state->stopped) return;
            queue.post([state] {
                if (!state->stopped) state->onReadable();
                state->resume();
            });
            state->delivering.wait(true);
        }
    });
}

ReadWatch::~ReadWatch() {
    state_->stopped = true;
    state_->resume();
    eventfd_write(state_->interrupt.get(), 1);
    thread_.join();
}

} // namespace lumivar::platform
