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
#include "Platform/desktop/DesktopCarrier.h"
#include "Platform/desktop/DesktopSession.h"
#include "Platform/discovery/AvahiServiceBrowser.h"
#include "Platform/keychain/SecretServiceKeychain.h"
#include "Platform/network/KernelNetwork.h"
#include "Platform/power/LogindPower.h"

namespace lumivar::sender {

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
    platform::DesktopCarrier::Sender desktop_;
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
