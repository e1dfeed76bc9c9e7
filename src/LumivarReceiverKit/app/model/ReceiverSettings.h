#pragma once

#include "Base/Observable.h"
#include "LumivarCore/services/Language.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/launch/KeepAliveAgent.h"
#include "LumivarCore/wire/LinkKind.h"
#include "LumivarCore/wire/ReceiverOptions.h"
#include "LumivarReceiverKit/app/model/ReceiverDisplay.h"
#include "LumivarReceiverKit/session/LinkPolicy.h"
#include "LumivarReceiverKit/session/display/HUDCorner.h"
#include "Platform/defaults/Defaults.h"
#include "Platform/folders/Folders.h"

namespace lumivar::receiver {

/// The display role's settings. Setting one stores it at once. Main queue.
class ReceiverSettings {
public:
    enum class Accept { any, wired };

    struct ChosenDisplay {
        std::string key;
        /// Kept, to name the display while it is not attached.
        std::string name;

        bool operator==(const ChosenDisplay&) const = default;
    };

    static platform::Path logFile();
    /// The launch agent, in the user's folders.
    static KeepAliveAgent agent(const platform::Folders& folders = platform::Folders::current());

    /// `executable` is what the launch agent starts. A beta build keeps to the cable whatever is stored.
    ReceiverSettings(platform::Defaults& defaults, const platform::Folders& folders,
                     std::optional<platform::Path> executable, bool beta = Product::beta());

    Observable<bool> pairedOnly;
    Observable<Accept> accept;
    Observable<bool> cableOnly;
    Observable<ReceiverOptions::OnDisconnect> onDisconnect;
    Observable<ReceiverOptions::Presentation> presentation;
    /// None is the automatic choice.
    Observable<std::optional<ChosenDisplay>> display;
    Observable<bool> matchPanelMode;
    Observable<ReceiverOptions::Effect> effect;
    Observable<HUDCorner> hudCorner;
    Observable<bool> hudCollapsed;
    Observable<Language> language;

    /// Before a change of any setting but the two of the heads-up display.
    const Signal<>& willChange() const { return willChange_; }

    /// By this a sender knows the receiver again.
    const std::string& deviceID() const { return deviceID_; }

    bool launchAtLogin() const { return agent_.installed(); }
    void setLaunchAtLogin(bool on);

    bool accepts(LinkKind kind) const;
    LinkPolicy linkPolicy() const { return {*cableOnly, accepts(LinkKind::wifi), *pairedOnly}; }

    /// The one of these on which the stream is shown.
    std::optional<ReceiverDisplay> chosenDisplay(const std::vector<ReceiverDisplay>& screens) const;

    /// What the sender is shown of all this.
    ReceiverOptions options(const std::vector<ReceiverDisplay>& screens, bool hud, bool editable) const;
    /// Takes all of a sender's change but `hud`, which is not a setting.
    void apply(const ReceiverOptionsChange& change, const std::vector<ReceiverDisplay>& screens);

private:
    template <class Value>
    void keep(Observable<Value>& setting, const std::string& key, std::type_identity_t<Value> fallback);
    void keepDisplay();
    template <class... Values>
    void announceChangesOf(const Observable<Values>&... settings);

    platform::Defaults& defaults_;
    const KeepAliveAgent agent_;
    const std::optional<platform::Path> executable_;
    const std::string deviceID_;
    Signal<> willChange_;
    std::vector<Subscription> subscriptions_;
};

constexpr auto rawTexts(ReceiverSettings::Accept) {
    return std::array{"any", "wired"};
}

} // namespace lumivar::receiver
