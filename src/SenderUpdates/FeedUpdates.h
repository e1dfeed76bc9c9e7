#pragma once

#include "Base/Lifetime.h"
#include "Base/Queue.h"
#include "LumivarSenderKit/app/updates/Updates.h"
#include "Platform/defaults/Defaults.h"
#include "Platform/signing/CodeSignature.h"
#include "SenderUpdates/UpdateFeed.h"

#include <QUrl>

#include <memory>

class QNetworkAccessManager;

namespace lumivar {
class Workspace;
}

namespace lumivar::sender {

/// The app's own update engine. It asks the update feed whether a newer build is out, once a day and when the user
/// asks; fetches the archive, checks it against the feed's signature, unpacks and checks the build inside it as a
/// display checks a pushed one, puts it in place of the app in one step, and quits so that it opens again as the new
/// build. Each step is reported to `Updates`, whose state the update cards show; nothing changes the app before the
/// last check has passed, and a failure at any step leaves it as it was. Main queue; unpacking and checking run on a
/// serial queue of their own.
class FeedUpdates final : public UpdateEngine {
public:
    /// Where the feed is and whose key signs it, from the running build's own property list: constants of the build,
    /// never taken from the feed, a setting or the environment.
    struct Setup {
        QUrl feed;
        /// The feed's Ed25519 public key, as PEM.
        std::string key;

        static constexpr auto feedKey = "ZURUpdateFeed";
        static constexpr auto keyKey = "ZURUpdateKey";

        /// Nothing unless both keys hold texts.
        static std::optional<Setup> read(const platform::PropertyList& info);
    };

    /// What the engine acts on beyond the network.
    struct Surroundings {
        /// The running app's bundle, as it was found at start: after the exchange the kernel's name for our executable
        /// is the old build's.
        platform::Path app;
        /// The name of the one item of an archive, which may differ from that of the app's folder.
        std::string expectedName;
        std::string bundleID;
        std::string running;
        std::optional<platform::CodeSignature::Authority> authority;
        platform::Defaults& defaults;
        /// Exchanges the checked build with the app; throws `std::system_error` and leaves both as they were.
        std::function<void(const platform::Path& candidate, const platform::Path& app)> exchange;
        /// Arranges that the app opens once this process has ended. Throws `std::system_error`.
        std::function<void(const platform::Path& app)> reopen;
        /// Asks the app to quit as it always does, ending a session first.
        std::function<void()> quit;
    };

    FeedUpdates(Setup setup, Surroundings surroundings, Updates& updates, QueueRef main);
    ~FeedUpdates() override;

    /// Starts the engine of the running app when its build names a feed and a key, and makes it the engine of
    /// `Updates::shared()`; otherwise updates are not offered. Main thread, once, before the app runs.
    static void install();

    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool on) override;
    bool canCheckForUpdates() const override { return !session_; }
    void checkForUpdates(bool install) override;

    /// The first automatic check waits for the app to settle.
    static constexpr Duration firstCheck = 10s;
    static constexpr Duration checkInterval = 24h;
    /// Whether automatic checks are on, in the app's defaults; on until the user turns them off.
    static constexpr auto automaticKey = "ZURAutomaticUpdateChecks";

private:
    class Fetch;
    struct Session;

    void begin();
    /// Into the session: the answer goes to `arrived`, and a failure's reason becomes the text that `failure` makes.
    void fetch(const QUrl& url, std::uint64_t limit, std::function<void(std::uint64_t)> progress,
               void (FeedUpdates::*arrived)(const std::string&), std::string (*failure)(const std::string& reason));
    void feedArrived(const std::string& text);
    void download(const UpdateFeed& feed);
    void downloaded(const std::string& archive);
    void unpacked(std::shared_ptr<Workspace> workspace, const platform::Path& candidate, const std::string& failure);
    void relaunch();
    void fail(const std::string& text);
    void dismiss();

    const Setup setup_;
    const Surroundings surroundings_;
    Updates& updates_;
    const QueueRef main_;
    const QueueRef work_;
    const std::unique_ptr<QNetworkAccessManager> network_;

    /// The current check should download and install what it finds.
    bool installs_ = false;
    /// The current check was asked for by the user.
    bool asked_ = false;
    /// Bytes of the download, expected and received; 0 expected while not known.
    std::uint64_t expected_ = 0;
    std::uint64_t received_ = 0;
    /// The check under way, from the feed's request to the relaunch or dismissal.
    std::unique_ptr<Session> session_;
    Timer firstCheck_;
    Timer dailyCheck_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
