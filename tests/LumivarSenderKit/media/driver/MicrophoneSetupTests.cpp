/*
 * Drives MicrophoneSetup over a temporary folder that plays both the app, with or without a driver
 * inside, and the system's driver folder. An action goes from the question to the user, through a
 * download where the driver comes from outside, to the administrator's job, the reload of the host
 * and the wait for the device. Everything outside the setup is replaced: the fixture's fields say
 * what the device lookup, the user and the shell will answer, and record what was asked of them.
 * Work moves only in drain() and time only in advance(), so a test can stop between two steps and
 * look.
 */
#include "LumivarSenderKit/media/driver/MicrophoneSetup.h"

#include "Base/ManualQueue.h"
#include "LumivarCore/services/Product.h"
#include "support/Bundles.h"
#include "support/FakeAdministratorShell.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <deque>
#include <filesystem>

namespace lumivar::sender {
namespace {

namespace fs = std::filesystem;
using Kind = MicrophoneSetup::Step::Kind;
using State = MicrophoneSetup::State;
using Outcome = platform::AdministratorShell::Outcome;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

// The services given to a setup call back into this fixture, so a setup must not outlive it; the
// tests hold theirs as locals.
struct MicrophoneSetupTest : testing::Test {
    Path app() const { return folder / "Tavrin.app"; }
    Path drivers() const { return folder / "drivers"; }
    std::string bundleName() const { return Product::name() + "Microphone.driver"; }

    // Puts a driver inside the app. Without this call the setup has no driver of its own and turns
    // to the outside one.
    void carry(const std::string& version) {
        test::makeBundle(app() / "Contents/Library/Audio" / bundleName(), "corvane.tavrin.microphone",
                         {{"CFBundleVersion", version}, {"CFBundleName", "Tavrin Microphone"}});
    }

    // Puts a driver in the system's folder, as a finished job would have; the fake shell copies
    // nothing. No name means the bundle name of the carried driver, and a second call replaces the
    // version of the first.
    void installed(const std::string& version, const std::string& name = "") {
        test::makeBundle(drivers() / (name.empty() ? bundleName() : name), "corvane.tavrin.microphone",
                         {{"CFBundleVersion", version}});
    }

    std::unique_ptr<MicrophoneSetup> make(std::optional<LoopbackDriverSource> source = std::nullopt) {
        return std::make_unique<MicrophoneSetup>(
            MicrophoneSetup::Places{.app = app(), .drivers = drivers(), .downloads = folder / "downloads"},
            MicrophoneSetup::Services{
                .shell = shell,
                .findDevice = [this] { return device; },
                .reloadHost = [this] { ++reloads; },
                .download = [this](const auto&, auto done) { downloads.push_back(std::move(done)); },
                .ask =
                    [this](const Alert& alert) {
                        // Noted before the answer is given, so declined questions are counted too.
                        asked.push_back(alert);
                        return agrees;
                    },
                .openPage = [this](const std::string& page) { pages.push_back(page); },
                .authority = std::nullopt,
                .outsideSource = std::move(source),
                .main = main,
                .worker = worker});
    }

    // One step may post from the worker to main and the next one back again, so a single pass over
    // both would stop halfway. The number of rounds is fixed, which ends the call even if work
    // keeps posting itself.
    void drain() {
        for (int round = 0; round < 10; ++round) {
            worker->drain();
            main->drain();
        }
    }

    // Goes in slices of 100 ms and drains after each, so that work started by a timer is finished
    // before the clock moves on; 2 s are 20 slices. A duration between two slices is rounded up.
    void advance(Duration duration) {
        for (Duration passed{}; passed < duration; passed += 100ms) {
            main->advance(100ms);
            drain();
        }
    }

