#include "Platform/sway/SwayInputIdle.h"

#include "ext-idle-notify-v1-client.h"

#include "Base/Log.h"

#include <wayland-client.h>

#include <algorithm>

namespace lumivar::platform {
namespace {

constexpr ext_idle_notification_v1_listener listener{
    .idled = [](void* idle, ext_idle_notification_v1*) { static_cast<SwayInputIdle*>(idle)->idled(); },
    .resumed = [](void* idle, ext_idle_notification_v1*) { static_cast<SwayInputIdle*>(idle)->resumed(); },
};

void found(void* notifier, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    if (std::string_view(interface) == ext_idle_notifier_v1_interface.name)
        *static_cast<ext_idle_notifier_v1**>(notifier) =
            static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
}
void lost(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener registryListener{found, lost};

} // namespace

SwayInputIdle::SwayInputIdle(QueueRef queue) : queue_(std::move(queue)), since_(queue_->now()) {
    try {
        compositor_ = std::make_unique<SwayCompositor>();
    } catch (const std::exception& failure) {
        logLine(std::string("idle: unknown, since sway's compositor does not answer: ") + failure.what());
        return;
    }
    wl_registry* registry = wl_display_get_registry(compositor_->display());
    wl_registry_add_listener(registry, &registryListener, &notifier_);
    wl_display_roundtrip(compositor_->display());
    wl_registry_destroy(registry);
    if (!notifier_ || !compositor_->seat()) {
        logLine("idle: unknown, since sway offers no idle notification");
        return;
    }
    notification_ = ext_idle_notifier_v1_get_idle_notification(
        notifier_,
        static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(resolution).count()),
        compositor_->seat());
    ext_idle_notification_v1_add_listener(notification_, &listener, this);
    compositor_->flush();
    watch_ = std::make_unique<ReadWatch>(compositor_->descriptor(), queue_, [this] {
        if (!compositor_->dispatch()) watch_.reset();
    });
}

SwayInputIdle::~SwayInputIdle() {
    watch_.reset();
    if (notification_) ext_idle_notification_v1_destroy(notification_);
    if (notifier_) ext_idle_notifier_v1_destroy(notifier_);
}

void SwayInputIdle::idled() {
    idle_ = true;
    // The seat went idle a time-out after its last input, unless that was only the start of the watch.
    const Instant input = queue_->now() - resolution;
    if (input > since_) lastInput_ = std::max(lastInput_.value_or(input), input);
}

void SwayInputIdle::resumed() {
    idle_ = false;
    lastInput_ = queue_->now();
}

std::optional<Duration> SwayInputIdle::sincePointer() const {
    const Instant now = queue_->now();
    if (idle_) return lastInput_ ? std::optional(now - *lastInput_) : std::nullopt;
    // Not idle: there was input within the last time-out.
    if (lastInput_) return std::min<Duration>(now - *lastInput_, resolution);
    if (now - since_ >= resolution && notification_) return resolution;
    return std::nullopt;
}

} // namespace lumivar::platform
