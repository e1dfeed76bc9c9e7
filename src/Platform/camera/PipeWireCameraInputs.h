#pragma once

#include "Platform/camera/CameraInput.h"
#include "Platform/pipewire/PipeWireConnection.h"

namespace lumivar::platform {

/// The cameras that PipeWire lists. The search keeps its connection between uses, since the setup checklist asks every
/// second for a while after launch; each recording has a connection of its own.
class PipeWireCameraInputs final : public CameraInputs {
public:
    bool available() override;
    Opened open(OnPicture onPicture) override;

private:
    PipeWireConnection search_{"lumivar.camera-search"};
};

} // namespace lumivar::platform
