#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lumivar::platform {

/// The computer's sound outputs, as the desktop's volume control shows and sets them. Volumes run from 0 to 1 on the
/// scale of the desktop's slider, which is cubic in the amplitude; what is set reads back as it was set.
class SoundOutputs {
public:
    struct Output {
        std::uint32_t id = 0;
        /// Stays the same across restarts of the sound server.
        std::string uid;
        /// The port in use, such as speakers or headphones on one card; absent where the output has none.
        std::optional<std::string> source;
        /// Absent when the output has no volume of its own to set.
        std::optional<double> volume;
        bool muted = false;
        /// The port in use is headphones or a headset.
        bool headphonesPort = false;
        bool bluetooth = false;

        bool operator==(const Output&) const = default;
    };

    /// Dropping it ends the notices; once the destructor has returned, none runs.
    class Watch {
    public:
        virtual ~Watch() = default;
    };

    virtual ~SoundOutputs() = default;

    // Any thread but that of the notices.

    virtual std::optional<std::uint32_t> defaultOutput() = 0;
    virtual std::optional<Output> output(std::uint32_t id) = 0;
    virtual std::optional<std::uint32_t> output(std::string_view uid) = 0;
    /// Failures are silent: a device that went away keeps no level.
    virtual void setVolume(std::uint32_t id, double volume) = 0;
    virtual void setMuted(std::uint32_t id, bool muted) = 0;

    /// `onChange` runs on a thread of the backend whenever the default output or any output's settings change, and
    /// must only hand the news on. Null when the sound server cannot be watched.
    virtual std::unique_ptr<Watch> watch(std::function<void()> onChange) = 0;
};

} // namespace lumivar::platform
