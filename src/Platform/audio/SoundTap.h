#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

namespace lumivar::platform {

/// What every other program plays, taken away from the outputs while it runs: none of it is heard here. The default
/// output stays the default, so that its level is still the one that the desktop shows. Dropping the tap gives each
/// program's sound back to where it went before; so does the end of this process, however it ends.
class SoundTap {
public:
    virtual ~SoundTap() = default;
};

class SoundTaps {
public:
    /// Interleaved samples from −1 to 1, on the tap's own thread, once a cycle. Must not block.
    using OnSound = std::function<void(int rate, int channels, std::span<const float> samples)>;

    virtual ~SoundTaps() = default;

    /// `name` shows in the desktop's sound settings. `onChange` runs on a thread of the backend, and must only hand
    /// the news on, when the default output or the tap's format changes: the owner answers with a new tap. Null when
    /// the sound server is missing or refuses.
    virtual std::unique_ptr<SoundTap> start(const std::string& name, OnSound onSound,
                                            std::function<void()> onChange) = 0;
};

} // namespace lumivar::platform
