#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarSenderKit/ui/ReceiverDevicesCard.h"
#include "LumivarSenderKit/ui/ReceiverOptionsCard.h"
#include "LumivarSenderKit/ui/SetupCard.h"

#include <gmock/gmock.h>

namespace lumivar::sender::ui {
namespace {

using Driver = SetupChecklist::Driver;
using Camera = CameraExtension::State::Kind;
using Item = SetupChecklist::Item;

struct SettingsTexts : testing::Test {
    SettingsTexts() { L10n::setLanguage(Language::english); }
};

TEST_F(SettingsTexts, ListAChosenScreenThatIsNotConnectedLast) {
    ReceiverOptions options{.screens = {{"b1", "Built-in", {5120, 2880}}, {"d2", "Desk", {1920, 1080}}}};
    const Options<std::string> connected{{"", "Automatic"}, {"b1", "Built-in · 5120×2880"}, {"d2", "Desk · 1920×1080"}};
    EXPECT_EQ(screenChoices(options), connected);

    options.missingScreen = "Left monitor";
    EXPECT_EQ(screenChoices(options), connected) << "a name without a chosen key";

    options.screen = "gone";
    auto withMissing = connected;
    withMissing.emplace_back("gone", "Left monitor (not connected)");
    EXPECT_EQ(screenChoices(options), withMissing);
}

TEST_F(SettingsTexts, SayWhatTheMicrophoneDriverLacks) {
    const std::string product = Product::name();
    struct Case {
        SetupChecklist::Microphone microphone;
        std::optional<DeviceStatus> status;
    };
    const Case cases[] = {
        {{.driver = Driver::ready, .carried = "Tavrin Microphone"}, std::nullopt},
        {{.driver = Driver::ready, .update = true, .carried = "Tavrin Microphone"},
         DeviceStatus{"This version of " + product +
                          " has a newer Tavrin Microphone. Installing it stops sound on this Mac for a few seconds.",
                      "Update…"}},
        {{.driver = Driver::missing},
         DeviceStatus{"The microphone needs BlackHole 2ch (free, by Existential Audio)", "Install BlackHole…"}},
        {{.driver = Driver::notLoaded},
         DeviceStatus{"BlackHole 2ch is installed but not loaded yet: this Mac's sound system restarts to load it",
                      "Restart Sound…"}},
        {{.driver = Driver::missing, .carried = "Tavrin Microphone"},
         DeviceStatus{"The microphone needs Tavrin Microphone, which comes with " + product,
                      "Install Tavrin Microphone…"}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(microphoneStatus(each.microphone), each.status);
}

TEST_F(SettingsTexts, OfferOnlyActionsThatCanBeTaken) {
    const SetupSituation plain{};
    EXPECT_THAT(setupHelp(Item::screenRecording, plain).actions,
                testing::ElementsAre(SetupAction::allowScreenRecording, SetupAction::reopen));
    EXPECT_TRUE(setupHelp(Item::microphone, plain).actions.empty()) << "nothing here installs the driver";
    EXPECT_THAT(setupHelp(Item::microphone, {.installsMicrophone = true}).actions,
                testing::ElementsAre(SetupAction::microphoneDriver));
    EXPECT_TRUE(setupHelp(Item::camera, {.camera = {Camera::needsApplications}}).actions.empty());
    EXPECT_EQ(setupHelp(Item::camera, {.camera = {Camera::failed, "no unit (5)"}}),
              (SetupHelp{"no unit (5)", {SetupAction::addCamera}}));
    EXPECT_EQ(cameraStatus({Camera::failed, "no unit (5)"}).text,
              "macOS did not add " + Product::cameraName() + ": no unit (5)");
}

TEST_F(SettingsTexts, NameTheAppInTheLocalNetworkAdviceAndTheDriverInItsRow) {
    const std::string help = localNetworkHelp();
    EXPECT_THAT(help, testing::HasSubstr("remove " + Product::name() + " (\u2212)"));
    EXPECT_THAT(help, testing::EndsWith("reopen " + Product::name() + "."));
    EXPECT_EQ(setupTitle(Item::microphone, {.carried = "Tavrin Microphone"}),
              "Tavrin Microphone, for the iMac's microphone");
    EXPECT_EQ(setupTitle(Item::microphone, {}), "BlackHole 2ch, for the iMac's microphone");
}

} // namespace
} // namespace lumivar::sender::ui
