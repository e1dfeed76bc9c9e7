#pragma once

#include "Base/Observable.h"
#include "LumivarCore/services/Language.h"
#include "LumivarCore/services/launch/KeepAliveAgent.h"
#include "LumivarCore/wire/Bye.h"
#include "LumivarCore/wire/Deband.h"
#include "LumivarCore/wire/LinkKind.h"
#include "LumivarCore/wire/PixelSize.h"
#include "LumivarSenderKit/common/DisplayRole.h"
#include "LumivarSenderKit/common/DisplaySize.h"
#include "LumivarSenderKit/common/MirrorFit.h"
#include "LumivarSenderKit/common/StreamResolution.h"
#include "Platform/defaults/Defaults.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::sender {

/// The computer role's settings. They are read once; every assignment is announced and stored at once, also one of an
/// equal value. Main queue.
class SenderSettings {
public:
    /// In stops, by the receiver's identity. No entry is 0.
    using BrightnessOffsets = std::map<std::string, double>;

    /// The copy of the app whose settings these are.
    struct Installation {
        KeepAliveAgent agent;
        std::optional<platform::Path> executable;
        /// A beta build keeps to the cable whatever is stored.
        bool beta = false;

        static Installation running();
    };

    static const KeepAliveAgent& agent();
    static platform::Path defaultLogPath(const platform::Folders& folders = platform::Folders::current());
    static platform::Path logPath(const platform::Defaults& defaults);

    explicit SenderSettings(platform::Defaults& defaults, Installation installation = Installation::running());

    Observable<DisplayRole> displayRole;
    Observable<MirrorFit> mirrorFit;
    Observable<DisplaySize> displaySize;
    /// Connect to the last receiver whenever the cable leads to it.
    Observable<bool> autoConnect;
    Observable<bool> cableOnly;
    Observable<bool> forwardInput;
    Observable<bool> forwardMicrophone;
    Observable<bool> forwardCamera;
    Observable<Language> language;
    Observable<bool> sound;
    Observable<Deband> deband;
    Observable<bool> brightnessFollows;
    /// The receiver's own level, 0...1, while it does not follow.
    Observable<double> receiverBrightness;
    Observable<StreamResolution> streamResolution;
    Observable<bool> highRefresh;
    Observable<ReceiverPower> endPower;
    Observable<bool> menuBarStats;

    /// Before any change, except of the last receiver and its panel.
    const Signal<>& willChange() const { return willChange_; }

    platform::Defaults& defaults() const { return defaults_; }
    /// By this a receiver knows this computer again.
    const std::string& deviceID() const { return deviceID_; }

    /// The level that the receiver is held at; none while it follows this computer.
    std::optional<double> ownBrightness() const;
    const Observable<BrightnessOffsets>& brightnessOffsets() const { return brightnessOffsets_; }
    double brightnessOffset(const std::string& receiverID) const;
    void setBrightnessOffset(double stops, const std::string& receiverID);

    /// Stays off for a copy that runs from a place where it may not be found again.
    bool launchAtLogin() const { return installation_.agent.installed(); }
    const KeepAliveAgent& launchAgent() const { return installation_.agent; }
    void setLaunchAtLogin(bool on);

    /// The pinned kind of link; none is the automatic choice.
    std::optional<LinkKind> link() const;
    void setLink(std::optional<LinkKind> kind);
    /// A choice from the command line. It is not stored, and holds until `setLink`.
    void setLaunchLink(std::optional<LinkKind> kind) { launchLink_.emplace(kind); }

    std::optional<std::string> lastReceiver() const;
    void setLastReceiver(const std::optional<std::string>& name);
    std::optional<PixelSize> lastPanelPoints() const;
    void setLastPanelPoints(std::optional<PixelSize> points);

private:
    template <class Value>
    void keep(Observable<Value>& setting, const std::string& key, Value fallback);
    template <class Value>
    void writeThrough(Observable<Value>& setting, const std::string& key);

    platform::Defaults& defaults_;
    const Installation installation_;
    const std::string deviceID_;
    Observable<BrightnessOffsets> brightnessOffsets_;
    std::optional<std::optional<LinkKind>> launchLink_;
    Signal<> willChange_;
    std::vector<Subscription> subscriptions_;
};

} // namespace lumivar::sender
