#include "LumivarSenderKit/media/LoopbackMicrophones.h"

#include "Base/Clock.h"
#include "LumivarCore/services/audio/AudioPlayer.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/media/PlaybackHealer.h"

#include <fmt/format.h>

#include <future>

namespace lumivar::sender {
namespace {

constexpr const char* loanKey = "microphoneLoan";
constexpr const char* deviceName = "Tavrin Microphone";
/// How often the recorders are looked at, and the player healed.
constexpr Duration lookInterval = 250ms;
constexpr Duration healInterval = 2s;
/// Without a recorder for this long the receiver's microphone is let go.
constexpr Duration quietPeriod = 3s;
constexpr Duration stallLimit = 1s;
/// How long a device restart holds the other rate before the device's own comes back.
constexpr Duration bounceHold = 300ms;

std::string sinkOf(const std::string& uid) {
    return uid + ".sink";
}

std::string sourceOf(const std::string& uid) {
    return uid + ".source";
}

/// Restarts the device for every program that uses it, on the audio queue: its rate is changed and changed back, and
/// each change starts the device's time line anew. The way back is posted, not waited for, so that the queue goes on
/// meanwhile; it runs even when the bridge has gone, since the device must not be left at the other rate.
void bounceSampleRate(platform::DeviceRates& rates, const std::string& uid, const QueueRef& queue) {
    queue->post([&rates, uid, queue] {
        const auto rate = rates.rate(uid);
        if (!rate || *rate <= 0) return;
        if (!rates.setRate(uid, *rate == 44'100 ? 48'000 : 44'100))
            return senderLog("microphone: the loopback device refused a sample rate change");
        queue->postAfter(bounceHold, [&rates, uid, rate = *rate] { rates.setRate(uid, rate); });
    });
}

/// Plays the receiver's microphone into the device's sink while some program records from its source.
class LoopbackBridge final : public MicrophoneBridge {
public:
    LoopbackBridge(platform::AudioOutputs& outputs, platform::SoundInputs& inputs, platform::DeviceRates& rates,
                   const LoopbackMicrophones::Device& device, QueueRef home, QueueRef audio,
                   std::function<void(bool)> onWanted)
        : inputs_(inputs), rates_(rates), uid_(device.uid), source_(sourceOf(device.uid)), name_(device.name),
          home_(std::move(home)), audio_(std::move(audio)), onWanted_(std::move(onWanted)),
          player_(outputs, sinkOf(device.uid), [queue = home_] { return queue->now(); }) {
        looks_ = home_->every(lookInterval, [this] { look(); });
        heals_ = home_->every(healInterval, [this] { heal(); });
        look();
    }

    ~LoopbackBridge() override { stop(); }

    void play(const AudioWire::Packet& packet) override {
        if (!wanted_) return;
        if (packet.channels != 1) return player_.play(packet);
        // The device is stereo: each sample goes to both sides.
        AudioWire::Packet stereo{packet.sampleRate, 2, {}};
        stereo.samples.reserve(packet.samples.size() * 2);
        for (const std::int16_t sample : packet.samples)
            stereo.samples.insert(stereo.samples.end(), {sample, sample});
        player_.play(stereo);
    }

    bool wanted() const override { return wanted_; }

    void stop() override {
        looks_.cancel();
        heals_.cancel();
        quiet_.reset();
        wanted_ = false;
        player_.stop();
    }

private:
    void look() {
        const auto recorders = inputs_.recorders(source_);
        if (!recorders.empty()) {
            quiet_.reset();
            if (wanted_) return;
            wanted_ = true;
            std::vector<std::string> labels;
            for (const auto& recorder : recorders)
                labels.push_back(recorder.application.empty() ? fmt::format("pid {}", recorder.pid)
                                                              : recorder.application);
            senderLog(
                fmt::format("microphone: {} records from {}; asking the receiver", fmt::join(labels, ", "), name_));
            return onWanted_(true);
        }
        if (!wanted_) return;
        if (!quiet_) quiet_ = home_->now();
        if (home_->now() - *quiet_ < quietPeriod) return;
        quiet_.reset();
        wanted_ = false;
        player_.stop();
        senderLog(fmt::format("microphone: no app records from {}; receiver's microphone off", name_));
        onWanted_(false);
    }

    void heal() {
        switch (healer_.check(wanted_, wanted_ && player_.stalled(stallLimit), home_->now())) {
        case PlaybackHealer::Step::none: return;
        case PlaybackHealer::Step::restartPlayer:
            senderLog(fmt::format("microphone: {} stopped taking sound; starting the player again", name_));
            return player_.stop();
        case PlaybackHealer::Step::restartDevice:
            senderLog(fmt::format("microphone: {} still silent; restarting it for every app", name_));
            return bounceSampleRate(rates_, uid_, audio_);
        }
    }

    platform::SoundInputs& inputs_;
    platform::DeviceRates& rates_;
    const std::string uid_;
    const std::string source_;
    const std::string name_;
    const QueueRef home_;
    /// The one audio queue of the process, where the device is restarted.
    const QueueRef audio_;
    const std::function<void(bool)> onWanted_;
    AudioPlayer player_;
    bool wanted_ = false;
    PlaybackHealer healer_;
    /// Since when no program records.
    std::optional<Instant> quiet_;
    Timer looks_;
    Timer heals_;
};

} // namespace

LoopbackMicrophones::LoopbackMicrophones(Services services) : services_(services) {}

std::string LoopbackMicrophones::driverName() const {
    return deviceName;
}

std::optional<LoopbackMicrophones::Device> LoopbackMicrophones::find(platform::SoundInputs& inputs,
                                                                     const platform::Defaults& defaults) {
    const auto device = [&inputs](const std::string& uid) -> std::optional<Device> {
        const auto source = inputs.input(sourceOf(uid));
        if (!source) return std::nullopt;
        return Device{uid, source->name};
    };
    // A device that the user chose is the only one: when it is absent there is none.
    if (const auto chosen = defaults.text("microphoneDevice"); chosen && !chosen->empty()) return device(*chosen);
    if (auto carried = device(carriedUID)) return carried;
    // The outside loopback driver, which the audio host publishes as it does ours, under the driver's own UID.
    constexpr std::string_view suffix = ".source";
    for (const auto& input : inputs.inputs())
        if (input.name.starts_with(outsidePrefix) && input.uid.ends_with(suffix) && input.uid.size() > suffix.size())
            return Device{input.uid.substr(0, input.uid.size() - suffix.size()), input.name};
    return std::nullopt;
}

std::optional<LoopbackMicrophones::Device> LoopbackMicrophones::find() const {
    return find(services_.inputs, services_.defaults);
}

std::unique_ptr<MicrophoneBridge> LoopbackMicrophones::bridge(QueueRef home, std::function<void(bool)> onWanted) {
    const auto device = find();
    if (!device) return nullptr;
    return std::make_unique<LoopbackBridge>(services_.outputs, services_.inputs, services_.rates, *device,
                                            std::move(home), services_.queue, std::move(onWanted));
}

void LoopbackMicrophones::lend() {
    pending_.cancel();
    const auto device = find();
    const auto current = inputInUse();
    if (!device || !current || current->uid == sourceOf(device->uid)) return;
    if (!current->builtIn)
        return senderLog(fmt::format("microphone: {} stays this Mac's input (chosen, not built in)",
                                     current->name.empty() ? "?" : current->name));
    // What the settings named, an empty text when none, is what the give-back puts back.
    const auto chosen = services_.choice.chosen();
    if (chosen)
        services_.defaults.set(loanKey, platform::Defaults::Record{{"previous", current->uid},
                                                                   {"device", sourceOf(device->uid)},
                                                                   {"chosen", *chosen}});
    retries_ = 0;
    if (!chosen || !services_.choice.choose(sourceOf(device->uid))) {
        services_.defaults.remove(loanKey);
        return senderLog(fmt::format("microphone: could not make {} the input", device->name));
    }
    senderLog(fmt::format("microphone: {} is this Mac's input instead of {}", device->name,
                          current->name.empty() ? "?" : current->name));
}

void LoopbackMicrophones::giveBack(Duration delay) {
    pending_.cancel();
    if (!services_.defaults.record(loanKey)) return;
    pending_ = services_.queue->after(delay, [this] { giveBackNow(); });
}

void LoopbackMicrophones::finish(bool wait) {
    if (!wait) return services_.queue->post([this] { giveBackNow(); });
    // On the audio queue itself, waiting could only wait for this very call.
    if (services_.queue->isCurrent()) return services_.queue->sync([this] { giveBackNow(); });
    const auto done = std::make_shared<std::promise<void>>();
    const std::future<void> given = done->get_future();
    services_.queue->post([this, done] {
        giveBackNow();
        done->set_value();
    });
    if (given.wait_for(finishWait) == std::future_status::timeout)
        senderLog("microphone: the sound server did not answer in time; the next launch gives the input back");
}

void LoopbackMicrophones::giveBackNow() {
    pending_.cancel();
    const auto loan = services_.defaults.record(loanKey);
    if (!loan) return;
    const auto current = inputInUse();
    if (!current) return retry();
    const auto device = loan->find("device");
    // The user chose another input meanwhile, or the device is gone: the loan is forgotten.
    if (device == loan->end() || current->uid != device->second) {
        services_.defaults.remove(loanKey);
        retries_ = 0;
        return;
    }
    const auto previous = loan->find("previous");
    const auto earlier = previous == loan->end() ? std::nullopt : services_.inputs.input(previous->second);
    // A loan without the earlier choice named the earlier input.
    const auto chosen = loan->find("chosen");
    if (!earlier || !services_.choice.restore(chosen == loan->end() ? earlier->uid : chosen->second, earlier->uid))
        return retry();
    services_.defaults.remove(loanKey);
    retries_ = 0;
    senderLog(fmt::format("microphone: {} is this Mac's input again",
                          earlier->name.empty() ? "the previous microphone" : earlier->name));
}

std::optional<platform::SoundInputs::Input> LoopbackMicrophones::inputInUse() const {
    const auto uid = services_.choice.inUse();
    return uid ? services_.inputs.input(*uid) : std::nullopt;
}

void LoopbackMicrophones::retry() {
    if (retries_ > retryLimit)
        return senderLog("microphone: could not give the input back; the next launch tries again");
    ++retries_;
    giveBack(retryPause);
}

} // namespace lumivar::sender
