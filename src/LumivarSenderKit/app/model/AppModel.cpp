/*
 * Wires the parts of the sender's model together and forwards the interface's requests to them.
 * Parts owns them all: discovery reports receivers, the survey reports links, and both lead to
 * autoConnect, while the keeper holds the one session and tells when it has ended. What they find
 * out is written to the AppState that AppModel inherits, which the interface watches. The public
 * methods are mostly thin: they pass the request to one part, or to the running session if there
 * is one, and do nothing when the part or session they need is absent.
 */
#include "LumivarSenderKit/app/model/AppModel.h"

#include "Base/SerialQueue.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/MachineFacts.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/brightness/PanelBrightness.h"
#include "LumivarSenderKit/app/model/DisplayWatch.h"
#include "LumivarSenderKit/app/model/LinkSwitcher.h"
#include "LumivarSenderKit/app/model/ReceiverExport.h"
#include "LumivarSenderKit/app/model/SenderUninstall.h"
#include "LumivarSenderKit/app/model/SettingEffects.h"
#include "LumivarSenderKit/app/model/SetupReader.h"
#include "LumivarSenderKit/app/model/SleepCycle.h"
#include "LumivarSenderKit/app/model/VolumeWatch.h"
#include "LumivarSenderKit/session/routes/Discovery.h"

#include <algorithm>

namespace lumivar::sender {
namespace {

/// A receiver that has started again listens on a new port, and counts as new.
bool bringsNewcomer(const std::vector<DiscoveredReceiver>& before, const std::vector<DiscoveredReceiver>& now) {
    // Name and port must both match for a receiver to count as known. If "Desk" was on port 5000
    // and is now on 5001, this is true; a list that only lost receivers gives false.
    return std::ranges::any_of(now, [&](const DiscoveredReceiver& receiver) {
        return std::ranges::none_of(before, [&](const DiscoveredReceiver& known) {
            return known.name == receiver.name && known.port == receiver.port;
        });
    });
}

} // namespace

/// Each part knows only those declared before it.
struct AppModel::Parts {
    // The parameter is called `given` so that `environment` in this list means the member, which
    // is filled first, and not the argument that has been moved from. All parts are built before
    // the body runs, so the handlers connected below can use any of them, apart from the optional
    // ones that the body itself fills.
    Parts(AppState& state, SenderSettings& settings, AppEnvironment given)
        : environment(std::move(given)), context{state, settings, environment, environment.system,
                                                 *environment.system.main} {
        context.mayRecordScreen();
        subscriptions.push_back(survey.cableChanged.connect([this](bool plugged) {
            if (!plugged) autoConnect.startAfresh();
        }));
        subscriptions.push_back(keeper.fellIdle.connect([this](const auto& receiver) { fellIdle(receiver); }));
        // Unlike a session that fell idle, a finished test leads here to no retry and no new
        // survey; the receiver is only looked up again.
        subscriptions.push_back(
            keeper.testEnded.connect([this](const auto& receiver) { discovery.resolveAgain(receiver.name); }));
        // Gives a newcomer its second chance: discovered() tries at once, when its links may not
        // be known yet, and this tries again when a survey has changed them. Surveys without a
        // change start nothing.
        subscriptions.push_back(survey.surveyed.connect([this](const LinkSurvey::Result& result) {
            if (result.changed) autoConnect.connectIfPossible();
        }));
        // The handler is set before the start so that not even the first list can be missed.
        discovery.onChange = [this](const auto& receivers) { discovered(receivers); };
        discovery.start();
        // The volume is followed only if there are both outputs to ask and a queue to ask them on.
        // Otherwise `volume` stays empty and setMacVolume does nothing.
        if (environment.soundOutputs && environment.audio)
            volume.emplace(context, *environment.soundOutputs, environment.audio);
        if (handover) handover->start();
        if (environment.upkeep) uninstall.emplace(context, keeper, *environment.upkeep);
    }

    void discovered(const std::vector<DiscoveredReceiver>& receivers) {
        // Compared before the new list is stored, since storing it overwrites the one to compare
        // with.
        const bool newcomer = bringsNewcomer(*context.state.receivers, receivers);
        context.state.receivers.set(receivers);
        survey.refresh();
        if (newcomer) autoConnect.connectIfPossible();
    }

