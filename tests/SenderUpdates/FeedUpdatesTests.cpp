/*
 * Runs a self-update end to end against a loopback server: a build is signed, zipped and offered
 * there, and the engine fetches it, checks it and exchanges it for build 5 in a temporary folder.
 * A test calls offer to fill the server, start to create the engine, update or check to set it
 * going, and settled to turn the loops until it ends; settled reads the engine, so start must come
 * first. Outcomes are read from the updates object, the bundle on disk, the server's requests and
 * the recorded reopen and quit calls. One last test reads the feed's setup from a property list
 * alone.
 */
#include "SenderUpdates/FeedUpdates.h"

#include "Base/ManualQueue.h"
#include "FeedKey.h"
#include "FeedServer.h"
#include "LumivarCore/services/install/AppMove.h"
#include "Platform/archive/Zip.h"
#include "support/Bundles.h"
#include "support/Eventually.h"
#include "support/Signing.h"
#include "support/UpdateFixtures.h"

#include <QCoreApplication>
#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

namespace fs = std::filesystem;
using platform::Path;
using Step = Updates::Activity::Step;
using testing::HasSubstr;

constexpr auto bundleID = "corvane.tavrin";

/// Never destroyed, as the app's own is not: Qt 6.8's network module, once used, tears down at exit what it keeps for
/// the application, and then meets it again when an application made before that goes, and crashes.
QCoreApplication& application() {
    // Static because QCoreApplication keeps a reference to argc and the argv pointer, which must
    // stay valid for as long as the application lives.
    static int argc = 1;
    static char name[] = "feed_updates_tests";
    static char* argv[] = {name, nullptr};
    // Made on the first call and shared by the later tests, since a process may hold one
    // QCoreApplication at a time.
    static auto* const application = new QCoreApplication(argc, argv);
    return *application;
}

/// The app, build 5, in an Applications folder; a feed on the loopback interface; and the engine between them.
struct SelfUpdate : testing::Test {
    /// Before the server, whose socket needs the loop.
    QCoreApplication& qt = application();
    // Declared ahead of defaults and app, which take their paths from it: members are initialised
    // in the order of declaration.
    test::TemporaryFolder home;
    test::SigningTeam team;
    test::FeedKey key;
    test::FeedServer server;
    // Its tasks and timers move when a test drains or advances it, so hours between checks cost no
    // real time. It must precede updates, which is built from it.
    std::shared_ptr<ManualQueue> main = std::make_shared<ManualQueue>();
    Updates updates{*main};
    platform::Defaults defaults{home / "defaults.json"};
    Path app = home / "Applications/Tavrin.app";

    // The engine reaches this through a lambda that reads the member at each call, so a test may
    // replace it before or after start.
    std::function<void(const Path&, const Path&)> exchange = AppLocation::replace;
    std::vector<Path> reopened;
    int quits = 0;
    std::vector<Updates::Activity> steps;
    std::vector<Subscription> subscriptions;
    // Declared last, so it is destroyed first, while the queue, the defaults and the members that
    // its callbacks touch still exist.
    std::unique_ptr<FeedUpdates> engine;

    // The bundle is complete before it is signed, since a later change to its contents would break
    // the signature. The subscription precedes any engine, so steps holds the first activity too.
    SelfUpdate() {
        test::makeBundle(app, bundleID, {{"ZURBuild", "5"}}, test::selfTest("5"));
        team.sign(app);
        subscriptions.push_back(updates.activity.onDidSet([this](const auto& activity) { steps.push_back(activity); }));
    }

    /// The zip of a build of the app, signed by the team unless another signs it.
    std::string build(const std::string& number, const test::SigningTeam* signer = nullptr) {
        // Two builds of one number share a folder, whoever signs them. The zip is returned as
        // bytes, so one packed earlier keeps its contents.
        const Path folder = home / ("build " + number);
        test::makeBundle(folder / "Tavrin.app", bundleID, {{"ZURBuild", number}}, test::selfTest(number));
        (signer ? *signer : team).sign(folder / "Tavrin.app");
        return *platform::Zip::pack(folder / "Tavrin.app", "Tavrin.app");
    }

