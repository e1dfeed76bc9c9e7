#pragma once

#include "Platform/audio/DeviceNodes.h"
#include "Platform/pipewire/PipeWireConnection.h"

namespace lumivar::platform {

/// Devices as two PipeWire streams in one `node.group`: a capture stream that shows as an internal sink, so that it
/// never becomes the default output, and a playback stream that shows as a source, with a driver of their own.
class PipeWireDeviceNodes final : public DeviceNodeHost {
public:
    PipeWireDeviceNodes();
    ~PipeWireDeviceNodes() override;

    std::unique_ptr<DeviceNodes> publish(const Device& device, Callbacks callbacks) override;
    bool lost() const override;

private:
    PipeWireConnection connection_{"lumivar.devices"};
};

} // namespace lumivar::platform
