#pragma once

#include "LumivarCore/wire/ReceiverOptions.h"
#include "LumivarSenderKit/app/model/AppEnvironment.h"
#include "LumivarSenderKit/app/model/AppState.h"
#include "LumivarSenderKit/app/settings/SenderSettings.h"
#include "Platform/posix/Files.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lumivar::sender {

/// The computer role behind its interface: the state to show, and what the user can ask for. It looks for receivers
/// from the moment it is made. The work is done by its parts, which it puts together: one keeps the session, and the
/// others decide when to start, move or end it. Main queue; every operation returns at once.
class AppModel : public AppState {
public:
    AppModel(SenderSettings& settings, AppEnvironment environment);
    ~AppModel();

    SenderSettings& settings() const;
    const AppEnvironment& environment() const;
    const std::string& macName() const;

    /// A display session or a quality test exists; while one does, no other starts.
    bool isActive() const;
    /// The receiver in use, else the last one, else a word for any.
    std::string receiverName() const;
    std::optional<PixelSize> panelPoints() const;

    void connect(const DiscoveredReceiver& receiver);
    /// With `powerReceiver`, the receiver is asked to do what the settings say for the end of its use.
    void disconnect(bool powerReceiver);
    /// Disconnects, and calls `done` when no session is left: at once when there is none.
    void closeForQuit(bool powerReceiver, std::function<void()> done);
    /// Ends the display session and starts a new one, with the settings as they are now.
    void restart(const std::string& reason);

    void runQualityTest(const DiscoveredReceiver& receiver);
    void stopTest();

    void submitPairingCode(const std::string& code);
    /// Gives the session up, and does not try again by itself.
    void cancelPairing();
    void removePairing(const std::string& id);
    /// From now on, a code that is asked for is taken from this file, which is then deleted.
    void typePairingCodes(const platform::Path& file);

    /// Pins a kind of link, or none for the fastest, and moves the stream there.
    void setLink(std::optional<LinkKind> kind);
    void refreshLinks();
    void refreshScreenRecording();
    /// Reads the facts of the setup checklist again, unless a reading is under way; the rows change later.
    void refreshSetup();
    bool readingSetup() const;

    void changeReceiver(const ReceiverOptionsChange& change);
    void setDeband(Deband level);
    /// A receiver that stops following keeps the level that it has.
    void setBrightnessFollows(bool follows);
    void setMacBrightness(double level);
    void setMacVolume(double volume);

    /// The virtual microphone has become usable; a session that started without it starts again.
    void microphoneBecameReady(const std::string& deviceName);

    /// The app carries the receiver's app as an archive, which the user can save for a computer that lacks it.
    bool carriesReceiver() const;
    /// Asks where to, and saves it there.
    void saveReceiver();
    /// Asks, ends the session, removes what this app installed and then the app itself, and ends the app.
    void uninstall();
    /// Has the app opened again once this process has ended, and ends it; it runs on when that cannot be arranged.
    void reopen();

    /// The lid is closed and the receiver is the only display, so the computer would go to sleep if the app quit.
    bool quittingSleeps() const;
    /// `quittingSleeps` may have turned false.
    const Signal<>& mayQuit() const;

private:
    struct Parts;
    const std::unique_ptr<Parts> parts_;
};

} // namespace lumivar::sender
