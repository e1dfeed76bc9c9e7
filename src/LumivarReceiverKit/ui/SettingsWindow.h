#pragma once

#include "LumivarCore/services/ui/views/ViewHost.h"
#include "LumivarCore/transport/PairingStoring.h"
#include "LumivarReceiverKit/app/model/ReceiverSettings.h"
#include "LumivarReceiverKit/ui/ShutdownPermission.h"
#include "Platform/displays/Displays.h"

#include <memory>

namespace lumivar::receiver {

/// The receiver's settings: what it accepts, where and how it shows the stream, and what it does with no sender. Every
/// control writes straight into the settings, so the window has nothing to confirm. Made once and hidden on close.
/// Main queue.
class SettingsWindow {
public:
    struct Services {
        Queue& main;
        /// For the questions that the system asks the user.
        QueueRef background;
        PairingStoring& pairings;
        platform::Displays& displays;
        platform::Power& power;
    };

    SettingsWindow(ReceiverSettings& settings, Services services);
    ~SettingsWindow();

    /// In front of everything, the stream included, when `floating`.
    void show(bool floating);

private:
    lumivar::ui::View body();
    lumivar::ui::View roleSection();
    lumivar::ui::View accessSection();
    lumivar::ui::View displaySection();
    lumivar::ui::View streamSections();
    void reload();

    ReceiverSettings& settings_;
    Queue& main_;
    PairingStoring& pairings_;
    platform::Displays& displays_;
    std::unique_ptr<lumivar::ui::ViewHost> window_;
    ShutdownPermission shutdown_;
    /// In points, from the screen that the window opens on.
    int tallest_ = 800;
    std::vector<PairedPeer> paired_;
    std::vector<ReceiverDisplay> screens_;
    std::vector<Subscription> subscriptions_;
};

} // namespace lumivar::receiver
