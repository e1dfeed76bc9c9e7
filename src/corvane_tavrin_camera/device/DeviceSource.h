#pragma once

#include "Base/Queue.h"
#include "Platform/camera/CameraSinkServer.h"
#include "corvane_tavrin_camera/device/CameraIdentity.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace lumivar::camera {

/// The published camera: it shows what the sender feeds into its sink while some program takes its picture, and black
/// when the sender has fed nothing for a while. Everything that changes lives on its queue; the calls come from
/// PipeWire's thread and the sink's, and are posted there.
class DeviceSource : public std::enable_shared_from_this<DeviceSource> {
public:
    /// Where the picture goes: the source that programs see. Called on the device's queue.
    class Output {
    public:
        virtual ~Output() = default;
        virtual void send(const std::uint8_t* frame) = 0;
    };

    /// Fresh frames keep the black ones away for this long.
    static constexpr Duration blackAfter = 300ms;
    static constexpr Duration frameInterval = std::chrono::nanoseconds(33'333'333);

    using Log = std::function<void(std::string_view line)>;

    DeviceSource(QueueRef queue, CameraIdentity identity, Log log);

    void setOutput(std::shared_ptr<Output> output);

    /// A program began or stopped taking the picture.
    void sourceShown(bool shown);
    void sinkStarted();
    void sinkStopped();
    void sinkFrame(platform::SinkFrame frame);

    /// The camera's properties as a caller reads them; waits for the device's queue.
    platform::CameraSinkWire::Properties properties() const;

    const std::vector<std::uint8_t>& black() const { return black_; }

private:
    void startShowing();
    void stopShowing();
    void tick();

    const QueueRef queue_;
    const CameraIdentity identity_;
    const Log log_;
    /// One frame of the sink's layout: luma 16 and chroma 128.
    const std::vector<std::uint8_t> black_;

    std::shared_ptr<Output> output_;
    Timer timer_;
    /// Programs that take the picture.
    int showing_ = 0;
    bool sinkRunning_ = false;
    /// When the last frame came from the sink.
    Instant lastFrame_{};
};

} // namespace lumivar::camera
