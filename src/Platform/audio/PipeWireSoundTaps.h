#pragma once

#include "Platform/audio/SoundTap.h"
#include "Platform/pipewire/PipeWireConnection.h"

#include <memory>

namespace lumivar::platform {

/// A tap is a private null sink of our own connection, to which the session manager is told, through the "default"
/// metadata, to move every other program's playback stream, later ones too; a capture stream reads the sink's
/// monitor. The daemon destroys the sink with the connection, so a crash gives the sound back as well.
class PipeWireSoundTaps final : public SoundTaps {
public:
    PipeWireSoundTaps();
    ~PipeWireSoundTaps() override;

    std::unique_ptr<SoundTap> start(const std::string& name, OnSound onSound, std::function<void()> onChange) override;

private:
    PipeWireConnection connection_{"lumivar.tap"};
};

} // namespace lumivar::platform