    // Replaces all that was offered before. The archive is served as /Tavrin-6.zip whatever its
    // build number, so a feed that names another file leads to a 404.
    void offer(const std::string& feed, const std::string& archive) {
        server.files = {{"/feed.json", feed}, {"/Tavrin-6.zip", archive}};
    }

    // Here feed is an address, not the feed's text as in offer; empty means the local server's. A
    // second call replaces the engine with a new one, which has the same defaults and updates.
    void start(const std::string& feed = "") {
        const QUrl address(QString::fromStdString(feed.empty() ? server.address("/feed.json") : feed));
        engine = std::make_unique<FeedUpdates>(
            FeedUpdates::Setup{address, key.publicKey()},
            FeedUpdates::Surroundings{.app = app,
                                      .expectedName = "Tavrin.app",
                                      .bundleID = bundleID,
                                      .running = "5",
                                      .authority = team.authority(),
                                      .defaults = defaults,
                                      .exchange = [this](const Path& a, const Path& b) { exchange(a, b); },
                                      .reopen = [this](const Path& path) { reopened.push_back(path); },
                                      .quit = [this] { ++quits; }},
            updates, main);
        updates.setEngine(engine.get(), "127.0.0.1");
    }

    /// Runs both loops until the check has ended one way or the other.
    [[nodiscard]] bool settled() {
        // Three endings count: the engine can check again after a refusal or finding nothing
        // newer, quitting was asked for after an install, or an update waits for its relaunch.
        // Each pass gives Qt up to 5 ms for the sockets, then runs what was queued on main;
        // without both, a check would stall halfway.
        return test::eventually([&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            main->drain();
            return engine->canCheckForUpdates() || quits > 0 || *updates.waiting;
        });
    }

    std::string buildAt(const Path& bundle) const {
        return platform::Bundle(bundle).info().text("ZURBuild").value_or("none");
    }

    /// The app is build 5 still, alone in its folder, and nobody was asked to reopen or quit it.
    void expectUntouched() {
        EXPECT_EQ(buildAt(app), "5");
        // A work folder or a second bundle left beside the app would show up in this listing.
        EXPECT_EQ(test::namesIn(app.parent_path()), std::vector<std::string>{"Tavrin.app"});
        EXPECT_EQ(platform::CodeSignature::check(app, {bundleID, team.authority()}),
                  platform::CodeSignature::Verdict::valid);
        EXPECT_TRUE(reopened.empty());
        EXPECT_EQ(quits, 0);
        EXPECT_FALSE(updates.relaunching());
    }
};

TEST_F(SelfUpdate, ANewerSignedBuildIsDownloadedPutInPlaceAndOpened) {
    const std::string archive = build("6");
    offer(key.feed("6", archive), archive);
    start();
    updates.update();
    ASSERT_TRUE(settled());

    EXPECT_EQ(buildAt(app), "6");
    EXPECT_EQ(platform::CodeSignature::check(app, {bundleID, team.authority()}),
              platform::CodeSignature::Verdict::valid);
    // The replaced build went with the work folder.
    EXPECT_EQ(test::namesIn(app.parent_path()), std::vector<std::string>{"Tavrin.app"});
    EXPECT_EQ(reopened, std::vector{app});
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(updates.relaunching());
    EXPECT_EQ(*updates.available, "6");
    EXPECT_EQ(*updates.failure, std::nullopt);
    EXPECT_EQ(server.requests, (std::vector<std::string>{"/feed.json", "/Tavrin-6.zip"}));

    // Four is the least a full run can give: checking, downloading with no fraction yet,
    // downloading at 1.0, installing.
    ASSERT_GE(steps.size(), 4u);
    // Checking may be reported more than once, so the first other step is looked up instead of
    // taken by index.
    const auto found = std::ranges::find_if(steps, [](const auto& step) { return step.step != Step::checking; });
    EXPECT_EQ(steps.front().step, Step::checking);
    ASSERT_NE(found, steps.end());
    EXPECT_EQ(*found, (Updates::Activity{Step::downloading, std::nullopt}));
    EXPECT_EQ(steps.back().step, Step::installing);
    std::vector<double> fractions;
    for (const auto& step : steps)
        if (step.step == Step::downloading && step.fraction) fractions.push_back(*step.fraction);
    // How many fractions arrive depends on how the download is cut up, so just their order and the
    // final 1.0 are fixed.
    EXPECT_TRUE(std::ranges::is_sorted(fractions));
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0);
}

