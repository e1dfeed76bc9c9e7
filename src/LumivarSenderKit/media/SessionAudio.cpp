#include "LumivarSenderKit/media/SessionAudio.h"

#include "LumivarCore/wire/SmallPayloads.h"
#include "LumivarSenderKit/common/SenderLog.h"

#include <cmath>
#include <string>

namespace lumivar::sender {
namespace {

/// Local level changes this soon after the receiver's keys set the level are their echo.
constexpr Duration receiverEcho = 500ms;
/// A volume slider sends a burst of changes; one check after it has rested is enough.
constexpr Duration levelRest = 150ms;
/// The smallest change of volume that the receiver is told of.
constexpr double levelStep = 0.01;
/// How long the default input stays lent after the microphone stops: while the receiver shows its own desktop it may
/// come back at once, and at the end of a session a relink may follow.
constexpr Duration giveBackInFront = 1s;
constexpr Duration giveBackAtEnd = 5s;
/// A sound server or session manager that restarts leaves the output device as it was, so nothing else would tell the
/// session to try the tap again.
constexpr Duration tapRetry = 3s;

} // namespace

std::shared_ptr<SessionAudio> SessionAudio::make(Services services, bool sound,
                                                 std::shared_ptr<const SoundRoute> soundRoute,
                                                 std::shared_ptr<const SoundRoute> controlRoute,
                                                 std::function<void(State)> onState) {
    return std::shared_ptr<SessionAudio>(
        new SessionAudio(services, sound, std::move(soundRoute), std::move(controlRoute), std::move(onState)));
}

SessionAudio::SessionAudio(Services services, bool sound, std::shared_ptr<const SoundRoute> soundRoute,
                           std::shared_ptr<const SoundRoute> controlRoute, std::function<void(State)> onState)
    : services_(services), system_(services.outputs), soundRoute_(std::move(soundRoute)),
      controlRoute_(std::move(controlRoute)), onState_(std::move(onState)), sound_(sound) {}

template <class Work>
void SessionAudio::onQueue(Work work) {
    // Held strongly, so that the session may let go after `stop` and what this object holds is still released here.
    services_.queue->post([self = shared_from_this(), work = std::move(work)]() mutable { work(); });
}

void SessionAudio::start(bool playback, bool microphone) {
    onQueue([this, playback, microphone] {
        running_ = true;
        inFront_ = true;
        playback_ = playback;
        refreshCapture();
        sendLevel(tap_ != nullptr);
        if (microphone) startMicrophone();
    });
}

void SessionAudio::setSound(bool on) {
    onQueue([this, on] {
        sound_ = on;
        if (!running_) return;
        if (on) return refreshCapture();
        stopCapture();
        sendLevel(false);
    });
}

void SessionAudio::setInFront(bool inFront) {
    onQueue([this, inFront] { changeInFront(inFront); });
}

void SessionAudio::receiverLevel(OutputLevel level) {
    onQueue([this, level] { applyReceiverLevel(level); });
}

void SessionAudio::microphoneSamples(AudioWire::Packet packet) {
    {
        const std::lock_guard lock(backlogMutex_);
        if (backlog_ >= backlogLimit) return;
        ++backlog_;
    }
    onQueue([this, packet = std::move(packet)] {
        {
            const std::lock_guard lock(backlogMutex_);
            --backlog_;
        }
        if (microphone_) microphone_->play(packet);
    });
}

void SessionAudio::stop() {
    onQueue([this] {
        running_ = false;
        stopCapture();
        microphoneOn_ = false;
        stopMicrophone(giveBackAtEnd);
    });
}

void SessionAudio::refreshCapture() {
    if (tap_ || !sound_ || !running_ || !playback_ || !inFront_ || !soundRoute_->get()) return;
    if (!output_)
        output_ =
            std::make_unique<OutputWatcher>(services_.outputs, true, services_.queue,
                                            weakly(weak_from_this(), [this](bool device) { outputChanged(device); }));
    State next = state_;
    next.soundOnHeadphones = system_.headphones();
    report(next);
    if (!state_.soundOnHeadphones) {
        // While the sound server is away the level is not offered at each retry only to be taken back at once: the
        // receiver would follow it and let go of it every few seconds.
        if (!tapRefused_) sendLevel(true);
        tap_ = AudioTap::make(
            services_.taps, services_.queue,
            [route = soundRoute_](int rate, int channels, std::span<const std::int16_t> samples) {
                send(*route, MessageType::audio, AudioWire::encode(rate, channels, samples));
            },
            weakly(weak_from_this(), [this] {
                stopTap();
                refreshCapture();
            }));
        next = state_;
        next.soundOnReceiver = tap_ != nullptr;
        report(next);
        tapRefused_ = !tap_;
        if (tap_) return sendLevel(true);
        tapRetry_ = services_.queue->after(tapRetry, weakly(weak_from_this(), [this] { refreshCapture(); }));
    }
    sendLevel(false);
}

void SessionAudio::sendLevel(bool read) {
    std::optional<OutputLevel> level;
    if (read) {
        level = system_.level();
        if (outputSent_ && level == state_.outputLevel) return;
    } else if (outputSent_ && !state_.outputLevel) {
        return;
    }
    outputSent_ = true;
    State next = state_;
    next.outputLevel = level;
    report(next);
    send(*soundRoute_, MessageType::volume, OutputLevelWire::encode(level));
}

void SessionAudio::applyReceiverLevel(OutputLevel level) {
    if (!tap_) return;
    const auto device = system_.device();
    if (!device || !system_.level(*device)) return;
    levelFromReceiverUntil_ = services_.queue->now() + receiverEcho;
    system_.set(level, *device);
    State next = state_;
    next.outputLevel = level;
    report(next);
    senderLog("volume from the iMac's keys: " + std::to_string(static_cast<int>(std::floor(level.volume * 100 + 0.5))) +
              "%" + (level.muted ? ", muted" : ""));
}

void SessionAudio::changeInFront(bool inFront) {
    if (inFront == inFront_) return;
    inFront_ = inFront;
    if (!running_) return;
    if (!inFront) {
        senderLog("the iMac shows its own desktop: sound and microphone here meanwhile");
        stopCapture();
        sendLevel(false);
        stopMicrophone(giveBackInFront);
        return;
    }
    senderLog("the iMac shows this Mac again: sound and microphone there");
    refreshCapture();
    if (microphoneOn_) startMicrophone();
}

void SessionAudio::stopCapture() {
    stopTap();
    output_.reset();
    levelSettle_.cancel();
    tapRetry_.cancel();
    tapRefused_ = false;
    State next = state_;
    next.soundOnHeadphones = false;
    report(next);
}

void SessionAudio::stopTap() {
    tap_.reset();
    State next = state_;
    next.soundOnReceiver = false;
    report(next);
}

void SessionAudio::outputChanged(bool device) {
    if (!device) {
        levelSettle_ = services_.queue->after(levelRest, weakly(weak_from_this(), [this] { settleLevel(); }));
        return;
    }
    if (tap_ && system_.headphones()) stopTap();
    refreshCapture();
    sendLevel(tap_ != nullptr);
}

void SessionAudio::settleLevel() {
    if (!running_ || services_.queue->now() < levelFromReceiverUntil_) return;
    const auto level = system_.level();
    const auto& sent = state_.outputLevel;
    if (!level || !sent || level->muted != sent->muted || std::abs(level->volume - sent->volume) >= levelStep)
        sendLevel(tap_ != nullptr);
}

void SessionAudio::startMicrophone() {
    microphoneOn_ = true;
    if (!inFront_ || microphone_) return;
    // The receiver's microphone reaches this computer only through a loopback device; without one the user's own
    // input stays.
    if (services_.microphones)
        microphone_ = services_.microphones->bridge(services_.queue, weakly(weak_from_this(), [this](bool wanted) {
                                                        send(*controlRoute_, MessageType::microphoneWanted,
                                                             MicrophoneWantedWire::encode(wanted));
                                                    }));
    if (!microphone_) {
        const std::string driver = services_.microphones ? services_.microphones->driverName() : "BlackHole 2ch";
        senderLog("microphone: no loopback device (" + driver + " or BlackHole)");
        return;
    }
    services_.microphones->lend();
}

void SessionAudio::stopMicrophone(Duration delay) {
    if (!microphone_) return;
    if (running_ && microphone_->wanted())
        send(*controlRoute_, MessageType::microphoneWanted, MicrophoneWantedWire::encode(false));
    microphone_->stop();
    microphone_.reset();
    services_.microphones->giveBack(delay);
}

void SessionAudio::report(State next) {
    if (next == state_) return;
    state_ = next;
    if (onState_) onState_(state_);
}

void SessionAudio::send(const SoundRoute& route, MessageType type, Bytes payload) {
    // Read for each message, so that a handover takes effect with the next one.
    if (const auto connection = route.get()) connection->send(Message{type, 0, std::move(payload)});
}

} // namespace lumivar::sender
