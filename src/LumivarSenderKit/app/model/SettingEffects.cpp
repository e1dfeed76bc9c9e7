/*
 * Carries changed settings into the running session, in two ways. What a session can change as it
 * runs is passed straight to it through live. The rest goes through later, often by restarting the
 * session so that its successor is built from the new values. SessionKeeper::restart does nothing
 * without a display session, so a change made between sessions waits for the next one.
 */
#include "LumivarSenderKit/app/model/SettingEffects.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarSenderKit/session/routes/RoutePlanner.h"

namespace lumivar::sender {

// Both act on the announcement of an assignment, which comes before the setting holds the value and has stored it, and
// which an assignment of the same value makes too.

template <class Value, class Effect>
void SettingEffects::live(const Observable<Value>& setting, Effect effect) {
    // The value comes from the announcement, as reading the setting here would give the old one.
    // std::invoke lets the effect be a SenderSession method or a lambda. A running quality test
    // gets these changes too.
    subscriptions_.push_back(setting.onWillSet([this, effect](const Value& value) {
        if (keeper_.session()) std::invoke(effect, *keeper_.session(), value);
    }));
}

template <class Value, class Effect>
void SettingEffects::later(const Observable<Value>& setting, Effect effect) {
    subscriptions_.push_back(setting.onWillSet([this, effect](const Value& value) {
        // When the posted job runs, the assignment is over, so an effect may read the setting
        // itself, as a restart does when it builds the new options.
        context_.main.post(lifetime_.guard([effect, value] { effect(value); }));
    }));
}

SettingEffects::SettingEffects(ModelContext& context, SessionKeeper& keeper, AutoConnect& autoConnect, LidWatch& lid)
    : context_(context), settings_(context.settings), keeper_(keeper) {
    followLiveSettings();
    followSwitches();

    later(settings_.streamResolution,
          [this](StreamResolution) { keeper_.restart(L10n::t("Changing the resolution", "해상도를 바꾸는 중")); });
    // lid, like autoConnect below, is captured by reference and must outlive these subscriptions.
    later(settings_.displayRole, [&lid](DisplayRole role) { lid.roleChanged(role); });
    later(settings_.mirrorFit, [this](MirrorFit) {
        // Behind a closed lid the session extends instead of mirroring, so a new fit would change
        // nothing there.
        if (*settings_.displayRole == DisplayRole::mirror && !context_.lidClosed())
            keeper_.restart(L10n::t("Changing what the mirror fits", "미러링을 맞출 화면을 바꾸는 중"));
    });
    later(settings_.autoConnect, [&autoConnect](bool) { autoConnect.connectIfPossible(); });

    // The subscription hears only assignments, so the value already stored is handed over here.
    context.system.planner.setCableOnly(*settings_.cableOnly);
    later(settings_.cableOnly, [this](bool on) { context_.system.planner.setCableOnly(on); });
}

void SettingEffects::followLiveSettings() {
    live(settings_.displaySize, &SenderSession::setDisplaySize);
    live(settings_.sound, &SenderSession::setSound);
    live(settings_.brightnessOffsets(), &SenderSession::setBrightnessOffsets);
    live(context_.state.flashBlocks, &SenderSession::setFlashBlocks);

    // The newest value of each; the one being assigned is not held yet.
    live(settings_.brightnessFollows, [this](SenderSession& session, bool follows) {
        // With a level of 0.6 held, turning following off sends 0.6 and turning it on sends none.
        // A level assigned while following is on is likewise sent as none.
        session.setReceiverBrightness(follows ? std::nullopt : std::optional(*settings_.receiverBrightness));
    });
    live(settings_.receiverBrightness, [this](SenderSession& session, double level) {
        session.setReceiverBrightness(*settings_.brightnessFollows ? std::nullopt : std::optional(level));
    });
}

/// The receiver learns of these switches only when a session begins.
void SettingEffects::followSwitches() {
    const auto restart = [this] { keeper_.restart(L10n::t("Applying the new setting", "새 설정을 적용하는 중")); };
    later(settings_.forwardInput, [this, restart](bool on) {
        // Set before the restart, so that the successor begins with the new switch. The same order
        // holds for the microphone and the camera.
        context_.system.switches.forwardsInput = on;
        if (on) SenderSession::requestInputAccess(context_.system.input);
        restart();
    });
    later(settings_.forwardMicrophone, [this, restart](bool on) {
        context_.system.switches.forwardsMicrophone = on;
        restart();
    });
    later(settings_.forwardCamera, [this, restart](bool on) {
        context_.system.switches.forwardsCamera = on;
        // Activation is requested only when the switch goes on, and only where the environment
        // provides it.
        if (on && context_.environment.activateCamera) context_.environment.activateCamera();
        restart();
    });
}

} // namespace lumivar::sender