TEST_F(SelfUpdate, WhatTheFeedOrTheArchiveGetsWrongIsRefusedAndTheAppStays) {
    const test::FeedKey stranger;
    const test::SigningTeam impostor;
    const std::string good = build("6");
    std::string tampered = good;
    // One flipped bit leaves the size as it was, so the digest has to catch it.
    tampered[tampered.size() / 2] ^= 1;
    const std::string older = build("4");
    const std::string foreign = build("6", &impostor);

    // Each case is sound but for one thing, and its text tells which check refused it. With the
    // feed for "7", for instance, the signature, digest and team all hold, and the bundle's own
    // number, 6, gives it away. All cases share one engine, so each also shows that the refusal
    // before it left the engine usable.
    const struct {
        const char* what;
        std::string feed;
        std::string archive;
        const char* failure;
    } cases[] = {
        {"a tampered archive", key.feed("6", good), tampered, "not the one that the feed signed"},
        {"a feed signed by another key", stranger.feed("6", good), good, "signature is not valid"},
        {"a build of another team", key.feed("6", foreign), foreign, "signature check failed (5)"},
        {"a build whose feed claims another number", key.feed("7", good), good, "its build is not the one offered"},
        {"a feed that is not one", "<html>", good, "could not be read"},
        {"an archive that is missing", key.feed("6", good, "Tavrin-7.zip"), good, "could not be downloaded"},
        {"a stated size above the limit", key.feed("6", good, "Tavrin-6.zip", UpdateFeed::largestArchive + 1), good,
         "more than an update may have"},
    };
    start();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        offer(each.feed, each.archive);
        updates.update();
        ASSERT_TRUE(settled());
        EXPECT_THAT(updates.failure->value_or("none"), HasSubstr(each.failure));
        EXPECT_EQ(updates.activity->step, Step::idle);
        expectUntouched();
    }
}

TEST_F(SelfUpdate, AnOlderOrTheSameBuildIsNothingNewerAndIsNotFetched) {
    for (const std::string number : {"4", "5"}) {
        // The build is properly signed and on offer, so its number alone is what keeps it from
        // being fetched.
        const std::string archive = build(number);
        offer(key.feed(number, archive), archive);
        start();
        updates.check();
        ASSERT_TRUE(settled());
        EXPECT_TRUE(*updates.upToDate) << number;
        EXPECT_EQ(*updates.available, std::nullopt);
        EXPECT_EQ(server.requests.back(), "/feed.json");
    }
    expectUntouched();
}

TEST_F(SelfUpdate, AnUnreachableFeedFailsTheCheckThatTheUserAskedFor) {
    // Nothing is expected to listen on port 1, so the connection itself fails, unlike the 404 of a
    // missing file.
    start("http://127.0.0.1:1/feed.json");
    updates.check();
    ASSERT_TRUE(settled());
    EXPECT_THAT(updates.failure->value_or("none"), HasSubstr("The update feed could not be reached"));
    expectUntouched();
}

