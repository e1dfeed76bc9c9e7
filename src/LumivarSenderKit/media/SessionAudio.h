#pragma once

#include "Base/Queue.h"
#include "Base/Timer.h"
#include "LumivarCore/services/audio/OutputWatcher.h"
#include "LumivarSenderKit/media/AudioTap.h"
#include "LumivarSenderKit/media/MicrophoneDevices.h"
#include "LumivarSenderKit/session/MediaBridges.h"

#include <memory>
#include <mutex>

namespace lumivar::sender {

/// The sound and microphone of one session. While the session streams it carries this computer's sound to the
/// receiver, unless the user keeps it here, the receiver cannot play it, shows its own desktop or the output is
/// headphones; keeps the receiver told of the output level; applies the level of the receiver's volume keys without
/// echoing it; and runs the receiver's microphone into the loopback device while the receiver lends it.
///
/// Every operation returns at once and runs, in order, on the audio queue, where all state lives; `onState` is called
/// there too, and the session hands it on to the main queue.
class SessionAudio final : public AudioBridging, public std::enable_shared_from_this<SessionAudio> {
public:
    struct Services {
        platform::SoundOutputs& outputs;
        platform::SoundTaps& taps;
        /// Null where no loopback device can be had.
        MicrophoneDevices* microphones = nullptr;
        /// The one audio queue of the process.
        QueueRef queue;
    };

    static std::shared_ptr<SessionAudio> make(Services services, bool sound,
                                              std::shared_ptr<const SoundRoute> soundRoute,
                                              std::shared_ptr<const SoundRoute> controlRoute,
                                              std::function<void(State)> onState);

    void start(bool playback, bool microphone) override;
    void setSound(bool on) override;
    void setInFront(bool inFront) override;
    void receiverLevel(OutputLevel level) override;
    void microphoneSamples(AudioWire::Packet packet) override;
    void stop() override;

    /// Packets waiting beyond this many are dropped: the queue is behind.
    static constexpr int backlogLimit = 50;

private:
    SessionAudio(Services services, bool sound, std::shared_ptr<const SoundRoute> soundRoute,
                 std::shared_ptr<const SoundRoute> controlRoute, std::function<void(State)> onState);

    /// Runs `work` on the audio queue.
    template <class Work>
    void onQueue(Work work);

    void refreshCapture();
    void sendLevel(bool read);
    void applyReceiverLevel(OutputLevel level);
    void changeInFront(bool inFront);
    void stopCapture();
    void stopTap();
    void outputChanged(bool device);
    void settleLevel();
    void startMicrophone();
    void stopMicrophone(Duration delay);
    void report(State next);
    static void send(const SoundRoute& route, MessageType type, Bytes payload);

    const Services services_;
    const SystemOutput system_;
    const std::shared_ptr<const SoundRoute> soundRoute_;
    const std::shared_ptr<const SoundRoute> controlRoute_;
    const std::function<void(State)> onState_;

    std::mutex backlogMutex_;
    int backlog_ = 0;

    // On the audio queue.
    State state_;
    bool sound_;
    bool running_ = false;
    bool playback_ = false;
    std::unique_ptr<AudioTap> tap_;
    std::unique_ptr<OutputWatcher> output_;
    bool outputSent_ = false;
    Timer levelSettle_;
    Timer tapRetry_;
    /// The last try to make the tap failed; until it is made, or capture stops, it is retried.
    bool tapRefused_ = false;
    /// Until then a change of the local level is the echo of the receiver's keys.
    Instant levelFromReceiverUntil_{};
    std::unique_ptr<MicrophoneBridge> microphone_;
    bool microphoneOn_ = false;
    bool inFront_ = true;
};

} // namespace lumivar::sender
