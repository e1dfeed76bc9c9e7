/*
 * Plays the system's virtual cameras: `list` answers what the test put in `cameras`, and `open`
 * gives a stream that copies frames back into this object. Opening and closing are noted in
 * `events`. Streams hold a plain reference to the cameras, so the cameras must outlive them.
 */
#pragma once

#include "Platform/camera/VirtualCameras.h"

#include <map>
#include <mutex>

namespace lumivar::test {

/// Cameras as a test lists them, whose sinks keep the time of every frame handed over.
class FakeVirtualCameras final : public platform::VirtualCameras {
public:
    class Stream final : public platform::CameraSinkStream {
    public:
        Stream(FakeVirtualCameras& cameras, std::string id) : cameras_(cameras), id_(std::move(id)) {}
        // `record` takes the mutex, so a stream must not be destroyed by code that already holds
        // it.
        ~Stream() override { cameras_.record("close " + id_); }

        bool hasRoom() override { return cameras_.room; }
        bool enqueue(const std::uint8_t* frame, std::uint64_t) override {
            const std::lock_guard lock(cameras_.mutex_);
            // Copies `frameBytes` bytes whatever the caller meant to send, so the buffer must hold
            // at least that many. The second argument is not kept.
            cameras_.frames.emplace_back(frame, frame + cameras_.frameBytes);
            return true;
        }

    private:
        FakeVirtualCameras& cameras_;
        const std::string id_;
    };

    std::vector<platform::VirtualCamera> list() override {
        const std::lock_guard lock(mutex_);
        return cameras;
    }

    std::unique_ptr<platform::CameraSinkStream> open(const std::string& id) override {
        // A refused opening throws before anything is noted, so `events` shows only those that
        // succeeded.
        if (refuse) throw platform::VirtualCameraError(platform::VirtualCameraError::Stage::notTaken, "refused");
        record("open " + id);
        return std::make_unique<Stream>(*this, id);
    }

    void record(std::string event) {
        const std::lock_guard lock(mutex_);
        events.push_back(std::move(event));
    }

    std::vector<std::string> takeEvents() {
        const std::lock_guard lock(mutex_);
        return std::exchange(events, {});
    }

    std::vector<platform::VirtualCamera> cameras;
    bool refuse = false;
    bool room = true;
    // 1280 * 720 * 3 / 2 is 1,382,400 bytes; a test with frames of another size sets this first.
    std::size_t frameBytes = 1280 * 720 * 3 / 2;
    /// Such as "open A" and "close A".
    std::vector<std::string> events;
    std::vector<std::vector<std::uint8_t>> frames;

private:
    std::mutex mutex_;
};

} // namespace lumivar::test