TEST_F(SelfUpdate, AnExchangeThatFailsLeavesTheOldApp) {
    const std::string archive = build("6");
    offer(key.feed("6", archive), archive);
    // It fails once both bundles are on disk beside each other, as a rename across volumes would.
    exchange = [](const Path&, const Path&) { throw std::system_error(EXDEV, std::generic_category(), "rename"); };
    // By the time of the exchange the new build has been fetched and unpacked, so expectUntouched
    // also checks that those leftovers are gone.
    start();
    updates.update();
    ASSERT_TRUE(settled());
    EXPECT_THAT(updates.failure->value_or("none"), HasSubstr("could not take the app's place"));
    expectUntouched();
}

TEST_F(SelfUpdate, AnAutomaticCheckOnlyTellsOfANewerBuild) {
    const std::string archive = build("6");
    offer(key.feed("6", archive), archive);
    start();
    EXPECT_TRUE(*updates.automaticChecks);
    main->advance(FeedUpdates::firstCheck);
    ASSERT_TRUE(test::eventually([&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        main->drain();
        return updates.available->has_value();
    }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(*updates.available, "6");
    // The exact list matters: an unasked check reports neither checking nor downloading, and the
    // archive is not requested.
    EXPECT_EQ(steps, (std::vector<Updates::Activity>{{Step::settling}, {Step::idle}}));
    EXPECT_EQ(server.requests, std::vector<std::string>{"/feed.json"});

    // A failure of a check that nobody asked for is only logged; one that is turned off does not happen.
    server.files.clear();
    // The feed now gets a 404. The request count rises to 2, which proves that the check ran
    // although no failure is shown.
    main->advance(FeedUpdates::checkInterval);
    ASSERT_TRUE(settled());
    EXPECT_EQ(*updates.failure, std::nullopt);
    EXPECT_EQ(server.requests.size(), 2u);
    updates.automaticChecks.set(false);
    EXPECT_EQ(defaults.flag(FeedUpdates::automaticKey), false);
    // A further interval passes with checks turned off, and the count stays at 2.
    main->advance(FeedUpdates::checkInterval);
    ASSERT_TRUE(settled());
    EXPECT_EQ(server.requests.size(), 2u);
    expectUntouched();
}

TEST_F(SelfUpdate, ARelaunchThatMustWaitInstallsWhenItMay) {
    const std::string archive = build("6");
    offer(key.feed("6", archive), archive);
    // Captured by reference below, so the test can change the answer while the update waits.
    bool sleeps = true;
    updates.quittingSleeps = [&] { return sleeps; };
    start();
    updates.update();
    ASSERT_TRUE(settled());
    EXPECT_EQ(*updates.waiting, "6");
    // Until the relaunch is allowed, the bundle on disk stays the old one.
    EXPECT_EQ(buildAt(app), "5");
    EXPECT_EQ(quits, 0);

    sleeps = false;
    updates.mayInstall();
    // Draining main is enough, with no Qt events: the archive was fetched before the wait began.
    main->drain();
    EXPECT_EQ(buildAt(app), "6");
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(test::namesIn(app.parent_path()), std::vector<std::string>{"Tavrin.app"});
}

TEST(FeedSetup, BothKeysMustBeTexts) {
    const auto read = [](const std::string& entries) {
        return FeedUpdates::Setup::read(*platform::PropertyList::parse("<plist><dict>" + entries + "</dict></plist>"));
    };
    const std::string feed = "<key>ZURUpdateFeed</key><string>https://example.org/feed.json</string>";
    const std::string key = "<key>ZURUpdateKey</key><string>PEM</string>";
    // "PEM" is no real key, yet the setup is accepted: reading it checks that both entries are
    // there as strings, not that the key works.
    EXPECT_TRUE(read(feed + key));
    EXPECT_FALSE(read(feed));
    EXPECT_FALSE(read(key));
    EXPECT_FALSE(read(feed + "<key>ZURUpdateKey</key><integer>1</integer>"));
    EXPECT_FALSE(read(key + "<key>ZURUpdateFeed</key><true/>"));
}

} // namespace
} // namespace lumivar::sender
