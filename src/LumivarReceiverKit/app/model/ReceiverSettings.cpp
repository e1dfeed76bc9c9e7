/*
 * Loads the settings from the defaults store at construction and keeps the two in step through
 * subscriptions on the observables. Loading comes before subscribing, so reading a value neither
 * writes it back nor announces a change. A sender's change goes through apply() into the same
 * observables, so it is stored and announced like a local one. Launch at login has no stored
 * value: whether the agent is installed is the setting.
 */
#include "LumivarReceiverKit/app/model/ReceiverSettings.h"

#include "LumivarCore/services/DeviceID.h"
#include "LumivarCore/services/EnumValue.h"
#include "LumivarCore/services/L10n.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/folders/Folders.h"

#include <algorithm>

namespace lumivar::receiver {

platform::Path ReceiverSettings::logFile() {
    return platform::Folders::current().logs() / (Product::receiverName() + ".log");
}

KeepAliveAgent ReceiverSettings::agent(const platform::Folders& folders) {
    return {Product::receiverID(), logFile(), platform::Bundle::main().identifier(), folders.agents(),
            folders.autostart()};
}

// The fallback is not written to the store, so a key stays absent until its setting is first
// changed. The callbacks hold `this`, so the settings must stay at one address.
template <class Value>
void ReceiverSettings::keep(Observable<Value>& setting, const std::string& key, std::type_identity_t<Value> fallback) {
    if constexpr (std::is_enum_v<Value>) {
        // Enums are stored by their raw text, such as `wired` for `Accept::wired`, not by their
        // number, so reordering an enum leaves stored choices intact.
        setting.set(enumValue(defaults_, key, fallback));
        subscriptions_.push_back(
            setting.onDidSet([this, key](Value value) { defaults_.set(key, std::string(rawValue(value))); }));
    } else {
        setting.set(defaults_.flag(key).value_or(fallback));
        subscriptions_.push_back(setting.onDidSet([this, key](bool value) { defaults_.set(key, value); }));
    }
}

// Adds one subscription per setting. Listeners are told before the new value is in place, so what
// they read inside the callback is still the old one.
template <class... Values>
void ReceiverSettings::announceChangesOf(const Observable<Values>&... settings) {
    (subscriptions_.push_back(settings.onWillSet([this](const Values&) { willChange_.emit(); })), ...);
}

ReceiverSettings::ReceiverSettings(platform::Defaults& defaults, const platform::Folders& folders,
                                   std::optional<platform::Path> executable, bool beta)
    : defaults_(defaults), agent_(agent(folders)), executable_(std::move(executable)),
      deviceID_(storedDeviceID(defaults)) {
    keep(pairedOnly, "pairedOnly", true);
    keep(accept, "accept", Accept::any);
    // A beta build neither reads nor stores `cableOnly` here, so the choice that another build
    // stored survives.
    if (beta)
        cableOnly.set(true);
    else
        keep(cableOnly, "cableOnly", true);
    keep(onDisconnect, "onDisconnect", ReceiverOptions::OnDisconnect::sleepDisplay);
    keep(presentation, "presentation", ReceiverOptions::Presentation::space);
    keep(matchPanelMode, "matchPanelMode", true);
    keep(effect, "effect", ReceiverOptions::Effect::tiles);
    keep(hudCorner, "hudCorner", HUDCorner::topRight);
    keep(hudCollapsed, "hudCollapsed", false);
    keep(language, "language", Language::system);
    keepDisplay();

    announceChangesOf(pairedOnly, accept, cableOnly, onDisconnect, presentation, display, matchPanelMode, effect,
                      language);
    subscriptions_.push_back(language.observe(L10n::setLanguage));
}

void ReceiverSettings::keepDisplay() {
    // A stored key without a name serves as its own name.
    if (const auto key = defaults_.text("display"))
        display.set(ChosenDisplay{*key, defaults_.text("displayName").value_or(*key)});
    subscriptions_.push_back(display.onDidSet([this](const std::optional<ChosenDisplay>& chosen) {
        // Both keys go first, so the automatic choice leaves neither behind, and an old name
        // cannot stay beside a new key.
        defaults_.change([&](platform::Defaults::Values& values) {
            values.erase("display");
            values.erase("displayName");
            if (chosen) values.insert({{"display", chosen->key}, {"displayName", chosen->name}});
        });
    }));
}

void ReceiverSettings::setLaunchAtLogin(bool on) {
    // No observable stands behind this setting, so the signal has to be emitted by hand, before
    // the agent changes.
    willChange_.emit();
    // Without an executable to start, even `on` removes the agent.
    if (on && executable_)
        agent_.write(*executable_);
    else
        agent_.remove();
}

bool ReceiverSettings::accepts(LinkKind kind) const {
    // `cableOnly` overrides `accept`, which then has no say. Otherwise `wired` refuses only Wi-Fi.
    if (*cableOnly) return trustedWithoutKey(kind);
    return *accept == Accept::any || kind != LinkKind::wifi;
}

std::optional<ReceiverDisplay> ReceiverSettings::chosenDisplay(const std::vector<ReceiverDisplay>& screens) const {
    const auto& chosen = *display;
    return DisplayChoice::pick(screens, chosen ? std::optional(chosen->key) : std::nullopt);
}

ReceiverOptions ReceiverSettings::options(const std::vector<ReceiverDisplay>& screens, bool hud, bool editable) const {
    ReceiverOptions options{
        .editable = editable,
        .hud = hud,
        .presentation = *presentation,
        .matchPanelMode = *matchPanelMode,
        .effect = *effect,
        .onDisconnect = *onDisconnect,
        .launchAtLogin = launchAtLogin(),
    };
    for (const ReceiverDisplay& screen : screens)
        options.screens.push_back({screen.key, screen.name, screen.pixels});
    if (const auto& chosen = *display) {
        options.screen = chosen->key;
        // The chosen key is sent even while its display is detached; the stored name then tells
        // the sender which one is missing.
        if (std::ranges::count(screens, chosen->key, &ReceiverDisplay::key) == 0) options.missingScreen = chosen->name;
    }
    return options;
}

void ReceiverSettings::apply(const ReceiverOptionsChange& change, const std::vector<ReceiverDisplay>& screens) {
    if (change.presentation) presentation.set(*change.presentation);
    if (change.screen == "") {
        display.set(std::nullopt);
    } else if (change.screen) {
        const auto screen = std::ranges::find(screens, *change.screen, &ReceiverDisplay::key);
        // A key that matches no attached display leaves the choice as it was, and the rest of the
        // change still applies.
        if (screen != screens.end()) display.set(ChosenDisplay{screen->key, screen->name});
    }
    if (change.matchPanelMode) matchPanelMode.set(*change.matchPanelMode);
    if (change.effect) effect.set(*change.effect);
    if (change.onDisconnect) onDisconnect.set(*change.onDisconnect);
    // Compared first, because setLaunchAtLogin() announces a change and writes or removes the
    // agent even when nothing differs.
    if (change.launchAtLogin && *change.launchAtLogin != launchAtLogin()) setLaunchAtLogin(*change.launchAtLogin);
}

} // namespace lumivar::receiver
