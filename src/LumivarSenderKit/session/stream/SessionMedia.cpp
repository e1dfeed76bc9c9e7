/*
 * Decides when sound, microphone and camera start, and passes the receiver's media messages to
 * them. start() either starts the bridges or sets waitsForWake_; after that checkFullWake(),
 * systemWoke() or its timer ends the wait through fullWake(). Both ways lead to startBridges(),
 * which checks the switches, what the receiver lends and the link. audio_ and camera_ may be null,
 * so their users test them first.
 */
#include "LumivarSenderKit/session/stream/SessionMedia.h"

#include "LumivarCore/services/Product.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/SessionContext.h"
#include "LumivarSenderKit/session/link/SessionLink.h"
#include "Platform/power/Power.h"

namespace lumivar::sender {
namespace {

/// After this long a system that has woken is taken to be fully awake, whatever it says.
constexpr Duration fullWakePatience = 10s;

} // namespace

SessionMedia::SessionMedia(SessionContext& context, SessionLink& link)
    : context_(context), link_(link), bridges_(context.environment.media) {
    // audio_ stays null here, and the later calls then leave sound and microphone out.
    if (!bridges_ || !context.showsDisplay()) return;
    audio_ = bridges_->makeAudio(context.options.sound, link.soundRoute(), link.controlRoute(),
                                 context.onMain([this](const AudioBridging::State& state) {
                                     context_.snapshot.soundOnReceiver = state.soundOnReceiver;
                                     context_.snapshot.soundOnHeadphones = state.soundOnHeadphones;
                                     context_.snapshot.outputLevel = state.outputLevel;
                                     context_.session.publish();
                                 }));
}

void SessionMedia::introduce(Hello& hello) const {
    const SessionSwitches& switches = context_.environment.switches;
    // Takes both the switch and the virtual device; otherwise the field keeps the value it came
    // with.
    if (switches.forwardsMicrophone && bridges_ && bridges_->hasVirtualMicrophone()) hello.takesMicrophone = true;
    if (!switches.forwardsCamera) return;
    if (bridges_ && bridges_->hasVirtualCamera())
        hello.takesCamera = true;
    else
        senderLog("camera: " + Product::cameraName() +
                  " not found by this app; the receiver's camera is not asked for");
}

void SessionMedia::start() {
    if (!isDarkWake()) return startBridges();
    waitsForWake_ = true;
    senderLog("dark wake: sound, microphone and camera wait for the full wake");
}

void SessionMedia::stop() {
    // Emptied before it is stopped, so a second stop() or a late message finds no bridge.
    if (const auto audio = std::exchange(audio_, nullptr)) audio->stop();
    if (const auto camera = std::exchange(camera_, nullptr)) camera->stop();
}

void SessionMedia::checkFullWake() {
    if (waitsForWake_ && !isDarkWake()) fullWake();
}

void SessionMedia::systemWoke() {
    if (!waitsForWake_ || context_.isLeaving()) return;
    if (!isDarkWake()) return fullWake();
    senderLog("woke, graphics and audio not up yet: sound, microphone and camera wait");
    // The timer calls fullWake() without asking about the dark wake again. If checkFullWake() has
    // ended the wait sooner, waitsForWake_ is false and the call does nothing.
    context_.after(fullWakePatience, [this] { fullWake(); });
}

bool SessionMedia::isDarkWake() const {
    return platform::Power::isDarkWake(context_.environment.power.wakeCapabilities());
}

void SessionMedia::fullWake() {
    if (!waitsForWake_ || context_.isLeaving()) return;
    // Cleared before the start, so that of several wake notices and timers only the first starts
    // the bridges.
    waitsForWake_ = false;
    senderLog("full wake: sound, microphone and camera start");
    startBridges();
}

void SessionMedia::startBridges() {
    // Needs snapshot.peer to be set, so the receiver's welcome must have been stored before
    // start().
    const Welcome& peer = *context_.snapshot.peer;
    const SessionSwitches& switches = context_.environment.switches;
    const bool microphone = switches.forwardsMicrophone && peer.lendsMicrophone == true && link_.isTrusted();
    if (audio_) audio_->start(peer.audioPlayback, microphone);
    if (switches.forwardsCamera && peer.lendsCamera == true && link_.isTrusted()) startCamera();
}

void SessionMedia::startCamera() {
    if (!bridges_ || !bridges_->hasVirtualCamera())
        return senderLog("camera: " + Product::cameraName() + " is not installed (Camera/)");
    camera_ = bridges_->makeCamera(context_.onMain(
        [this](CameraWanted wanted) { link_.send(MessageType::cameraWanted, CameraWantedWire::encode(wanted)); }));
}

void SessionMedia::setSound(bool on) {
    if (audio_) audio_->setSound(on);
}

void SessionMedia::handle(const Message& message) {
    // The camera goes without the sound, which a computer may have no bridge for.
    if (message.type == MessageType::camera && camera_ && link_.isTrusted())
        return camera_->deliver(CameraFrame::decode(message.payload));
    if (!audio_) return;
    // Handled before the link is tested, so it counts on any link, while microphone, volume and
    // camera need isTrusted().
    if (message.type == MessageType::streamInFront)
        return audio_->setInFront(StreamInFrontWire::decode(message.payload));
    if (!link_.isTrusted()) return;

    if (message.type == MessageType::microphone) audio_->microphoneSamples(AudioWire::decode(message.payload));
    // Volume from the receiver also needs forwardsInput, and a payload that yields no level is
    // dropped.
    if (message.type == MessageType::volume && context_.environment.switches.forwardsInput)
        if (const auto level = OutputLevelWire::decode(message.payload)) audio_->receiverLevel(*level);
}

} // namespace lumivar::sender
