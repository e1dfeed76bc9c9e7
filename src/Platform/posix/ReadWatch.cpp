#include "Platform/posix/ReadWatch.h"

#include "Base/ThreadedQueue.h"
#include "Platform/posix/WatchHandOff.h"

#include <poll.h>

namespace lumivar::platform {

struct ReadWatch::State : WatchHandOff {
    explicit State(std::function<void()> onReadable) : onReadable(std::move(onReadable)) {}
    std::function<void()> onReadable;
};

ReadWatch::ReadWatch(int descriptor, QueueRef queue, std::function<void()> onReadable)
    : state_(std::make_shared<State>(std::move(onReadable))), queue_(std::move(queue)) {
    thread_ = std::thread([descriptor, state = state_, &queue = *queue_] {
        nameThisThread("lumivar.watch");
        pollfd watched[] = {{descriptor, POLLIN, 0}, {state->interrupt.get(), POLLIN, 0}};
        for (;;) {
            if (poll(watched, 2, -1) <= 0) continue;
            if (!WatchHandOff::deliver(state, queue, [state] { state->onReadable(); })) return;
        }
    });
}

ReadWatch::~ReadWatch() {
    state_->stop();
    thread_.join();
}

} // namespace lumivar::platform
