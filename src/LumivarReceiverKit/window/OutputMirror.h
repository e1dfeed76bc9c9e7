#pragma once

#include "Base/Queue.h"
#include "Base/Timer.h"
#include "LumivarCore/services/audio/OutputWatcher.h"
#include "LumivarCore/services/audio/SystemOutput.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumivar::receiver {

/// Makes this computer's default output follow the sender's level while a stream runs, and gives every output that it
/// changed its own level back afterwards. A level that the user sets here by hand meanwhile is adopted instead of being
/// overwritten, and reported. Main queue.
class OutputMirror {
public:
    /// Without `watches`, nothing follows a change of the default output or a hand on the level.
    OutputMirror(platform::SoundOutputs& outputs, bool watches, QueueRef queue);

    const std::optional<OutputLevel>& level() const { return level_; }
    /// Follows `level` from now on: sets it on the default output, keeping that output's own level first.
    void follow(OutputLevel level);
    /// Stops following and puts the kept levels back; those of outputs that are absent wait for them to return.
    void restore();

    /// A hand-made change was adopted.
    std::function<void(OutputLevel)> onLocalChange;

    /// The server tells a slider's drag as many changes; the last one counts.
    static constexpr Duration settleDelay = 150ms;

private:
    using Levels = std::vector<std::pair<OutputKey, OutputLevel>>;

    void apply();
    void restoreSaved();
    void updateWatcher();
    void settleLater();
    void settle();

    const SystemOutput system_;
    platform::SoundOutputs& outputs_;
    const bool watches_;
    const QueueRef queue_;

    std::optional<OutputLevel> level_;
    /// What each output had before it was first changed while following. No key is in both lists.
    Levels saved_;
    /// Levels still to be put back on outputs that were absent when following ended.
    Levels pending_;
    std::unique_ptr<OutputWatcher> watcher_;
    Timer settling_;
};

} // namespace lumivar::receiver
