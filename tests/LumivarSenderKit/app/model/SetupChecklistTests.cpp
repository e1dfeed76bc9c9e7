/*
 * Checks the setup checklist on its own and then as the app model fills it. The checklist turns a
 * set of facts into rows, each with an item, whether it is done and whether it is required, and
 * publishes them when they change. In the second half the model gathers those facts from fakes:
 * refreshSetup() starts a reading, the queue carries it out, and the result reaches both the
 * checklist and the microphone setup.
 */
#include "LumivarSenderKit/app/model/AppModel.h"
#include "LumivarSenderKit/app/model/SetupChecklist.h"
#include "LumivarSenderKit/media/driver/MicrophoneSetup.h"
#include "support/Bundles.h"
#include "support/FakeAdministratorShell.h"
#include "support/SenderComputer.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

using Item = SetupChecklist::Item;
using Row = SetupChecklist::Row;
using Facts = SetupChecklist::Facts;
using testing::ElementsAre;

// Keeps just the items, in order, for tests that ask which rows exist and not whether they are
// done.
std::vector<Item> itemsOf(const std::vector<Row>& rows) {
    std::vector<Item> items;
    for (const Row& row : rows)
        items.push_back(row.item);
    return items;
}

TEST(SetupChecklist, HasARowOnlyForWhatIsInUse) {
    struct Case {
        Facts facts;
        std::vector<Item> items;
    };
    // Screen recording, the local network and opening at login have a row in every case. The
    // microphone brings two rows, one for its driver and one for the permission, while the camera
    // needs both its switch and an app that carries it.
    const Case cases[] = {
        {{}, {Item::screenRecording, Item::localNetwork, Item::openAtLogin}},
        {{.forwardInput = true, .forwardMicrophone = true, .forwardCamera = true, .cameraCarried = true},
         {Item::screenRecording, Item::localNetwork, Item::accessibility, Item::microphone, Item::microphoneAccess,
          Item::camera, Item::openAtLogin}},
        // A camera that the app does not carry cannot be asked for.
        {{.forwardCamera = true}, {Item::screenRecording, Item::localNetwork, Item::openAtLogin}},
        {{.forwardMicrophone = true},
         {Item::screenRecording, Item::localNetwork, Item::microphone, Item::microphoneAccess, Item::openAtLogin}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(itemsOf(SetupChecklist::rows(each.facts)), each.items);
}

TEST(SetupChecklist, AnOlderDriverOrAMissingAgentIsNotDoneButOnlyTheDriverIsRequired) {
    SetupChecklist checklist;
    // With no facts applied nothing is reported as missing, so an app that has just started does
    // not complain before it knows.
    EXPECT_FALSE(checklist.missingRequired()) << "before the first reading";

    // The driver is there and works, but an update is waiting, and that alone makes the microphone
    // row not done.
    Facts facts{.screenRecording = true,
                .loopbackReady = true,
                .loopbackUpdate = true,
                .microphoneAllowed = true,
                .forwardMicrophone = true};
    checklist.apply(facts);
    EXPECT_THAT(*checklist.rows(),
                ElementsAre(Row{Item::screenRecording, true, true}, Row{Item::localNetwork, true, true},
                            Row{Item::microphone, false, true}, Row{Item::microphoneAccess, true, true},
                            Row{Item::openAtLogin, false, false}));
    // Opening at login is not done either, but it is optional and so is not listed as missing.
    EXPECT_THAT(checklist.missing(), ElementsAre(Item::microphone));

    facts.loopbackUpdate = false;
    checklist.apply(facts);
    EXPECT_FALSE(checklist.missingRequired()) << "opening at login is optional";

    // The network row works the other way round from the others: it counts as done until the
    // system is known to have denied access.
    facts.localNetworkDenied = true;
    checklist.apply(facts);
    EXPECT_THAT(checklist.missing(), ElementsAre(Item::localNetwork));
}

TEST(SetupChecklist, PublishesOnlyRowsThatChanged) {
    SetupChecklist checklist;
    int published = 0;
    const Subscription counting = checklist.rows().onDidSet([&](const auto&) { ++published; });
    checklist.apply({});
    checklist.apply({});
    // A fact that no row shows changes nothing.
    checklist.apply({.accessibility = true});
    // The first apply turns no rows into three and publishes. The second gives equal rows, and the
    // third sets a fact whose row is absent because input is not forwarded.
    EXPECT_EQ(published, 1);
}

TEST(SetupChecklist, KnowsItsItemsByTheirStoredTexts) {
    for (const Item item : {Item::screenRecording, Item::microphoneAccess, Item::openAtLogin})
        EXPECT_EQ(SetupChecklist::item(SetupChecklist::storedText(item)), item);
    // A text that matches no item exactly gives nothing, so callers must be ready for an unknown
    // one.
    EXPECT_EQ(SetupChecklist::item("Camera"), std::nullopt);
}

/// The model's reading, on a computer of fakes whose sound server, cameras and microphone driver answer what the test
/// says. The app carries no driver, so the outside one is looked for.
struct Reading : testing::Test, test::SenderComputer {
    using State = MicrophoneSetup::State;

    test::TemporaryFolder home;
    platform::Defaults defaults{home / "defaults.json"};
    SenderSettings settings{
        defaults, {{"app.id", std::nullopt, "app.id", home / "units", home / "autostart"}, home / "App", false}};
    SetupChecklist::Devices devices;
    int reads = 0;
    std::optional<std::string> device;
    test::FakeAdministratorShell shell;
    // Declared before the model, which gets a pointer to it, so it is also destroyed after the
    // model. Its actions on the outside world do nothing and each question is answered with no.
    // Main and worker share one queue, which keeps the order of their work fixed.
    MicrophoneSetup microphone{{.app = home / "App", .drivers = home / "drivers", .downloads = home / "downloads"},
                               {.shell = shell,
                                .findDevice = [this] { return device; },
                                .reloadHost = [] {},
                                .download = [](const auto&, auto) {},
                                .ask = [](const Alert&) { return false; },
                                .openPage = [](const std::string&) {},
                                .main = queue,
                                .worker = queue}};
    std::optional<AppModel> model;

    Reading() {
        model.emplace(settings, AppEnvironment{.system = environment,
                                               .browser = browser,
                                               .readSetupDevices =
                                                   [this] {
                                                       // Counts the readings, which lets tests tell a
                                                       // skipped reading from one that found nothing new.
                                                       ++reads;
                                                       return devices;
                                                   },
                                               .microphone = &microphone,
                                               .carriesCamera = [] { return true; }});
    }

    // refreshSetup() only starts the reading. The rows are up to date after the queue has turned,
    // so they are taken after the advance.
    std::vector<Row> read() {
        model->refreshSetup();
        queue->advance(10ms);
        return *model->setup.rows();
    }
};

TEST_F(Reading, RestsOnWhatTheSystemAnswers) {
    // Set after the fixture has built the model, so the model has to look the switches up at each
    // reading and not keep them from its start.
    environment.switches = {.forwardsInput = true, .forwardsMicrophone = true, .forwardsCamera = true};
    screen.available = false;
    input.available = false;
    EXPECT_THAT(read(), ElementsAre(Row{Item::screenRecording, false, true}, Row{Item::localNetwork, true, true},
                                    Row{Item::accessibility, false, true}, Row{Item::microphone, false, true},
                                    Row{Item::microphoneAccess, false, true}, Row{Item::camera, false, true},
                                    Row{Item::openAtLogin, false, false}));
    EXPECT_FALSE(*model->screenRecordingGranted);

    screen.available = true;
    input.available = true;
    devices = {.microphoneAllowed = true, .cameraInstalled = true};
    device = "BlackHole 2ch";
    // No refreshSetup() follows: the change of this value must start the reading itself. That
    // reading also picks up the screen, input and device answers changed above.
    model->localNetworkDenied.set(true);
    queue->advance(10ms);
    EXPECT_THAT(model->setup.missing(), ElementsAre(Item::localNetwork)) << "a new answer of the network reads again";
    EXPECT_TRUE(*model->screenRecordingGranted);
}

TEST_F(Reading, ShowsItsDriverReadingInTheDriverSetup) {
    environment.switches = {.forwardsMicrophone = true};
    std::vector<State> states;
    const Subscription watching = microphone.state().onDidSet([&](State state) { states.push_back(state); });

    // A driver file without its device: the setup learns it from this reading, not from one of its own.
    test::makeBundle(home / "drivers" / MicrophoneSetup::outsideBundle, "audio.existential.BlackHole2ch");
    EXPECT_THAT(read(), testing::Contains(Row{Item::microphone, false, true}));
    // The bundle lies in the drivers folder but findDevice gives no device, which makes the state
    // notLoaded. A single state is expected, so the watcher must not be told twice.
    EXPECT_THAT(states, ElementsAre(State::notLoaded));
    EXPECT_EQ(*microphone.device(), "BlackHole 2ch") << "the driver's name while no device is there";

    // A device may bear another name than the driver's usual one. Once found, its own name
    // replaces the fallback.
    device = "BlackHole 2ch (lab)";
    EXPECT_THAT(read(), testing::Contains(Row{Item::microphone, true, true}));
    EXPECT_THAT(states, ElementsAre(State::notLoaded, State::ready));
    EXPECT_EQ(*microphone.device(), "BlackHole 2ch (lab)");
}

TEST_F(Reading, StartsNoSecondReadingWhileOneIsUnderWay) {
    model->refreshSetup();
    EXPECT_TRUE(model->readingSetup());
    // The second request is dropped and not kept for later, as the count stays at 1 once the queue
    // has turned. After the first reading has ended, a new request is served again.
    model->refreshSetup();
    queue->advance(10ms);
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(model->readingSetup());

    read();
    EXPECT_EQ(reads, 2);
}

TEST_F(Reading, DropsAReadingWhoseModelIsGone) {
    model->refreshSetup();
    // The reading is already on the queue and still runs, as the count shows, but its result
    // arrives after the model has gone and must not touch it.
    model.reset();
    queue->advance(10ms);
    EXPECT_EQ(reads, 1);
}

} // namespace
} // namespace lumivar::sender
