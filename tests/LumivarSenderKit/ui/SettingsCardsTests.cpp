/*
 * Checks the texts and buttons that the settings cards and the setup checklist derive from plain
 * state. Each test fills in a situation, leaving the fields it does not care about at their
 * defaults, and compares the returned text and actions. The driver's situation feeds three
 * functions, for the card's status, the checklist's help and the button's title, which have to
 * agree about what is going on. The texts depend on a language that is set globally.
 */
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarSenderKit/ui/ReceiverDevicesCard.h"
#include "LumivarSenderKit/ui/ReceiverOptionsCard.h"
#include "LumivarSenderKit/ui/SetupCard.h"

#include <gmock/gmock.h>

namespace lumivar::sender::ui {
namespace {

using State = MicrophoneSetup::State;
using Step = MicrophoneSetup::Step;
using Camera = CameraExtension::State::Kind;
using Item = SetupChecklist::Item;

struct SettingsTexts : testing::Test {
    // One test below switches to Korean, so each test has to set English again before it compares
    // any text.
    SettingsTexts() { L10n::setLanguage(Language::english); }
};

TEST_F(SettingsTexts, ListAChosenScreenThatIsNotConnectedLast) {
    ReceiverOptions options{.screens = {{"b1", "Built-in", {5120, 2880}}, {"d2", "Desk", {1920, 1080}}}};
    // An empty key stands for the automatic choice and comes first; the others pair the screen's
    // key with its name and size.
    const Options<std::string> connected{{"", "Automatic"}, {"b1", "Built-in · 5120×2880"}, {"d2", "Desk · 1920×1080"}};
    EXPECT_EQ(screenChoices(options), connected);

    options.missingScreen = "Left monitor";
    EXPECT_EQ(screenChoices(options), connected) << "a name without a chosen key";

    // The chosen key matches none of the connected screens, so it gets an entry of its own at the
    // end, labelled with the remembered name. The choice therefore stays visible.
    options.screen = "gone";
    auto withMissing = connected;
    withMissing.emplace_back("gone", "Left monitor (not connected)");
    EXPECT_EQ(screenChoices(options), withMissing);
}

TEST_F(SettingsTexts, SayWhatTheMicrophoneDriverLacks) {
    // The expected texts are put together from the product's name at run time, so they hold
    // whatever it is.
    const std::string product = Product::name();
    const std::optional<std::string> carried = "Tavrin Microphone";
    struct Case {
        DriverSituation microphone;
        std::optional<DeviceStatus> status;
    };
    // Without a carried driver the texts name the default one. The order of precedence shows in
    // the rows: a running or failed step comes before the state, so the last row reports its
    // failure although the driver is ready and an update waits. A ready driver with no update has
    // no status at all.
    const Case cases[] = {
        {{.state = State::ready, .carried = carried}, std::nullopt},
        {{.state = State::ready, .update = true, .carried = carried},
         DeviceStatus{"This version of " + product +
                          " has a newer Tavrin Microphone. Installing it stops sound on this Mac for a few seconds.",
                      "Update…"}},
        {{.state = State::missing},
         DeviceStatus{"The microphone needs BlackHole 2ch (free, by Existential Audio)", "Install BlackHole…"}},
        {{.state = State::notLoaded},
         DeviceStatus{"BlackHole 2ch is installed but not loaded yet: this Mac's sound system restarts to load it",
                      "Restart Sound…"}},
        {{.state = State::missing, .carried = carried},
         DeviceStatus{"The microphone needs Tavrin Microphone, which comes with " + product,
                      "Install Tavrin Microphone…"}},
        // What the setup is doing comes first, with nothing to press while it runs.
        {{.state = State::missing, .step = {Step::Kind::downloading}}, DeviceStatus{"Downloading BlackHole 2ch…", {}}},
        {{.state = State::missing, .step = {Step::Kind::installing}, .carried = carried},
         DeviceStatus{"Installing Tavrin Microphone: polkit asks for your password", {}}},
        // A failure outlasts a driver that works but is old.
        {{.state = State::ready,
          .step = {Step::Kind::failed, "Could not update Tavrin Microphone: no disk"},
          .update = true},
         DeviceStatus{"Could not update Tavrin Microphone: no disk", "Try Again"}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(microphoneStatus(each.microphone), each.status);
}

TEST_F(SettingsTexts, SayWhereTheDriversSetupStandsInTheChecklist) {
    const SetupSituation installs{.installsMicrophone = true};
    const auto help = [&](DriverSituation microphone) {
        // Each call starts from a fresh copy, so one situation cannot leak into the next.
        SetupSituation situation = installs;
        situation.microphone = std::move(microphone);
        return setupHelp(Item::microphone, situation);
    };
    EXPECT_EQ(help({.step = {Step::Kind::downloading}}), (SetupHelp{"Downloading BlackHole 2ch…", {}}));
    // The checklist's text leaves out the driver's name here, unlike the card's text for the same
    // step.
    EXPECT_EQ(help({.step = {Step::Kind::installing}, .carried = "Tavrin Microphone"}),
              (SetupHelp{"Installing: polkit asks for your password", {}}));
    // The state alone would offer to restart the sound system, as the second button check below
    // shows. The failed step overrides it, so the help gives the error and the button offers
    // another try.
    const DriverSituation failed{.state = State::notLoaded, .step = {Step::Kind::failed, "Could not install: 5"}};
    EXPECT_EQ(help(failed), (SetupHelp{"Could not install: 5", {SetupAction::microphoneDriver}}));
    EXPECT_EQ(setupDriverButton(failed), "Try Again");
    EXPECT_EQ(setupDriverButton({.state = State::notLoaded}), "Restart Sound…");
    EXPECT_EQ(setupDriverButton({.state = State::ready, .update = true}), "Update…");
    // A situation left at its defaults counts as a driver that still has to be installed.
    EXPECT_EQ(setupDriverButton({}), "Install…");

    // From here the same situations are read in Korean. The texts are made at each call, so the
    // lambda needs no change, and word order may differ from the English.
    L10n::setLanguage(Language::korean);
    EXPECT_EQ(help({.step = {Step::Kind::downloading}, .carried = "Tavrin Microphone"}).text,
              "Tavrin Microphone를 내려받는 중…")
        << "the name comes first";
    EXPECT_EQ(microphoneStatus({.step = {Step::Kind::installing}})->text,
              "BlackHole 2ch 설치 중: polkit이 암호를 묻습니다");
    EXPECT_EQ(setupDriverButton(failed), "다시 시도");
}

TEST_F(SettingsTexts, OfferOnlyActionsThatCanBeTaken) {
    // Everything is at its default here, so nothing in this situation can install the driver.
    const SetupSituation plain{};
    EXPECT_THAT(setupHelp(Item::screenRecording, plain).actions, testing::ElementsAre(SetupAction::reopen))
        << "no page of the desktop's settings grants capture";
    EXPECT_TRUE(setupHelp(Item::accessibility, plain).actions.empty());
    EXPECT_TRUE(setupHelp(Item::microphone, plain).actions.empty()) << "nothing here installs the driver";
    // Only the flag differs from the plain situation above, and it alone brings the driver's
    // button.
    EXPECT_THAT(setupHelp(Item::microphone, {.installsMicrophone = true}).actions,
                testing::ElementsAre(SetupAction::microphoneDriver));
    // Missing applications are nothing that a button here can supply, so no action is offered.
    EXPECT_TRUE(setupHelp(Item::camera, {.camera = {Camera::needsApplications}}).actions.empty());
    EXPECT_EQ(setupHelp(Item::camera, {.camera = {Camera::failed, "no unit (5)"}}),
              (SetupHelp{"no unit (5)", {SetupAction::retryCamera}}))
        << "a failed camera is tried again";
    // The checklist shows the bare reason, while the card's status puts the camera's name and what
    // happened before it.
    EXPECT_EQ(cameraStatus({Camera::failed, "no unit (5)"}).text,
              Product::cameraName() + " was not added: no unit (5)");
}

TEST_F(SettingsTexts, SayWhatCaptureAndInputTakeOnEveryDesktopThatTheyRunOn) {
    // The checklist does not know which desktop lacks them, so advice that names Xorg alone is untrue on GNOME.
    for (const Item item : {Item::screenRecording, Item::accessibility}) {
        // An empty situation is enough, as the advice has to name both whatever the state.
        const std::string text = setupHelp(item, {}).text;
        EXPECT_THAT(text, testing::HasSubstr("Xorg"));
        EXPECT_THAT(text, testing::HasSubstr("GNOME"));
    }
}

TEST_F(SettingsTexts, NameTheAppInTheLocalNetworkAdviceAndTheDriverInItsRow) {
    const std::string help = localNetworkHelp();
    EXPECT_THAT(help, testing::HasSubstr("keeps " + Product::name() + " off the local network"));
    EXPECT_THAT(help, testing::EndsWith("reopen " + Product::name() + "."));
    // The device that is in use, which may be named apart from its driver.
    EXPECT_EQ(setupTitle(Item::microphone, {.carried = "Tavrin Microphone", .device = "Tavrin Microphone (lab)"}),
              "Tavrin Microphone (lab), for the iMac's microphone");
    // With neither a device nor a carried driver, the title falls back to the default driver's
    // name.
    EXPECT_EQ(setupTitle(Item::microphone, {}), "BlackHole 2ch, for the iMac's microphone");
}

} // namespace
} // namespace lumivar::sender::ui
