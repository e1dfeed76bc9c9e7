/*
 * Gathers the setup facts in three hops: `refresh` starts on the main queue, the slow device and
 * driver reads run on the background queue, and `finish` comes back to the main queue to publish
 * them. `reading_` spans all three, so readings never overlap. A change of the local network's
 * denial asks for a reading by itself.
 */
#include "LumivarSenderKit/app/model/SetupReader.h"

#include "Platform/input/InputSink.h"

namespace lumivar::sender {

SetupReader::SetupReader(ModelContext& context, SetupChecklist& checklist)
    : context_(context), checklist_(checklist),
      network_(context.state.localNetworkDenied.onDidSet([this](bool) { refresh(); })) {}

void SetupReader::refresh() {
    // A call during a reading is dropped, not queued. A denial that arrives meanwhile still
    // counts, because `finish` reads it at the end.
    if (std::exchange(reading_, true)) return;
    const auto read = context_.environment.readSetupDevices;
    const MicrophoneSetup* const microphone = context_.environment.microphone;
    context_.system.background->post(
        [read, microphone, main = context_.system.main,
         done = lifetime_.guard(
             [this](const SetupChecklist::Devices& devices, const std::optional<MicrophoneSetup::Reading>& driver) {
                 finish(devices, driver);
             })]() {
            // The captures are evaluated here, on the background queue; inside the posted body the
            // slow reads would block the main queue.
            main->post([done, devices = read ? read() : SetupChecklist::Devices{},
                        driver = microphone ? std::optional(microphone->read()) : std::nullopt]() mutable {
                done(devices, driver);
            });
        });
}

void SetupReader::finish(const SetupChecklist::Devices& devices,
                         const std::optional<MicrophoneSetup::Reading>& driver) {
    // Cleared first, so that a refresh set off by the publishing below is taken.
    reading_ = false;
    if (driver) context_.environment.microphone->publish(*driver);
    const SessionSwitches& switches = context_.system.switches;
    const auto& carries = context_.environment.carriesCamera;
    checklist_.publish(devices);
    checklist_.apply({
        .screenRecording = context_.mayRecordScreen(),
        .localNetworkDenied = *context_.state.localNetworkDenied,
        .accessibility = context_.system.input.isAvailable(),
        .forwardInput = switches.forwardsInput,
        .loopbackReady = driver && driver->state == MicrophoneSetup::State::ready,
        .loopbackUpdate = driver && driver->update,
        .microphoneAllowed = devices.microphoneAllowed,
        .forwardMicrophone = switches.forwardsMicrophone,
        .cameraInstalled = devices.cameraInstalled,
        .forwardCamera = switches.forwardsCamera,
        .cameraCarried = carries && carries(),
        .openAtLogin = context_.settings.launchAtLogin(),
    });
}

} // namespace lumivar::sender
