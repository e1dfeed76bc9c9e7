/*
 * Holds the default output at a followed level and keeps, for each output it changes, the level to
 * give back. An entry sits in `saved_` while following, moves to `pending_` when following ends,
 * and leaves once its output is present to be set. A device notice from the watcher runs
 * `restoreSaved`; other notices run `settle` after a pause.
 */
#include "LumivarReceiverKit/window/OutputMirror.h"

#include <algorithm>

namespace lumivar::receiver {
namespace {

using Levels = std::vector<std::pair<OutputKey, OutputLevel>>;

Levels::iterator find(Levels& levels, const OutputKey& key) {
    return std::ranges::find_if(levels, [&key](const auto& entry) { return entry.first == key; });
}

} // namespace

OutputMirror::OutputMirror(platform::SoundOutputs& outputs, bool watches, QueueRef queue)
    : system_(outputs), outputs_(outputs), watches_(watches), queue_(std::move(queue)) {}

void OutputMirror::follow(OutputLevel level) {
    level_ = level;
    apply();
    updateWatcher();
}

void OutputMirror::restore() {
    // Cleared first, so that the `apply` at the end of `restoreSaved` returns at once instead of
    // taking the output over again.
    level_.reset();
    settling_.cancel();
    std::ranges::move(saved_, std::back_inserter(pending_));
    saved_.clear();
    restoreSaved();
}

void OutputMirror::apply() {
    if (!level_) return;
    const auto device = system_.device();
    if (!device) return;
    const auto key = system_.key(*device);
    if (!key) return;
    if (find(saved_, *key) == saved_.end()) {
        // The output's own level: the one kept from an earlier following that could not be put back, else its present.
        std::optional<OutputLevel> earlier;
        // The device itself may still carry a level set by following, so the waiting one wins.
        if (const auto waiting = find(pending_, *key); waiting != pending_.end()) {
            earlier = waiting->second;
            pending_.erase(waiting);
        } else {
            earlier = system_.level(*device);
        }
        if (!earlier) return;
        saved_.emplace_back(*key, *earlier);
    }
    system_.set(*level_, *device);
}

void OutputMirror::restoreSaved() {
    std::erase_if(pending_, [this](const auto& entry) {
        const auto device = system_.device(entry.first);
        if (device) system_.set(entry.second, *device);
        return device.has_value();
    });
    apply();
    updateWatcher();
}

void OutputMirror::updateWatcher() {
    // Watching outlasts following for as long as an absent output is still owed its level.
    if (!watches_ || (!level_ && pending_.empty())) {
        watcher_.reset();
        return;
    }
    if (watcher_) return;
    // The watcher is ours and stops with us, so its notices may hold this object.
    watcher_ = std::make_unique<OutputWatcher>(outputs_, true, queue_, [this](bool device) {
        if (device)
            restoreSaved();
        else
            settleLater();
    });
}

void OutputMirror::settleLater() {
    // Each notice starts the wait anew: notices at 0, 100 and 200 ms settle once, at 350 ms.
    settling_ = queue_->after(settleDelay, [this] { settle(); });
}

void OutputMirror::settle() {
    if (!level_) return;
    const auto device = system_.device();
    if (!device || !system_.key(*device)) return;
    const auto now = system_.level(*device);
    if (!now) return;
    // A level equal to the followed one is no hand-made change, so nothing is reported.
    if (now->matches(*level_)) return;
    level_ = *now;
    if (onLocalChange) onLocalChange(*now);
}

} // namespace lumivar::receiver
