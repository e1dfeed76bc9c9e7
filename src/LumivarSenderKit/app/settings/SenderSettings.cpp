/*
 * Loads the settings from the defaults store into observables and writes each later assignment
 * back. The constructor passes nearly every observable through `keep`, which loads first and then
 * hooks up announcing and storing. Values without an observable, such as the pinned link and the
 * last receiver, go to the store directly, and launching at login is kept by the agent alone. The
 * setters of the link and of launching at login announce by hand, as no observable does it for
 * them.
 */
#include "LumivarSenderKit/app/settings/SenderSettings.h"

#include "LumivarCore/services/DeviceID.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarSenderKit/common/BrightnessOffset.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/folders/Folders.h"

namespace lumivar::sender {
namespace {

using platform::Defaults;

// None lets `keep` take its fallback. Offsets are the exception: they come back as a map even when
// nothing is stored.
template <class Value>
std::optional<Value> read(const Defaults& defaults, const std::string& key) {
    if constexpr (TextEnum<Value>) {
        return fromRawValue<Value>(defaults.text(key).value_or(""));
    } else if constexpr (NumberEnum<Value>) {
        // An absent number is looked up as -1, so no enumerator may use -1 as its raw value, or it
        // would displace the fallback.
        return fromRawValue<Value>(defaults.integer(key).value_or(-1));
    } else if constexpr (std::is_same_v<Value, bool>) {
        return defaults.flag(key);
    } else if constexpr (std::is_same_v<Value, double>) {
        return defaults.number(key);
    } else {
        // Values are snapped again on loading, and those that snap to 0 are dropped, so that a
        // missing entry stays the only form of 0.
        SenderSettings::BrightnessOffsets offsets;
        for (const auto& [receiver, stops] : defaults.numbers(key).value_or(Defaults::Numbers()))
            if (const double snapped = BrightnessOffset::snapped(stops); snapped != 0) offsets[receiver] = snapped;
        return offsets;
    }
}

template <class Value>
Defaults::Value storedForm(const Value& value) {
    if constexpr (TextEnum<Value>)
        return std::string(rawValue(value));
    else if constexpr (NumberEnum<Value>)
        return std::int64_t{rawValue(value)};
    else
        return value;
}

template <class Value>
void writeOrRemove(Defaults& defaults, const std::string& key, const std::optional<Value>& value) {
    if (value)
        defaults.set(key, storedForm(*value));
    else
        defaults.remove(key);
}

} // namespace

SenderSettings::Installation SenderSettings::Installation::running() {
    return {SenderSettings::agent(), platform::Bundle::main().executable(), Product::beta()};
}

const KeepAliveAgent& SenderSettings::agent() {
    static const KeepAliveAgent agent(Product::senderID(), std::nullopt, platform::Bundle::main().identifier(),
                                      platform::Folders::current().agents(), platform::Folders::current().autostart());
    return agent;
}

platform::Path SenderSettings::defaultLogPath(const platform::Folders& folders) {
    return folders.logs() / (Product::name() + ".log");
}

platform::Path SenderSettings::logPath(const Defaults& defaults) {
    const auto chosen = defaults.text("logFile").value_or("");
    return chosen.empty() ? defaultLogPath() : platform::Path(chosen);
}

template <class Value>
void SenderSettings::keep(Observable<Value>& setting, const std::string& key, Value fallback) {
    // Set before the hooks below exist, so loading neither announces nor stores anything. The
    // fallback is not written to the store, and a setting that nobody has assigned takes up a
    // changed fallback at the next start.
    setting.set(read<Value>(defaults_, key).value_or(fallback));
    writeThrough(setting, key);
}

template <class Value>
void SenderSettings::writeThrough(Observable<Value>& setting, const std::string& key) {
    subscriptions_.push_back(setting.onWillSet([this](const Value&) { willChange_.emit(); }));
    subscriptions_.push_back(setting.onDidSet([this, key](const Value& now) { defaults_.set(key, storedForm(now)); }));
}

SenderSettings::SenderSettings(Defaults& defaults, Installation installation)
    : defaults_(defaults), installation_(std::move(installation)), deviceID_(storedDeviceID(defaults)) {
    keep(displayRole, "displayRole", DisplayRole::extend);
    keep(mirrorFit, "mirrorFit", MirrorFit::mac);
    keep(displaySize, "displaySize", DisplaySize::standard);
    keep(autoConnect, "autoConnect", true);
    // Not through `keep`, since a beta build overrides the store: with false stored it still
    // starts as true. The stored false survives until something assigns `cableOnly`.
    cableOnly.set(installation_.beta || defaults.flag("cableOnly").value_or(true));
    writeThrough(cableOnly, "cableOnly");
    keep(forwardInput, "forwardInput", true);
    keep(forwardMicrophone, "forwardMicrophone", true);
    keep(forwardCamera, "forwardCamera", true);
    keep(language, "language", Language::system);
    keep(sound, "sound", true);
    keep(deband, "deband", Deband::normal);
    keep(brightnessFollows, "brightnessFollows", true);
    keep(receiverBrightness, "receiverBrightness", 0.5);
    keep(brightnessOffsets_, "brightnessOffsets", {});
    keep(streamResolution, "streamResolution", StreamResolution::automatic);
    keep(highRefresh, "highRefresh", false);
    keep(endPower, "endPower", ReceiverPower::keepOn);
    keep(menuBarStats, "menuBarStats", false);

    subscriptions_.push_back(language.observe(L10n::setLanguage));
}

std::optional<double> SenderSettings::ownBrightness() const {
    return *brightnessFollows ? std::nullopt : std::optional(*receiverBrightness);
}

double SenderSettings::brightnessOffset(const std::string& receiverID) const {
    const auto found = brightnessOffsets_->find(receiverID);
    return found == brightnessOffsets_->end() ? 0 : found->second;
}

void SenderSettings::setBrightnessOffset(double stops, const std::string& receiverID) {
    auto offsets = *brightnessOffsets_;
    if (const double snapped = BrightnessOffset::snapped(stops); snapped == 0)
        offsets.erase(receiverID);
    else
        offsets[receiverID] = snapped;
    // `update` passes over an equal map, so setting the same offset twice announces and stores it
    // once.
    brightnessOffsets_.update(std::move(offsets));
}

void SenderSettings::setLaunchAtLogin(bool on) {
    willChange_.emit();
    // Without a known executable there is nothing to launch, so switching on removes the agent
    // just as switching off does.
    if (on && installation_.executable)
        installation_.agent.write(*installation_.executable);
    else
        installation_.agent.remove();
}

std::optional<LinkKind> SenderSettings::link() const {
    // Two layers of optional: the outer tells whether a choice was made at launch, the inner what
    // it was. An inner none means automatic and still hides a stored kind.
    return launchLink_ ? *launchLink_ : read<LinkKind>(defaults_, "link");
}

void SenderSettings::setLink(std::optional<LinkKind> kind) {
    willChange_.emit();
    // Otherwise the choice from the launch would go on hiding the kind stored here.
    launchLink_.reset();
    writeOrRemove(defaults_, "link", kind);
}

std::optional<std::string> SenderSettings::lastReceiver() const {
    return defaults_.text("lastReceiver");
}

void SenderSettings::setLastReceiver(const std::optional<std::string>& name) {
    writeOrRemove(defaults_, "lastReceiver", name);
}

std::optional<PixelSize> SenderSettings::lastPanelPoints() const {
    const auto sides = defaults_.integers("lastPanelPoints");
    // Width and height are stored in that order; a list of any other length counts as nothing
    // stored.
    if (!sides || sides->size() != 2) return std::nullopt;
    return PixelSize{sides->front(), sides->back()};
}

void SenderSettings::setLastPanelPoints(std::optional<PixelSize> points) {
    if (points)
        defaults_.set("lastPanelPoints", Defaults::Integers{points->width, points->height});
    else
        defaults_.remove("lastPanelPoints");
}

} // namespace lumivar::sender
