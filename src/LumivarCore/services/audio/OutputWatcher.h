#pragma once

#include "Base/Lifetime.h"
#include "Base/Queue.h"
#include "LumivarCore/services/audio/SystemOutput.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace lumivar {

/// Tells its owner when the default output changes, or the port it plays through, and, with `levels`, when its volume
/// or mute does. The owner reads the new state itself. Made, stopped and told on `queue`.
class OutputWatcher {
public:
    /// What a notice is compared with.
    struct Reading {
        std::optional<OutputKey> device;
        std::optional<OutputLevel> level;

        bool operator==(const Reading&) const = default;
    };

    /// `onChange(true)` when the device or its port changed, `onChange(false)` when only its level did.
    OutputWatcher(platform::SoundOutputs& outputs, bool levels, QueueRef queue, std::function<void(bool)> onChange);
    ~OutputWatcher();
    OutputWatcher(const OutputWatcher&) = delete;
    OutputWatcher& operator=(const OutputWatcher&) = delete;

    /// Any number of times.
    void stop();

    /// What a change from `before` to `after` is to be reported as; none when nothing that is watched changed.
    static std::optional<bool> change(const Reading& before, const Reading& after, bool levels);

private:
    Reading read() const;
    void check();

    platform::SoundOutputs& outputs_;
    const SystemOutput system_;
    const bool levels_;
    const QueueRef queue_;
    const std::function<void(bool)> onChange_;
    Reading last_;
    /// The server sends several notices for one change; one check answers them all.
    std::shared_ptr<std::atomic<bool>> checkPosted_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<platform::SoundOutputs::Watch> watch_;
    Lifetime lifetime_;
};

} // namespace lumivar
