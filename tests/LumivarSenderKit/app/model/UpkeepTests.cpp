/*
 * Tries out the app's upkeep, which is uninstalling itself and saving the receiver archive it
 * carries, without touching the real account. The fixture lays out a home in a temporary folder
 * and fills Upkeep with callbacks that write into the fixture's own members, then hands it to an
 * AppModel. A test calls the model, advances a manual queue and compares those records, so the
 * order within steps and alerts is the order in which the model made its calls. The member order
 * matters, since folders come from home, and defaults, agent, settings, app and archive from
 * members above them.
 */
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/wire/Bye.h"
#include "LumivarSenderKit/app/model/AppModel.h"
#include "LumivarSenderKit/app/model/ReceiverExport.h"
#include "LumivarSenderKit/app/model/SenderUninstall.h"
#include "Platform/launch/RuntimeFolderCopies.h"
#include "support/Bundles.h"
#include "support/FakeKeychain.h"
#include "support/FakeServiceManager.h"
#include "support/SenderComputer.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

namespace fs = std::filesystem;
using platform::Path;
using testing::ElementsAre;
using testing::HasSubstr;

TEST(SenderUninstall, TheConfirmationNamesWhatGoesBesideTheAppAndWhatStays) {
    L10n::setLanguage(Language::english);
    const std::string camera = "Its camera goes too: macOS asks for an administrator's password.";
    const std::string driver = "Tavrin Microphone goes too: macOS asks for the password again, and sound on this Mac "
                               "stops for a few seconds.";
    const std::string outside =
        "BlackHole 2ch stays: other apps may use it. To remove it, use the uninstaller from Existential Audio.";
    // The first note joins what goes with a space, the second tells what stays, and each is empty
    // when it has nothing to tell. In the third row the camera's sentence comes before the
    // driver's, whose "asks for the password again" relies on that order.
    const struct {
        bool camera;
        std::optional<std::string> driver;
        bool outside;
        UninstallNotes notes;
    } cases[] = {
        {false, std::nullopt, false, {}},
        {true, std::nullopt, false, {camera, std::nullopt}},
        {true, "Tavrin Microphone", false, {camera + " " + driver, std::nullopt}},
        {false, std::nullopt, true, {std::nullopt, outside}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(uninstallNotes(test.camera, test.driver, test.outside), test.notes);
}

/// The app model in a home of its own, streaming to Studio over the cable.
struct Upkeeping : testing::Test, test::SenderComputer {
    test::TemporaryFolder home;
    // Derived from the temporary home, so the agent, the defaults and the app bundle below all
    // land in a folder that belongs to this test.
    platform::Folders folders = platform::Folders::below(home.path());
    platform::Defaults defaults{platform::Defaults::fileOf(Product::senderID(), folders)};
    KeepAliveAgent agent{Product::senderID(), std::nullopt, std::nullopt, folders.agents(), folders.autostart()};
    SenderSettings settings{defaults, {agent, home / "App", false}};
    test::FakeServiceManager manager;
    test::FakeKeychain keychain;
    Path app = folders.applications() / "Tavrin.app";
    Path archive = app / "Contents/Resources/Receiver.zip";

    // The reply to whatever alert comes up. The ask callback records the message before it returns
    // this, so a declined question is in alerts too.
    bool answer = true;
    std::vector<std::string> alerts, steps;
    std::vector<Path> trashed, shown;
    std::optional<Path> destination;
    bool quit = false;
    std::optional<AppModel> model;

    // Initialising this member also makes the bundle at app, before the constructor's body writes
    // the archive into it. The callbacks hold this and work on the members directly, so a test can
    // change answer or destination after the model was built.
    Upkeep upkeep{
        .installation = {.bundle = test::makeBundle(app, Product::senderID()),
                         .identity = Product::identity(),
                         .folders = folders,
                         .defaults = defaults,
                         .manager = manager,
                         .copiesOf =
                             [this](auto& id) {
                                 return std::make_unique<platform::RuntimeFolderCopies>(folders.runtime, id);
                             },
                         .ask = [this](const Alert& alert) { return alerts.push_back(alert.message), answer; },
                         .trash =
                             [this](const Path& item) {
                                 // Recorded and then really deleted, so whatever runs later finds
                                 // the bundle gone as it would after a real removal.
                                 trashed.push_back(item);
                                 fs::remove_all(item);
                             },
                         .whenThisEnds = [this](const std::string&, auto&) { steps.push_back("clean-up"); }},
        .keychain = keychain,
        .receiver = ReceiverArchive{archive, "7"},
        .chooseDestination = [this](const std::string&, const std::string&) { return destination; },
        .showInFileViewer = [this](const Path& file) { shown.push_back(file); },
        .carriesCamera = [] { return true; },
        .removeCamera = [this](RemovalDone done) { steps.push_back("camera"), done("it waits for a restart"); },
        .installedDriver = [] { return "Tavrin Microphone"; },
        .removeDriver = [this](RemovalDone done) { steps.push_back("driver"), done(std::nullopt); },
        .giveBackInput = [this] { steps.push_back("input"); },
        .quit = [this] { quit = true; }};

    // The alerts are compared with English text, so the language is set before a model exists. The
    // archive holds plain words instead of a real zip, as the tests compare just its bytes.
    Upkeeping() {
        L10n::setLanguage(Language::english);
        platform::writeFileAtomically(archive, "the receiver");
    }

    // The waits belong to the sequence: the model runs for a second, the cable and the
    // announcement get two seconds to turn up as a receiver, and connecting gets one more. front()
    // needs that receiver to be listed. A failed ASSERT leaves this helper alone, which is why the
    // caller wraps it in ASSERT_NO_FATAL_FAILURE.
    void streamToStudio() {
        model.emplace(settings, AppEnvironment{.system = environment, .browser = browser, .upkeep = upkeep});
        queue->advance(1s);
        plugIn(LinkKind::thunderbolt);
        announce();
        queue->advance(2s);
        model->connect(model->receivers->front());
        queue->advance(1s);
        ASSERT_TRUE(model->snapshot->isStreaming);
    }
};

TEST_F(Upkeeping, UninstallingEndsTheStreamFirstThenRemovesEachPieceInTurnAndQuits) {
    ASSERT_NO_FATAL_FAILURE(streamToStudio());
    // The agent must be installed beforehand, or the final check that it is gone would hold
    // without any uninstalling.
    settings.setLaunchAtLogin(true);
    defaults.set("lastReceiver", "Studio");

    // Declining has to leave both the stream and the agent alone, and five seconds give a removal
    // that started anyway the time to show.
    answer = false;
    model->uninstall();
    queue->advance(5s);
    EXPECT_TRUE(model->snapshot->isStreaming) << "declined";
    EXPECT_TRUE(agent.installed());

    answer = true;
    model->uninstall();
    // A second request while the first is under way asks nothing: alerts ends up with two
    // questions, one declined and one accepted, though uninstall was called three times.
    model->uninstall();
    queue->advance(1s);
    // The goodbye goes out with no power wish, and one second later the removal has still not
    // begun.
    EXPECT_EQ(receiver.main->last<Bye>(MessageType::powerOff).power, std::nullopt);
    EXPECT_TRUE(steps.empty()) << "nothing goes while the session closes";
    queue->advance(5s);
    EXPECT_FALSE(model->isActive());
    // The input is given back both before the driver is removed and after it, and the clean-up is
    // arranged last.
    EXPECT_THAT(steps, ElementsAre("camera", "input", "driver", "input", "clean-up"));
    const std::string question = "Uninstall " + Product::name() + "?";
    // The closing alert says "apart from:" because the camera's removal reported that it waits for
    // a restart. The driver's reported nothing.
    EXPECT_THAT(alerts, ElementsAre(question, question, Product::name() + " is uninstalled, apart from:"));
    EXPECT_THAT(trashed, ElementsAre(app));
    // The list is compared in order: the sender's service first, then the receiver's where one
    // product holds both.
    std::vector<std::string> services{Product::senderPairingService()};
    if (Product::unified()) services.push_back(Product::receiverPairingService());
    EXPECT_EQ(keychain.emptied, services);
    EXPECT_FALSE(agent.installed());
    EXPECT_FALSE(fs::exists(defaults.file()));
    EXPECT_TRUE(quit);

    // Two further minutes would be enough for an automatic reconnection to dial, so the count must
    // stand still.
    const std::size_t dialled = receiver.dialled.size();
    queue->advance(2min);
    EXPECT_EQ(receiver.dialled.size(), dialled) << "no session follows";
}

TEST_F(Upkeeping, SavingTheReceiverReplacesAFileOrTellsWhyNot) {
    model.emplace(settings, AppEnvironment{.system = environment, .browser = browser, .upkeep = upkeep});
    ASSERT_TRUE(model->carriesReceiver());

    // A file is already at the destination, so this covers replacing one as well as showing the
    // result.
    destination = home / "Downloads/Receiver.zip";
    platform::writeFileAtomically(*destination, "an old one");
    model->saveReceiver();
    EXPECT_EQ(platform::readFile(*destination), "the receiver");
    EXPECT_THAT(shown, ElementsAre(*destination));

    // The archive itself, also by another name, is left as it is.
    fs::create_symlink(archive, home / "link.zip");
    // The link leads back to the archive, so saving here would copy the file onto itself. shown
    // stays at one entry, which means that the model does not present this as a new file.
    destination = home / "link.zip";
    model->saveReceiver();
    EXPECT_EQ(shown.size(), 1u);

    // A place where nothing can be written, whoever runs this.
    destination = home / "Downloads/Receiver.zip/inside.zip";
    model->saveReceiver();
    // One alert in all, so the symbolic link above raised none.
    EXPECT_THAT(alerts, ElementsAre(Product::receiverName() + " was not saved"));

    // Copying goes wrong after the hidden copy was made: it goes, and the file that was there stays.
    destination = home / "Downloads/Receiver.zip";
    // The copy is called directly because its source can then be a file that does not exist, while
    // the destination holds a good one.
    EXPECT_THROW(ReceiverExport::copyInPlace(home / "missing.zip", *destination), std::system_error);
    EXPECT_EQ(platform::readFile(*destination), "the receiver");
    // Counts the entries of the folder: one is Receiver.zip itself, and a hidden copy left behind
    // would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(destination->parent_path()), {}), 1);
}

} // namespace
} // namespace lumivar::sender
