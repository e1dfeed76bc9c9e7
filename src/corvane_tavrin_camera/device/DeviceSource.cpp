#include "corvane_tavrin_camera/device/DeviceSource.h"

namespace lumivar::camera {
namespace {

using platform::CameraSinkWire::frameBytes;
using platform::CameraSinkWire::height;
using platform::CameraSinkWire::width;

std::vector<std::uint8_t> blackFrame() {
    const auto luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> frame(frameBytes, 128);
    std::fill_n(frame.begin(), luma, 16);
    return frame;
}

} // namespace

DeviceSource::DeviceSource(QueueRef queue, CameraIdentity identity, Log log)
    : queue_(std::move(queue)), identity_(std::move(identity)), log_(std::move(log)), black_(blackFrame()) {}

void DeviceSource::setOutput(std::shared_ptr<Output> output) {
    queue_->post([self = shared_from_this(), output = std::move(output)]() mutable { self->output_ = output; });
}

void DeviceSource::sourceShown(bool shown) {
    queue_->post([weak = weak_from_this(), shown] {
        if (const auto self = weak.lock()) shown ? self->startShowing() : self->stopShowing();
    });
}

void DeviceSource::startShowing() {
    if (showing_++ > 0) return;
    log_("camera: an app shows the camera");
    // The first beat is at once: a program that has no sender yet sees black from the start.
    tick();
    timer_ = queue_->every(frameInterval, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->tick();
    });
}

void DeviceSource::stopShowing() {
    if (showing_ >= 2) {
        --showing_;
        return;
    }
    showing_ = 0;
    log_("camera: no app shows the camera");
    timer_.cancel();
}

void DeviceSource::sinkStarted() {
    queue_->post([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        self->sinkRunning_ = true;
        self->log_("camera: the sender connected");
    });
}

void DeviceSource::sinkStopped() {
    queue_->post([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->sinkRunning_ = false;
    });
}

// The sink's thread posts its start, its frames and its stop in that order onto one serial queue, so a frame of a
// client that has gone can never follow the next client's start.
void DeviceSource::sinkFrame(platform::SinkFrame frame) {
    auto held = std::make_shared<platform::SinkFrame>(std::move(frame));
    queue_->post([weak = weak_from_this(), held] {
        const auto self = weak.lock();
        if (!self || !self->sinkRunning_) return;
        // A frame that comes while nobody watches still keeps the black away.
        self->lastFrame_ = self->queue_->now();
        if (self->showing_ > 0 && self->output_) self->output_->send(held->data());
    });
}

void DeviceSource::tick() {
    if (queue_->now() - lastFrame_ <= blackAfter) return;
    if (output_) output_->send(black_.data());
}

platform::CameraSinkWire::Properties DeviceSource::properties() const {
    bool shown = false;
    queue_->sync([&] { shown = showing_ > 0; });
    return {.uid = identity_.deviceID, .name = identity_.name, .shown = shown};
}

} // namespace lumivar::camera