    void fellIdle(const DiscoveredReceiver& receiver) {
        // The snapshot still describes the session that has just ended. Over another kind of link
        // this is false whatever the cable does; over Thunderbolt it is true only if the cable is
        // out.
        const bool cablePulled = context.state.snapshot->link == LinkKind::thunderbolt && !context.cableIsPlugged();
        // In the remaining case, not paused and with the link's cable in place, the display is
        // kept for the next attempt.
        if (autoConnect.isPaused() || cablePulled) keptDisplay.release();
        // The receiver may have crashed, and come back on another port.
        discovery.resolveAgain(receiver.name);
        autoConnect.retryLater();
        survey.refresh();
        // Comes last, so that a listener that asks quittingSleeps() sees the kept display already
        // released, if it was to be.
        context.mayQuit.emit();
    }

    // Stays the first member, because the context and several parts are built from it.
    const AppEnvironment environment;
    ModelContext context;
    Discovery discovery{Product::bonjourType(), environment.browser, context.system.network, context.system.main};
    PairingDesk pairing{context};
    KeptDisplay keptDisplay{context};
    SessionKeeper keeper{context, pairing, keptDisplay};
    AutoConnect autoConnect{context, keeper};
    LocalNetworkProbe probe{context, keeper};
    LinkSurvey survey{context, probe};
    LinkSwitcher switcher{context, keeper, survey};
    LidWatch lid{context, keeper, keptDisplay};
    DisplayWatch displays{context, keeper, lid};
    CableWake cableWake{context, keeper, autoConnect, survey};
    SleepCycle sleep{context, keeper, autoConnect, cableWake};
    SettingEffects settingEffects{context, keeper, autoConnect, lid};
    SetupReader setup{context, context.state.setup};
    std::optional<VolumeWatch> volume;
    // May be null, which the constructor checks before starting it. It gets a serial queue of its
    // own.
    const std::unique_ptr<ReceiverHandover> handover = ReceiverHandover::make(
        environment.bridge, {.browser = environment.browser,
                             .network = context.system.network,
                             .planner = context.system.planner,
                             .connector = context.system.connector,
                             .main = context.system.main,
                             .queue = std::make_shared<SerialQueue>("lumivar.receiver-handover")});
    std::optional<SenderUninstall> uninstall;
    // Declared last and so destroyed first, while the signals and the parts that the handlers use
    // still exist.
    std::vector<Subscription> subscriptions;
};

AppModel::AppModel(SenderSettings& settings, AppEnvironment environment)
    : parts_(std::make_unique<Parts>(*this, settings, std::move(environment))) {
    // The language belongs to the settings and not to AppState, whose constructor announces only
    // its own values, so its change is passed on here.
    parts_->subscriptions.push_back(settings.language.onWillSet([this](Language) { willChange_.emit(); }));
}

// Defaulted here and not in the header, because the unique pointer can delete Parts only where
// that type is complete.
AppModel::~AppModel() = default;

SenderSettings& AppModel::settings() const {
    return parts_->context.settings;
}

const AppEnvironment& AppModel::environment() const {
    return parts_->environment;
}

const std::string& AppModel::macName() const {
    return ComputerName::current();
}

bool AppModel::isActive() const {
    return parts_->keeper.session() != nullptr;
}

std::string AppModel::receiverName() const {
    if (snapshot->peer) return snapshot->peer->name;
    if (*activeReceiver) return **activeReceiver;
    return settings().lastReceiver().value_or(L10n::t("Receiver", "수신기"));
}

std::optional<PixelSize> AppModel::panelPoints() const {
    return snapshot->peer ? snapshot->peer->panelPoints : settings().lastPanelPoints();
}

void AppModel::connect(const DiscoveredReceiver& receiver) {
    parts_->keeper.connect(receiver, SessionKeeper::Initiator::user);
}

void AppModel::disconnect(bool powerReceiver) {
    parts_->keeper.disconnect(powerReceiver);
}

void AppModel::closeForQuit(bool powerReceiver, std::function<void()> done) {
    parts_->keeper.closeForQuit(powerReceiver, std::move(done));
}

void AppModel::restart(const std::string& reason) {
    parts_->keeper.restart(reason);
}

void AppModel::runQualityTest(const DiscoveredReceiver& receiver) {
    parts_->keeper.runQualityTest(receiver);
}

void AppModel::stopTest() {
    if (auto* session = parts_->keeper.session())
        session->stop(L10n::t("Quality test stopped", "품질 테스트를 멈췄습니다"));
}

void AppModel::submitPairingCode(const std::string& code) {
    // Without a session the code is dropped, and it is not kept for the next one.
    if (auto* session = parts_->keeper.session()) session->submitPairingCode(code);
}

void AppModel::cancelPairing() {
    disconnect(/*powerReceiver=*/false);
}

void AppModel::removePairing(const std::string& id) {
    parts_->pairing.remove(id);
}

void AppModel::typePairingCodes(const platform::Path& file) {
    // Codes from the file take the same way as typed ones, so one that comes when no session is
    // left is dropped too.
    parts_->pairing.typeCodes(file, [this](const std::string& code) { submitPairingCode(code); });
}

void AppModel::setLink(std::optional<LinkKind> kind) {
    parts_->switcher.setLink(kind);
}

void AppModel::refreshLinks() {
    parts_->survey.refresh();
}

void AppModel::refreshScreenRecording() {
    parts_->context.mayRecordScreen();
}

void AppModel::refreshSetup() {
    parts_->setup.refresh();
}

bool AppModel::readingSetup() const {
    return parts_->setup.reading();
}

void AppModel::changeReceiver(const ReceiverOptionsChange& change) {
    if (auto* session = parts_->keeper.session()) session->setReceiverOptions(change);
}

void AppModel::setDeband(Deband level) {
    // Stored for later sessions as well as handed to the running one, so that a restart does not
    // bring the old level back.
    settings().deband.set(level);
    if (auto* session = parts_->keeper.session()) session->setDeband(level);
}

void AppModel::setBrightnessFollows(bool follows) {
    if (!follows) {
        // With a reported panel level of 0.6 and this computer at 0.8, 0.6 is stored; with nothing
        // reported, 0.8; with neither, the stored level stays. It is stored before the switch
        // changes, so whoever reacts to the switch finds the right level.
        const auto reported = snapshot->receiver ? snapshot->receiver->panelLevel : std::nullopt;
        if (const auto level = reported ? reported : snapshot->macBrightness) settings().receiverBrightness.set(*level);
    }
    settings().brightnessFollows.set(follows);
}

void AppModel::setMacBrightness(double level) {
    environment().system.panel.setBuiltIn(level);
}

void AppModel::setMacVolume(double volume) {
    if (parts_->volume) parts_->volume->set(volume);
}

void AppModel::microphoneBecameReady(const std::string& deviceName) {
    // Where the microphone is not forwarded, its arrival is no reason to interrupt a session.
    if (environment().system.switches.forwardsMicrophone)
        restart(L10n::t(deviceName + " is ready", deviceName + "이(가) 준비되었습니다"));
}

bool AppModel::carriesReceiver() const {
    return environment().upkeep && environment().upkeep->receiver;
}

void AppModel::saveReceiver() {
    if (environment().upkeep) ReceiverExport::save(*environment().upkeep);
}

void AppModel::uninstall() {
    if (parts_->uninstall) parts_->uninstall->run();
}

void AppModel::reopen() {
    const auto& upkeep = environment().upkeep;
    if (!upkeep) return;
    try {
        // Arranged before quitting, because a failure must leave the app running. The catch also
        // covers std::system_error and std::filesystem::filesystem_error, which derive from
        // runtime_error.
        upkeep->installation.reopen(upkeep->installation.bundle.path());
    } catch (const std::runtime_error&) {
        return;
    }
    if (upkeep->quit) upkeep->quit();
}

bool AppModel::quittingSleeps() const {
    // The kept display counts as well as the session, since it can outlast one: fellIdle releases
    // it only when paused or when the cable was pulled.
    return parts_->context.lidClosed() && (isActive() || parts_->keptDisplay.get());
}

const Signal<>& AppModel::mayQuit() const {
    return parts_->context.mayQuit;
}

} // namespace lumivar::sender
