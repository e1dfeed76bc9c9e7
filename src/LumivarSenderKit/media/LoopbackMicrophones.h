#pragma once

#include "Base/Timer.h"
#include "LumivarSenderKit/media/MicrophoneDevices.h"
#include "Platform/audio/AudioOutput.h"
#include "Platform/audio/DeviceRates.h"
#include "Platform/audio/InputChoice.h"
#include "Platform/audio/SoundInputs.h"
#include "Platform/defaults/Defaults.h"

#include <optional>
#include <string_view>

namespace lumivar::sender {

/// The carried virtual microphone as the audio host publishes it, a sink and a source of one device, else the outside
/// loopback driver, or only the device that the user chose under "microphoneDevice". Lends it as the default input in
/// place of a built-in one, by naming it in the settings, and puts back what they named before, none included, so that
/// the loan leaves no input pinned. The loan is stored first, so that a give-back that fails, or a process that ends
/// before it, is repaired later. On the audio queue.
class LoopbackMicrophones final : public MicrophoneDevices {
public:
    struct Services {
        platform::AudioOutputs& outputs;
        platform::SoundInputs& inputs;
        /// What the settings name as the default input, which the loan changes.
        platform::InputChoice& choice;
        /// Through which a device that went silent is restarted for every program.
        platform::DeviceRates& rates;
        platform::Defaults& defaults;
        /// The one audio queue of the process.
        QueueRef queue;
    };

    explicit LoopbackMicrophones(Services services);

    std::string driverName() const override;
    std::unique_ptr<MicrophoneBridge> bridge(QueueRef home, std::function<void(bool)> onWanted) override;
    void lend() override;
    void giveBack(Duration delay) override;
    /// Gives back a loan that an earlier run left, at launch, without waiting, so that a slow sound server does not
    /// hold up the launch; or the present one at quit and at uninstall, waiting until it is done, but no longer than
    /// `finishWait`, so that a sound server that does not answer cannot keep the app from ending. What is not given
    /// back by then stays stored for the next launch. The give-back uses this object and the sound server's
    /// connection, so the process must end without taking them down once it has waited: as it does, without running
    /// destructors.
    void finish(bool wait);
    /// Whether the device is there. Any queue.
    bool present() const { return find().has_value(); }

    struct Device {
        /// What both its nodes are named after.
        std::string uid;
        /// As its source calls itself.
        std::string name;
    };

    /// The loopback device that the user chose; else the carried one, else the first whose name begins with
    /// `outsidePrefix`; when it is there. Any queue.
    static std::optional<Device> find(platform::SoundInputs& inputs, const platform::Defaults& defaults);

    /// The device's UID, which both its nodes carry; what the nodes are named after.
    static constexpr const char* carriedUID = "corvane.tavrin.microphone";
    /// How the outside loopback driver's device names itself.
    static constexpr std::string_view outsidePrefix = "BlackHole";
    /// Failed give-backs beyond this many wait for the next launch.
    static constexpr int retryLimit = 5;
    static constexpr Duration retryPause = 5s;
    static constexpr Duration finishWait = 2s;

private:
    std::optional<Device> find() const;
    /// As the settings hold it now.
    std::optional<platform::SoundInputs::Input> inputInUse() const;
    void giveBackNow();
    void retry();

    const Services services_;
    Timer pending_;
    int retries_ = 0;
};

} // namespace lumivar::sender
