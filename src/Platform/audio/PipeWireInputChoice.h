#pragma once

#include "Platform/audio/InputChoice.h"
#include "Platform/pipewire/PipeWireConnection.h"

#include <memory>

namespace lumivar::platform {

/// The choice as the session manager keeps it, under "default.configured.audio.source" of the "default" metadata; the
/// input in use is "default.audio.source", which the session manager derives from it. Both are read afresh each time:
/// the PulseAudio interface shows each of its clients the settings apart, and a client connected long ago may go on
/// seeing an input in use that the settings no longer name.
class PipeWireInputChoice final : public InputChoice {
public:
    PipeWireInputChoice();
    ~PipeWireInputChoice() override;

    std::optional<std::string> chosen() override;
    std::optional<std::string> inUse() override;
    bool choose(const std::string& uid) override;
    bool restore(const std::string& named, const std::string& inUse) override;

private:
    class Metadata;

    PipeWireConnection connection_{"lumivar.input"};
};

} // namespace lumivar::platform
