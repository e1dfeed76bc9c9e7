#include "SenderUpdates/FeedUpdates.h"

#include "Base/SerialQueue.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/install/AppMove.h"
#include "LumivarCore/services/install/AppRelaunch.h"
#include "LumivarCore/services/install/InstallRefusal.h"
#include "LumivarCore/services/install/Installation.h"
#include "LumivarCore/services/install/PackageChecks.h"
#include "LumivarCore/services/install/Workspace.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/mainloop/MainQueue.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <fmt/core.h>

#include <csignal>
#include <unistd.h>

namespace lumivar::sender {
namespace {

using L10n::t;
using platform::Path;

/// Far more than a feed of a few fields.
constexpr std::uint64_t largestFeed = 64 << 10;
/// A transfer that stalls this long is given up.
constexpr std::chrono::milliseconds stallLimit = 30s;

/// What the log calls the engine.
constexpr std::string_view engineName = "the update engine";

/// Why this app cannot replace itself, if it cannot: only a real app folder is ever exchanged, and the exchange needs
/// the folder that holds it.
std::optional<std::string> cannotReplace(const platform::Bundle& bundle) {
    if (!isAppFolder(bundle.path(), bundle.identifier())) return bundle.path().string() + " is not an app";
    if (access(bundle.path().parent_path().c_str(), W_OK) != 0)
        return bundle.path().parent_path().string() + " is not writable for this user";
    return std::nullopt;
}

} // namespace

/// One request, its answer kept in memory up to a limit. Dropping it stops the request. Main queue.
class FeedUpdates::Fetch {
public:
    /// With the body, or with none and the failure.
    using Done = std::function<void(std::optional<std::string> body, const std::string& failure)>;
    /// With the length of each piece that arrives.
    using Progress = std::function<void(std::uint64_t piece)>;

    Fetch(QNetworkAccessManager& network, const QUrl& url, std::uint64_t limit, Progress progress, Done done)
        : limit_(limit), progress_(std::move(progress)), done_(std::move(done)) {
        QNetworkRequest request(url);
        request.setTransferTimeout(static_cast<int>(stallLimit.count()));
        reply_ = network.get(request);
        QObject::connect(reply_, &QNetworkReply::readyRead, reply_, [this] { read(); });
        QObject::connect(reply_, &QNetworkReply::finished, reply_, [this] { finished(); });
    }

    Fetch(const Fetch&) = delete;
    Fetch& operator=(const Fetch&) = delete;

    ~Fetch() {
        if (!reply_) return;
        // Aborting reports the end at once, which nobody wants to hear any more.
        reply_->disconnect();
        reply_->abort();
        reply_->deleteLater();
    }

private:
    void read() {
        const QByteArray piece = reply_->readAll();
        if (body_.size() + piece.size() > limit_)
            return end(std::nullopt, "more than " + std::to_string(limit_) + " bytes arrived");
        body_.append(piece.constData(), piece.size());
        if (progress_ && !piece.isEmpty()) progress_(piece.size());
    }

    void finished() {
        if (reply_->error() != QNetworkReply::NoError) return end(std::nullopt, reply_->errorString().toStdString());
        read();
        if (done_) end(std::move(body_), {});
    }

    /// The callback may drop this object, so it comes last.
    void end(std::optional<std::string> body, const std::string& failure) {
        reply_->disconnect();
        std::exchange(done_, nullptr)(std::move(body), failure);
    }

