#pragma once

#include "LumivarCore/services/install/Installation.h"
#include "Platform/keychain/Keychain.h"

#include <functional>
#include <optional>
#include <string>

namespace lumivar::sender {

/// Told none when a piece is gone, and the reason otherwise.
using RemovalDone = std::function<void(std::optional<std::string> reason)>;

/// The receiver app that this app carries as an archive, for a computer that does not have it yet.
struct ReceiverArchive {
    platform::Path zip;
    std::string build;

    /// Never in the unified app, which is its own receiver.
    static std::optional<ReceiverArchive> ofThisApp();
};

/// What saving the carried receiver and uninstalling the app act on, beside the app model. What a function is not given
/// for is not there to remove. Main queue.
struct Upkeep {
    Installation installation;
    /// Holds the pairing keys.
    platform::Keychain& keychain;
    std::optional<ReceiverArchive> receiver = std::nullopt;

    /// Asks where to save a file, proposing its name in the Downloads folder; none when the user does not say.
    std::function<std::optional<platform::Path>(const std::string& name, const std::string& message)>
        chooseDestination = {};
    /// Shows the file selected in a file manager's window.
    std::function<void(const platform::Path&)> showInFileViewer = {};

    /// The app carries a virtual camera, and removes it.
    std::function<bool()> carriesCamera = {};
    std::function<void(RemovalDone)> removeCamera = {};
    /// The carried microphone driver's name, while it is installed, and its removal, which asks for a password.
    std::function<std::optional<std::string>()> installedDriver = {};
    std::function<void(RemovalDone)> removeDriver = {};
    /// Whether an outside loopback driver is installed, which stays.
    std::function<bool()> outsideDriverPresent = {};
    /// Gives the default input device back to this computer, waiting at most two seconds.
    std::function<void()> giveBackInput = {};

    /// Ends the event loop.
    std::function<void()> quit = {};
};

} // namespace lumivar::sender
