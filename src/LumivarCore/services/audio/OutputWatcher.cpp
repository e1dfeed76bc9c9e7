/*
 * Turns raw notices about sound outputs into reports of real changes. A notice posts a check to
 * the queue, the check takes a fresh reading, and whatever differs from the reading before goes to
 * the owner's callback.
 */
#include "LumivarCore/services/audio/OutputWatcher.h"

namespace lumivar {

// The first reading is the baseline: against an empty one, the first notice would pass for a
// change of device.
OutputWatcher::OutputWatcher(platform::SoundOutputs& outputs, bool levels, QueueRef queue,
                             std::function<void(bool)> onChange)
    : outputs_(outputs), system_(outputs), levels_(levels), queue_(std::move(queue)), onChange_(std::move(onChange)) {
    last_ = read();
    // The notice runs on the server's thread, which must not wait for the queries that a check makes.
    watch_ =
        outputs_.watch([queue = queue_, posted = checkPosted_, check = lifetime_.guard([this] { this->check(); })] {
            if (!posted->exchange(true)) queue->post(check);
        });
}

OutputWatcher::~OutputWatcher() {
    stop();
}

void OutputWatcher::stop() {
    watch_.reset();
    lifetime_.renew();
}

std::optional<bool> OutputWatcher::change(const Reading& before, const Reading& after, bool levels) {
    if (before.device != after.device) return true;
    if (levels && before.level != after.level) return false;
    return std::nullopt;
}

OutputWatcher::Reading OutputWatcher::read() const {
    const auto device = system_.device();
    if (!device) return {};
    return {system_.key(*device), system_.level(*device)};
}

void OutputWatcher::check() {
    // Cleared before the reading, so that a notice arriving during it posts another check instead
    // of being lost.
    checkPosted_->store(false);
    if (!watch_) return;
    Reading now = read();
    const auto changed = change(last_, now, levels_);
    last_ = std::move(now);
    if (changed) onChange_(*changed);
}

} // namespace lumivar