    test::TemporaryFolder folder;
    std::shared_ptr<ManualQueue> main = std::make_shared<ManualQueue>();
    std::shared_ptr<ManualQueue> worker = std::make_shared<ManualQueue>();
    test::FakeAdministratorShell shell;
    // Empty means that the system shows no such device.
    std::optional<std::string> device;
    int reloads = 0;
    bool agrees = true;
    std::vector<Alert> asked;
    std::vector<std::string> pages;
    // The callbacks of downloads under way. A download stays open until the test calls its entry
    // with a path or with an error's text.
    std::vector<std::function<void(LoopbackDriverDownload::Result)>> downloads;
};

TEST(MicrophoneSetupVersionTest, VersionsCompareByTheirNumbers) {
    // Parts compare as numbers, so "9" is older than "10" and "1.9" older than "1.10", where plain
    // text would say the opposite. Leading zeros do not count, a missing part is older than one
    // that is there ("1" before "1.1"), letters decide when the numbers are equal ("2b" before
    // "2c"), and an empty version is older than "1".
    const struct {
        std::string installed, carried;
        bool older;
    } cases[] = {
        {"9", "10", true},    {"10", "10", false}, {"11", "10", false}, {"1.9", "1.10", true}, {"1.10", "1.9", false},
        {"010", "10", false}, {"1", "1.1", true},  {"2b", "2c", true},  {"", "1", true},       {"1", "", false},
    };
    for (const auto& [installed, carried, older] : cases)
        EXPECT_EQ(MicrophoneSetup::isOlder(installed, carried), older) << installed << " against " << carried;
}

TEST_F(MicrophoneSetupTest, AReadingSaysWhereTheDriverStands) {
    carry("10");
    EXPECT_EQ(make()->read(), (MicrophoneSetup::Reading{.state = State::missing}));
    installed("9");
    // The file is there without its device, and 9 is older than the carried 10, so both things are
    // reported at once.
    EXPECT_EQ(make()->read(), (MicrophoneSetup::Reading{.state = State::notLoaded, .update = true}));
    device = "Tavrin Microphone";
    installed("10");
    EXPECT_EQ(make()->read(), (MicrophoneSetup::Reading{.state = State::ready, .device = device}));
    // An installed driver newer than the carried one is left alone: 11 against 10 offers no
    // update.
    installed("11");
    EXPECT_FALSE(make()->read().update);

    // Without a carried driver the outside one's names count, and there is never an update.
    fs::remove_all(app());
    // The device's full name is kept in device(), while name() leaves out the part in brackets.
    device = "BlackHole 2ch (Loopback)";
    const auto outside = make();
    EXPECT_EQ(outside->name(), "BlackHole 2ch");
    // Only the place where the outside driver would be; the folder still holds just the bundle of
    // the carried one.
    EXPECT_EQ(outside->installedPath(), drivers() / "BlackHole2ch.driver");
    EXPECT_EQ(*outside->device(), "BlackHole 2ch (Loopback)");
    EXPECT_FALSE(outside->read().update);
}

TEST_F(MicrophoneSetupTest, AReadyDriverAsksNothing) {
    carry("3");
    installed("3");
    device = "Tavrin Microphone";
    const auto setup = make();
    setup->run();
    drain();
    EXPECT_THAT(asked, IsEmpty());
    EXPECT_THAT(shell.lines, IsEmpty());
}

TEST_F(MicrophoneSetupTest, InstallingWaitsForTheDeviceAfterTheHostReloads) {
    carry("3");
    // This one drain() runs through the question, the job and the reload, and stops where only
    // time or a device can help.
    const auto setup = make();
    setup->run();
    drain();
    ASSERT_THAT(asked, SizeIs(1));
    EXPECT_EQ(asked[0].message, "Install Tavrin Microphone?");
    ASSERT_THAT(shell.lines, SizeIs(1));
    EXPECT_THAT(shell.lines[0], HasSubstr("corvane.tavrin.microphone"));
    EXPECT_EQ(reloads, 1);
    // The job has succeeded, but the step stays until the device shows up.
    EXPECT_EQ(setup->step()->kind, Kind::installing);

    // Running again meanwhile starts nothing.
    setup->run();
    drain();
    EXPECT_THAT(asked, SizeIs(1));

    installed("3");
    device = "Tavrin Microphone";
    // The device is looked for as time passes, so draining alone would not find it.
    advance(2s);
    EXPECT_EQ(*setup->state(), State::ready);
    EXPECT_EQ(*setup->device(), "Tavrin Microphone");
    EXPECT_EQ(setup->step()->kind, Kind::idle);
}

TEST_F(MicrophoneSetupTest, ADeviceThatNeverComesIsNoFailure) {
    carry("3");
    installed("2");
    const auto setup = make();
    // Already set before any queue has run, so the row can be right from the start.
    EXPECT_TRUE(*setup->update());
    setup->run();
    drain();
    EXPECT_EQ(asked.at(0).buttons.at(0), "Update");
    installed("3");
    // One second short of the limit it still waits; the next two seconds go past it by one.
    advance(MicrophoneSetup::devicePatience - 1s);
    EXPECT_EQ(setup->step()->kind, Kind::installing);
    advance(2s);
    // Giving up on the device ends as idle and not as failed, because the file was installed; the
    // state tells that it is not loaded yet.
    EXPECT_EQ(setup->step()->kind, Kind::idle);
    EXPECT_EQ(*setup->state(), State::notLoaded);
}

TEST_F(MicrophoneSetupTest, DecliningOrCancellingChangesNothing) {
    carry("3");
    const auto setup = make();
    agrees = false;
    setup->run();
    drain();
    EXPECT_THAT(shell.lines, IsEmpty());
    EXPECT_EQ(setup->step()->kind, Kind::idle);

    agrees = true;
    // The status is not zero here either. It is the cancelled flag that makes this end as idle,
    // where the failed job in the next test shows its errors.
    shell.outcome = {.status = 126, .errors = "Request dismissed", .cancelled = true};
    setup->run();
    drain();
    // The one line comes from the second run, since the declined one did not reach the shell.
    EXPECT_THAT(shell.lines, SizeIs(1));
    EXPECT_EQ(setup->step()->kind, Kind::idle);
    EXPECT_EQ(reloads, 0);
}

TEST_F(MicrophoneSetupTest, AFailedJobShowsItsErrorsUntilTheDriverWorks) {
    carry("3");
    const auto setup = make();
    shell.outcome = {.status = 1, .errors = "the copy does not pass its signature check"};
    setup->run();
    drain();
    EXPECT_EQ(*setup->step(),
              (MicrophoneSetup::Step{.kind = Kind::failed,
                                     .failure = "Could not install Tavrin Microphone: the copy does not pass its "
                                                "signature check"}));
    EXPECT_EQ(reloads, 0);

    // Hands over a reading directly, without disk or queues. A failure outlasts a reading that is
    // not ready and is cleared by one that is.
    setup->publish({.state = State::notLoaded});
    EXPECT_EQ(setup->step()->kind, Kind::failed);
    setup->publish({.state = State::ready, .device = "Tavrin Microphone"});
    EXPECT_EQ(setup->step()->kind, Kind::idle);
}

TEST_F(MicrophoneSetupTest, WithoutACarriedDriverALoadedFileNeedsOnlyTheHostAgain) {
    installed("1", "BlackHole2ch.driver");
    const auto setup = make();
    EXPECT_EQ(*setup->state(), State::notLoaded);
    setup->run();
    drain();
    EXPECT_EQ(asked.at(0).message, "Restart this Mac's sound system?");
    // The file is in place already, so no administrator is needed, only the reload.
    EXPECT_THAT(shell.lines, IsEmpty());
    EXPECT_EQ(reloads, 1);
}

TEST_F(MicrophoneSetupTest, TheOutsideDriverIsDownloadedThenInstalled) {
    const LoopbackDriverSource source{"http://127.0.0.1/b.pkg", "https://maker.example/driver", 4,
                                      std::string(64, 'a')};
    const auto setup = make(source);
    setup->run();
    drain();
    EXPECT_EQ(asked.at(0).message, "Install BlackHole 2ch?");
    ASSERT_THAT(downloads, SizeIs(1));
    EXPECT_EQ(setup->step()->kind, Kind::downloading);

    // The callback takes a variant: a text is a failure, a path is a finished download.
    downloads[0](std::string("the server answered 404"));
    drain();
    EXPECT_EQ(setup->step()->failure, "The download did not work (the server answered 404). Install BlackHole 2ch "
                                      "from its page, which opened, then come back here.");
    // The failed download opens the page by itself, without a second question.
    EXPECT_THAT(pages, testing::ElementsAre(source.page));

    // A failed step does not block the action; running again starts a new download.
    setup->run();
    drain();
    ASSERT_THAT(downloads, SizeIs(2));
    // No such file exists, which is enough here because the fake shell only records its line.
    downloads[1](folder / "downloads/BlackHole2ch-0.6.1.pkg");
    drain();
    ASSERT_THAT(shell.lines, SizeIs(1));
    // The digest goes along into the administrator's job, and not only into the download.
    EXPECT_THAT(shell.lines[0], HasSubstr(source.digest));
    EXPECT_THAT(shell.lines[0], HasSubstr("BlackHole2ch.driver"));
    EXPECT_EQ(reloads, 1);
}

TEST_F(MicrophoneSetupTest, RemovalAsksOnlyWhenTheCarriedDriverIsInstalled) {
    // The outer optional tells whether an answer has come, the inner one whether it holds
    // something for the user to do. The returned callback keeps a reference to its target, which
    // must live until the answer.
    const auto answer = [](std::optional<std::optional<std::string>>& into) {
        return [&into](std::optional<std::string> text) { into = std::move(text); };
    };
    /// Answered, with nothing for the user to do.
    const std::optional<std::optional<std::string>> removed{std::in_place};
    std::optional<std::optional<std::string>> done;
    // With nothing to remove the answer comes within the call, before any queue is drained, so
    // even this temporary setup lives long enough.
    make()->uninstall(answer(done));
    EXPECT_EQ(done, removed);

    carry("3");
    const auto setup = make();
    done.reset();
    setup->uninstall(answer(done));
    EXPECT_EQ(done, removed);
    EXPECT_THAT(shell.lines, IsEmpty());

    installed("3");
    done.reset();
    shell.outcome = {.status = 126, .errors = "Request dismissed", .cancelled = true};
    setup->uninstall(answer(done));
    // Now there is a job to run, so the answer has to wait for the queues.
    EXPECT_FALSE(done);
    drain();
    ASSERT_TRUE(done && *done);
    // A cancelled removal is not silent: the user is told how to do it by hand.
    EXPECT_EQ(**done, "Tavrin Microphone: remove " + bundleName() + " from " + drivers().string() +
                          " as an administrator (sudo rm -r)");

    shell.outcome = {.status = 0};
    setup->uninstall(answer(done));
    drain();
    // The text of the cancelled attempt was still in here, so this also shows that a new answer
    // came.
    EXPECT_EQ(done, removed);
    // Counts both attempts; the cancelled one reloaded nothing.
    EXPECT_EQ(reloads, 1);
}

} // namespace
} // namespace lumivar::sender
