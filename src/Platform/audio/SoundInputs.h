#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::platform {

/// The sound server's inputs, as the sources that programs record from. Any thread but that of the server's notices.
class SoundInputs {
public:
    /// A program that records from an input.
    struct Recorder {
        std::uint32_t pid = 0;
        /// Its application identifier, or empty.
        std::string application;
    };

    struct Input {
        std::string uid;
        std::string name;
        /// On the computer's own sound card, neither USB nor Bluetooth: no input that the user plugged in and chose.
        bool builtIn = false;
    };

    virtual ~SoundInputs() = default;

    virtual std::optional<Input> defaultInput() = 0;
    virtual std::optional<Input> input(const std::string& uid) = 0;
    /// Every input, in the server's order.
    virtual std::vector<Input> inputs() = 0;
    /// Those of other processes than this one, in the server's order.
    virtual std::vector<Recorder> recorders(const std::string& uid) = 0;
};

} // namespace lumivar::platform