    const std::uint64_t limit_;
    const Progress progress_;
    Done done_;
    /// The manager deletes its replies when it goes.
    QPointer<QNetworkReply> reply_;
    std::string body_;
};

struct FeedUpdates::Session {
    std::unique_ptr<Fetch> fetch;
    std::optional<UpdateFeed> feed;
    std::shared_ptr<Workspace> workspace;
    Path candidate;
};

std::optional<FeedUpdates::Setup> FeedUpdates::Setup::read(const platform::PropertyList& info) {
    const auto feed = info.text(feedKey);
    const auto key = info.text(keyKey);
    if (!feed || !key) return std::nullopt;
    return Setup{QUrl(QString::fromStdString(*feed), QUrl::StrictMode), *key};
}

FeedUpdates::FeedUpdates(Setup setup, Surroundings surroundings, Updates& updates, QueueRef main)
    : setup_(std::move(setup)), surroundings_(std::move(surroundings)), updates_(updates), main_(std::move(main)),
      work_(std::make_shared<SerialQueue>("lumivar.self-update")), network_(std::make_unique<QNetworkAccessManager>()) {
    firstCheck_ = main_->after(firstCheck, lifetime_.guard([this] {
        const auto automatic = [this] {
            if (automaticallyChecksForUpdates() && !session_) begin();
        };
        automatic();
        dailyCheck_ = main_->every(checkInterval, lifetime_.guard(automatic));
    }));
}

FeedUpdates::~FeedUpdates() = default;

void FeedUpdates::install() {
    const platform::Bundle& bundle = platform::Bundle::main();
    const auto setup = Setup::read(bundle.info());
    if (!setup) return;
    const auto refuseStart = [](const std::string& reason) {
        Updates::log(fmt::format("updates: {} did not start: {}", engineName, reason));
    };
    if (!setup->feed.isValid() || (setup->feed.scheme() != "https" && setup->feed.scheme() != "http"))
        return refuseStart("the feed's address is not one of http or https");
    if (const auto reason = cannotReplace(bundle)) return refuseStart(*reason);
    Workspace::removeLeftovers(bundle.path());

    // Kept for the life of the process, which ends without destroying it.
    static std::unique_ptr<FeedUpdates> engine;
    engine = std::make_unique<FeedUpdates>(
        *setup,
        Surroundings{.app = bundle.path(),
                     .expectedName = Product::name() + ".app",
                     .bundleID = bundle.identifier().value_or(""),
                     .running = bundle.info().text("ZURBuild").value_or(""),
                     .authority = platform::CodeSignature::Authority::pinned(bundle),
                     .defaults = platform::Defaults::standard(),
                     .exchange = AppLocation::replace,
                     .reopen = [](const Path& app) { AppRelaunch::openWhenThisEnds(app); },
                     // What the desktop sends at a log-out, which the app delegate turns into its usual quit.
                     .quit = [] { kill(getpid(), SIGTERM); }},
        Updates::shared(), std::make_shared<platform::MainQueue>());
    Updates::shared().setEngine(engine.get(), setup->feed.host().toStdString());
}

bool FeedUpdates::automaticallyChecksForUpdates() const {
    return surroundings_.defaults.flag(automaticKey).value_or(true);
}

void FeedUpdates::setAutomaticallyChecksForUpdates(bool on) {
    surroundings_.defaults.set(automaticKey, on);
}

void FeedUpdates::checkForUpdates(bool install) {
    installs_ = install;
    asked_ = true;
    if (!session_) begin();
}

void FeedUpdates::begin() {
    session_ = std::make_unique<Session>();
    if (asked_) updates_.checking();
    fetch(setup_.feed, largestFeed, nullptr, &FeedUpdates::feedArrived, [](const std::string& failure) {
        return t("The update feed could not be reached: " + failure, "업데이트 피드에 연결할 수 없습니다: " + failure);
    });
}

void FeedUpdates::fetch(const QUrl& url, std::uint64_t limit, std::function<void(std::uint64_t)> progress,
                        void (FeedUpdates::*arrived)(const std::string&),
                        std::string (*failure)(const std::string& reason)) {
    session_->fetch = std::make_unique<Fetch>(
        *network_, url, limit, std::move(progress),
        [this, arrived, failure](const std::optional<std::string>& body, const std::string& reason) {
            if (!body) return fail(failure(reason));
            (this->*arrived)(*body);
        });
}

void FeedUpdates::feedArrived(const std::string& text) {
    session_->feed = UpdateFeed::parse(text);
    const auto& feed = session_->feed;
    if (!feed) return fail(t("The update feed could not be read", "업데이트 피드를 읽을 수 없습니다"));
    if (const auto refusal = feed->refusal(setup_.key)) return fail(*refusal);
    if (!feed->isNewerThan(surroundings_.running)) {
        if (asked_) updates_.noneNewer();
        return dismiss();
    }
    updates_.found(feed->build);
    if (!installs_) {
        updates_.settling();
        return dismiss();
    }
    updates_.downloading(std::nullopt);
    download(*feed);
}

void FeedUpdates::download(const UpdateFeed& feed) {
    expected_ = 0;
    received_ = 0;
    updates_.downloading(std::nullopt);
    // The signed size is the length to expect, and all that may arrive.
    expected_ = feed.size;
    QUrl archive;
    archive.setPath(QString::fromStdString(feed.archive));
    const auto progress = [this](std::uint64_t piece) {
        received_ += piece;
        updates_.downloading(expected_ > 0 ? std::optional(std::min(1.0, double(received_) / double(expected_)))
                                           : std::nullopt);
    };
    fetch(setup_.feed.resolved(archive), feed.size, progress, &FeedUpdates::downloaded, [](const std::string& failure) {
        return t("The update could not be downloaded: " + failure, "업데이트를 내려받을 수 없습니다: " + failure);
    });
}

void FeedUpdates::downloaded(const std::string& archive) {
    const UpdateFeed& feed = *session_->feed;
    if (const auto refusal = feed.archiveRefusal(bytesOf(archive))) return fail(*refusal);
    updates_.installing();
    const PackageChecks::Expected expected{surroundings_.expectedName, surroundings_.bundleID, feed.build,
                                           surroundings_.authority, "offered"};
    auto done =
        lifetime_.guard([this](std::shared_ptr<Workspace> workspace, const Path& candidate,
                               const std::string& failure) { unpacked(std::move(workspace), candidate, failure); });
    work_->post(
        [main = main_, workspace = std::make_shared<Workspace>(surroundings_.app), archive, expected, done]() mutable {
            Path candidate;
            std::string failure;
            try {
                candidate = PackageChecks::unpackChecked(bytesOf(archive), workspace->path(), expected);
            } catch (const InstallRefusal& refusal) {
                failure = refusal.what();
            } catch (const std::system_error& error) {
                failure = error.code().message();
            } catch (const std::exception& error) {
                failure = error.what();
            }
            // A failed build goes here, since removing a whole one takes a while. A checked one goes with the session,
            // which must then be the folder's only holder, so that the replaced build goes as soon as it is out of
            // place.
            if (!failure.empty()) workspace.reset();
            main->post([done, workspace = std::move(workspace), candidate, failure]() mutable {
                done(std::move(workspace), candidate, failure);
            });
        });
}

void FeedUpdates::unpacked(std::shared_ptr<Workspace> workspace, const Path& candidate, const std::string& failure) {
    if (!workspace)
        return fail(t("The update could not be installed: " + failure, "업데이트를 설치할 수 없습니다: " + failure));
    session_->workspace = std::move(workspace);
    session_->candidate = candidate;
    if (!installs_) return dismiss();
    // Quitting may have to wait, while it would put a computer with its lid closed to sleep.
    if (updates_.shouldWait(session_->feed->build, lifetime_.guard([this] { relaunch(); }))) return;
    relaunch();
}

void FeedUpdates::relaunch() {
    const std::string& build = session_->feed->build;
    try {
        surroundings_.exchange(session_->candidate, surroundings_.app);
    } catch (const std::system_error& error) {
        return fail(t("The update could not take the app's place: " + std::string(error.what()),
                      "업데이트로 앱을 교체하지 못했습니다: " + std::string(error.what())));
    }
    // What is left in the work folder is the build that was replaced.
    session_->workspace.reset();
    Updates::log(fmt::format("updates: build {} is in place of build {}", build, surroundings_.running));
    try {
        surroundings_.reopen(surroundings_.app);
    } catch (const std::system_error& error) {
        const std::string name = Product::name();
        return fail(t(name + " " + build + " is installed, but could not open: " + error.what() + ". Open it again.",
                      name + " " + build + "이(가) 설치되었지만 열지 못했습니다: " + error.what() + ". 다시 여세요."));
    }
    updates_.willRelaunch();
    updates_.installing();
    surroundings_.quit();
}

void FeedUpdates::fail(const std::string& text) {
    if (asked_)
        updates_.failed(text);
    else
        Updates::log("updates: the daily check failed: " + text);
    dismiss();
}

void FeedUpdates::dismiss() {
    installs_ = false;
    asked_ = false;
    // The callback that called this may belong to the session's fetch, so the session goes on a later turn.
    main_->post([session = std::shared_ptr<Session>(std::move(session_))] {});
    updates_.ended();
}

} // namespace lumivar::sender
