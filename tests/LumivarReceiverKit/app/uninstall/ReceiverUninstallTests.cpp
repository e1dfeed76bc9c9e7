/*
 * Uninstalls an app bundle and its settings file from a temporary home, with fakes for the
 * keychain and the service manager and recorders in place of the alert, the trash and the
 * quitting. run() asks for consent and tells the session to stop; the rest waits for sessionEnded
 * or for the patience to run out, whichever comes first. The manual queue moves that time, so no
 * test really waits.
 */
#include "Base/ManualQueue.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarReceiverKit/app/ReceiverUninstall.h"
#include "Platform/launch/RuntimeFolderCopies.h"
#include "support/Bundles.h"
#include "support/FakeKeychain.h"
#include "support/FakeServiceManager.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

namespace lumivar::receiver {
namespace {

namespace fs = std::filesystem;
using platform::Path;
using testing::ElementsAre;

/// The display's app in a home of its own, with a session that ends only when the test says so.
struct Uninstalling : testing::Test {
    test::TemporaryFolder home;
    platform::Folders folders = platform::Folders::below(home.path());
    platform::Defaults defaults{platform::Defaults::fileOf(Product::receiverID(), folders)};
    std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    test::FakeServiceManager manager;
    test::FakeKeychain keychain;
    Path app = folders.applications() / "Display.app";

    bool session = true;
    // Emitting this does not change what exists answers, so a test that ends the session sets the
    // flag to false first.
    Signal<> sessionEnded;
    std::vector<std::string> stopped, alerts, trashed;
    int quits = 0;

    // Declared last because its callbacks and arguments use the members above, which must be built
    // before it and outlive it.
    ReceiverUninstall uninstall{
        {.exists = [this] { return session; },
         .stop = [this](const std::string& reason) { stopped.push_back(reason); },
         .ended = sessionEnded},
        queue,
        {.installation = {
             .bundle = test::makeBundle(app, Product::receiverID()),
             .identity = Product::identity(),
             .folders = folders,
             .defaults = defaults,
             .manager = manager,
             .copiesOf =
                 [this](auto& id) { return std::make_unique<platform::RuntimeFolderCopies>(folders.runtime, id); },
             .ask = [this](const Alert& alert) { return alerts.push_back(alert.message), true; },
             .trash =
                 [this](const Path& item) {
                     trashed.push_back(item.filename());
                     fs::remove_all(item);
                 },
             .whenThisEnds = [](const std::string&, auto&) {}},
         .keychain = keychain,
         .agent = {Product::receiverID(), std::nullopt, std::nullopt, folders.agents(), folders.autostart()},
         .log = folders.logs() / "Display.log",
         .quit = [this] { ++quits; }}};

    Uninstalling() { L10n::setLanguage(Language::english); }
};

TEST_F(Uninstalling, ASessionThatNeverEndsHoldsTheUninstallFiveSecondsAtMost) {
    // Puts the settings on disk, since their absence at the end would prove nothing if they had
    // never been there.
    defaults.set("hud", true);
    uninstall.run();
    EXPECT_THAT(stopped, ElementsAre(Product::receiverName() + " was uninstalled"));
    // A millisecond before the limit the settings must still be there and the app still running;
    // the next one finishes the job.
    queue->advance(ReceiverUninstall::sessionPatience - 1ms);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(fs::exists(defaults.file()));

    queue->advance(1ms);
    EXPECT_EQ(quits, 1);
    EXPECT_THAT(trashed, ElementsAre("Display.app"));
    EXPECT_FALSE(fs::exists(defaults.file()));
    // The end that comes late changes nothing, and neither does the menu chosen again.
    sessionEnded.emit();
    uninstall.run();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(Uninstalling, TheEndOfTheSessionFinishesItAtOnce) {
    uninstall.run();
    session = false;
    sessionEnded.emit();
    EXPECT_EQ(quits, 1);
    // Time moves past the limit as well, since a timeout still armed would quit a second time.
    queue->advance(ReceiverUninstall::sessionPatience);
    EXPECT_EQ(quits, 1);
}

} // namespace
} // namespace lumivar::receiver
