#include "LumivarSenderKit/app/model/VolumeWatch.h"

#include "LumivarCore/services/audio/OutputWatcher.h"

namespace lumivar::sender {

struct VolumeWatch::Watcher : std::enable_shared_from_this<Watcher> {
    using Publish = std::function<void(std::optional<OutputLevel>)>;

    Watcher(platform::SoundOutputs& outputs, QueueRef queue, Publish publish)
        : outputs(outputs), queue(std::move(queue)), publish(std::move(publish)) {}

    void start() {
        // Every notice, also one of a change elsewhere, is answered by reading the level afresh.
        watcher = std::make_unique<OutputWatcher>(outputs, /*levels=*/true, queue,
                                                  weakly(weak_from_this(), [this](bool) { read(); }));
        read();
    }

    void read() const { publish(SystemOutput(outputs).level()); }

    void set(double volume) const {
        const SystemOutput output(outputs);
        if (const auto device = output.device()) output.set({.volume = volume, .muted = false}, *device);
    }

    platform::SoundOutputs& outputs;
    const QueueRef queue;
    const Publish publish;
    std::unique_ptr<OutputWatcher> watcher;
};

VolumeWatch::VolumeWatch(ModelContext& context, platform::SoundOutputs& outputs, QueueRef audio)
    : audio_(std::move(audio)) {
    // An equal reading publishes nothing.
    auto shown = lifetime_.guard(
        [&volume = context.state.macVolume](std::optional<OutputLevel> level) { volume.update(level); });
    auto publish = [main = context.system.main, shown](std::optional<OutputLevel> level) {
        main->post([shown, level]() mutable { shown(level); });
    };
    watcher_ = std::make_shared<Watcher>(outputs, audio_, std::move(publish));
    audio_->post([watcher = watcher_] { watcher->start(); });
}

VolumeWatch::~VolumeWatch() {
    // The watcher is made, told and stopped on the audio queue, and goes with this last task.
    audio_->post([watcher = std::move(watcher_)] {
        if (watcher->watcher) watcher->watcher->stop();
    });
}

void VolumeWatch::set(double volume) {
    audio_->post([watcher = watcher_, volume] { watcher->set(volume); });
}

} // namespace lumivar::sender
