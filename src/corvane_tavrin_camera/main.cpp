#include "Base/SerialQueue.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/camera/CameraSinkServer.h"
#include "Platform/camera/PipeWireCameraSource.h"
#include "Platform/camera/SocketVirtualCameras.h"
#include "Platform/journal/Journal.h"
#include "corvane_tavrin_camera/device/DeviceSource.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <system_error>

using namespace lumivar;

namespace {

/// The picture that programs see.
class SourceOutput final : public camera::DeviceSource::Output {
public:
    explicit SourceOutput(std::unique_ptr<platform::PipeWireCameraSource> source) : source_(std::move(source)) {}
    void send(const std::uint8_t* frame) override { source_->send(frame); }

private:
    const std::unique_ptr<platform::PipeWireCameraSource> source_;
};

[[noreturn]] void fail(std::string_view what) {
    std::fprintf(stderr, "iMac Camera: could not add the device: %.*s\n", static_cast<int>(what.size()), what.data());
    std::exit(EXIT_FAILURE);
}

} // namespace

/// The virtual camera: a PipeWire camera that shows what the sender feeds into its socket. It runs until it is told
/// to end, and its socket goes with it.
int main() {
    sigset_t endings;
    sigemptyset(&endings);
    sigaddset(&endings, SIGTERM);
    sigaddset(&endings, SIGINT);
    // Before any thread starts, so that all of them leave these signals to the wait below.
    pthread_sigmask(SIG_BLOCK, &endings, nullptr);

    const platform::Bundle& bundle = platform::Bundle::main();
    const std::string subsystem = bundle.identifier().value_or("camera");
    const auto log = [subsystem](std::string_view line) { platform::systemLog(subsystem, "extension", line); };
    const camera::CameraIdentity identity = camera::CameraIdentity::read(bundle.info());

    const auto device =
        std::make_shared<camera::DeviceSource>(std::make_shared<SerialQueue>("imac.camera.device"), identity, log);
    auto source = platform::PipeWireCameraSource::publish(
        {.name = subsystem, .description = identity.name, .layout = platform::PipeWireCameraSource::Layout::nv12},
        [device](bool shown) { device->sourceShown(shown); });
    if (!source) fail("no PipeWire camera node");
    device->setOutput(std::make_shared<SourceOutput>(std::move(source)));

    std::unique_ptr<platform::CameraSinkServer> sink;
    try {
        sink = std::make_unique<platform::CameraSinkServer>(
            platform::SocketVirtualCameras::folder() / identity.deviceID,
            platform::CameraSinkServer::Callbacks{
                .properties = [device] { return device->properties(); },
                .onStart = [device] { device->sinkStarted(); },
                .onFrame = [device](platform::SinkFrame frame) { device->sinkFrame(std::move(frame)); },
                .onStop = [device] { device->sinkStopped(); },
            });
    } catch (const std::system_error& error) {
        fail(error.what());
    }

    int signal = 0;
    sigwait(&endings, &signal);
    return EXIT_SUCCESS;
}
