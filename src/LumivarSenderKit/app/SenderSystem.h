#pragma once

#include "LumivarCore/services/brightness/PanelBrightness.h"
#include "LumivarCore/transport/SocketConnector.h"
#include "LumivarSenderKit/app/model/AppEnvironment.h"
#include "LumivarSenderKit/media/SenderMedia.h"
#include "LumivarSenderKit/session/routes/RoutePlanner.h"
#include "LumivarSenderKit/session/update/ReceiverUpdatePush.h"
#include "Platform/audio/AudioHostRates.h"
#include "Platform/audio/PipeWireAudioOutputs.h"
#include "Platform/audio/PipeWireInputChoice.h"
#include "Platform/audio/PipeWireSoundTaps.h"
#include "Platform/audio/PulseSoundOutputs.h"
#include "Platform/backlight/SysfsBacklight.h"
#include "Platform/camera/SocketVirtualCameras.h"
#include "Platform/desktop/DesktopSession.h"
#include "Platform/discovery/AvahiServiceBrowser.h"
#include "Platform/displays/Displays.h"
#include "Platform/input/InputSink.h"
#include "Platform/keychain/SecretServiceKeychain.h"
#include "Platform/network/KernelNetwork.h"
#include "Platform/power/LogindPower.h"
#include "Platform/screen/CursorSource.h"
#include "Platform/screen/ScreenSource.h"
#include "Platform/windowmanager/WindowManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lumivar::sender {

/// The capabilities that the desktop carries, built for the one that this session runs on.
struct SenderDesktop {
    /// What the pieces below share, such as their connection to the compositor; it goes after them.
    std::shared_ptr<void> carrier;
    std::unique_ptr<platform::Displays> displays;
    std::unique_ptr<platform::ScreenSource> screen;
    std::unique_ptr<platform::CursorSource> cursor;
    std::unique_ptr<platform::InputSink> input;
    std::unique_ptr<platform::WindowManager> windowManager;
    /// Handed on to the power, which owns it.
    std::unique_ptr<platform::PanelPower> panels;
    /// The program of the window in front, where the desktop tells it.
    std::function<std::optional<std::string>()> frontApplication;

    static SenderDesktop of(const platform::DesktopSession& session, const QueueRef& main);
};

/// The real computer: the one place where this role's capabilities are built. Main queue. It is never destroyed,
/// because background work uses it until the process ends.
class SenderSystem {
public:
    SenderSystem(const QueueRef& main, SessionSwitches switches, const platform::DesktopSession& desktop);

    AppEnvironment environment();
    platform::WindowManager& windowManager() { return *desktop_.windowManager; }
    SenderMedia& media() { return media_; }

private:
    SetupChecklist::Devices setupDevices();
    Upkeep upkeep();

    const QueueRef background_;
    platform::KernelNetwork network_;
    platform::AvahiServiceBrowser browser_;
    platform::SecretServiceKeychain keychain_;
    SenderDesktop desktop_;
    platform::LogindPower power_;
    platform::SysfsBacklight backlight_;
    platform::PulseSoundOutputs soundOutputs_;
    platform::PipeWireSoundTaps soundTaps_;
    platform::PipeWireAudioOutputs audioOutputs_;
    platform::PipeWireInputChoice inputChoice_;
    platform::AudioHostRates deviceRates_;

    platform::SocketVirtualCameras cameras_;

    PanelBrightness panel_{backlight_};
    CameraLending camera_;
    SenderMedia media_;
    RoutePlanner planner_;
    SocketConnector connector_{network_, background_};
    ReceiverUpdatePush receiverUpdates_{CarriedReceiver::ofThisApp(), connector_};
    SessionEnvironment sessions_;
};

} // namespace lumivar::sender
