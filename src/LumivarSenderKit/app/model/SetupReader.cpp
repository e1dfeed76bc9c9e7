#include "LumivarSenderKit/app/model/SetupReader.h"

#include "Platform/input/InputSink.h"

namespace lumivar::sender {

SetupReader::SetupReader(ModelContext& context, SetupChecklist& checklist)
    : context_(context), checklist_(checklist),
      network_(context.state.localNetworkDenied.onDidSet([this](bool) { refresh(); })) {}

void SetupReader::refresh() {
    if (std::exchange(reading_, true)) return;
    const auto read = context_.environment.readSetupDevices;
    context_.system.background->post(
        [read, main = context_.system.main,
         done = lifetime_.guard([this](const SetupChecklist::Devices& devices) { finish(devices); })]() {
            main->post([done, devices = read ? read() : SetupChecklist::Devices{}]() mutable { done(devices); });
        });
}

void SetupReader::finish(const SetupChecklist::Devices& devices) {
    reading_ = false;
    const SessionSwitches& switches = context_.system.switches;
    const auto& carries = context_.environment.carriesCamera;
    checklist_.publish(devices);
    checklist_.apply({
        .screenRecording = context_.mayRecordScreen(),
        .localNetworkDenied = *context_.state.localNetworkDenied,
        .accessibility = context_.system.input.isAvailable(),
        .forwardInput = switches.forwardsInput,
        .loopbackReady = devices.microphone.driver == SetupChecklist::Driver::ready,
        .loopbackUpdate = devices.microphone.update,
        .microphoneAllowed = devices.microphoneAllowed,
        .forwardMicrophone = switches.forwardsMicrophone,
        .cameraInstalled = devices.cameraInstalled,
        .forwardCamera = switches.forwardsCamera,
        .cameraCarried = carries && carries(),
        .openAtLogin = context_.settings.launchAtLogin(),
    });
}

} // namespace lumivar::sender
