/*
 * Runs the receiver's settings against a defaults file in a temporary folder and a set of fake
 * displays. A test changes a setting or applies a sender's change, then often loads a second
 * settings object from the same defaults, which shows what was stored rather than what was held in
 * memory. The display tests pass in the list of connected screens, so a screen can disappear
 * without touching the settings.
 */
#include "LumivarCore/services/L10n.h"
#include "LumivarReceiverKit/app/model/ReceiverSettings.h"
#include "support/FakeDisplays.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

namespace lumivar::receiver {
namespace {

using Options = ReceiverOptions;

// The folder is declared before the defaults because their file lies inside it.
struct ReceiverSettingsTest : testing::Test {
    test::TemporaryFolder folder;
    platform::Defaults defaults{folder / "defaults.json"};
    test::FakeDisplays displays;

    // The language is global, so a test that sets it would otherwise affect later ones.
    ~ReceiverSettingsTest() override { L10n::setLanguage(Language::system); }

    ReceiverSettings load(bool beta = false) {
        return {defaults, platform::Folders::below(folder.path()), folder / "app", beta};
    }

    std::vector<ReceiverDisplay> screens() const { return ReceiverDisplay::connected(displays); }

    void plugInMonitor() {
        displays.plugIn("Monitor", {{.pixels = {2560, 1440}}}).identity = {.vendor = 7, .model = 8, .serial = 9};
    }
};

TEST_F(ReceiverSettingsTest, WhatIsMissingOrMistypedReadsAsTheCautiousDefault) {
    // A string and an integer are not booleans, even if they read like "no" and 0, so both
    // restrictions stay on. An unknown name for onDisconnect falls back to sleepDisplay.
    defaults.set("cableOnly", std::string("no"));
    defaults.set("pairedOnly", std::int64_t{0});
    defaults.set("onDisconnect", std::string("explode"));
    const auto settings = load();
    EXPECT_TRUE(settings.linkPolicy().cableOnly);
    EXPECT_TRUE(settings.linkPolicy().pairedOnly);
    EXPECT_EQ(settings.options({}, false, false),
              (Options{.matchPanelMode = true, .onDisconnect = Options::OnDisconnect::sleepDisplay}));
    EXPECT_THAT(settings.deviceID(), testing::MatchesRegex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}"));
    // The identifier has to be stored when it is first made, or each load would give the device
    // another one.
    EXPECT_EQ(load().deviceID(), settings.deviceID());
}

TEST_F(ReceiverSettingsTest, ChangesAreStoredAndAnnouncedButABetaKeepsToTheCable) {
    auto settings = load();
    int announced = 0;
    const auto listening = settings.willChange().connect([&] { ++announced; });
    EXPECT_FALSE(settings.accepts(LinkKind::ethernet));
    settings.cableOnly.set(false);
    EXPECT_TRUE(load().accepts(LinkKind::wifi));
    settings.accept.set(ReceiverSettings::Accept::wired);
    EXPECT_FALSE(load().accepts(LinkKind::wifi));
    // A wired-only receiver still admits a link of unsupported kind, although isWired does not
    // count it as wired; accepts is therefore not the same test.
    EXPECT_TRUE(load().accepts(LinkKind::unsupported));
    // The stored value is false here, but a beta reads it as true.
    EXPECT_TRUE(*load(true).cableOnly);

    settings.language.set(Language::korean);
    EXPECT_EQ(L10n::language(), Language::korean);
    settings.hudCorner.set(HUDCorner::bottomLeft);
    EXPECT_EQ(defaults.text("hudCorner"), "bottomLeft");
    EXPECT_EQ(announced, 3);
}

TEST_F(ReceiverSettingsTest, ASendersChangeComesOutAsTheSenderForesawIt) {
    plugInMonitor();
    auto settings = load();
    const ReceiverOptionsChange changes[] = {
        {.presentation = Options::Presentation::cover, .screen = "7-8-9", .launchAtLogin = true},
        {.screen = "not attached", .matchPanelMode = false, .effect = Options::Effect::none},
        {.screen = "", .onDisconnect = Options::OnDisconnect::showDesktop, .launchAtLogin = false},
    };
    for (const auto& change : changes) {
        // The forecast has to be taken before apply changes the settings. Each round builds on the
        // last: the second names a screen that is not attached, so both sides must keep "7-8-9"
        // and still take the other fields.
        const Options foreseen = settings.options(screens(), false, true).applying(change);
        settings.apply(change, screens());
        EXPECT_EQ(load().options(screens(), false, true), foreseen) << JSONWire::encode(change).text();
    }
    // Going back to the automatic choice must not leave the old screen's name in the defaults.
    EXPECT_EQ(defaults.value("displayName"), std::nullopt);
}

TEST_F(ReceiverSettingsTest, AMissingDisplayIsNamedAndTheBuiltInPanelThenTheMainOneStandsIn) {
    plugInMonitor();
    // Moving main to the projector makes the built-in panel and the main display two different
    // screens, so the checks below can tell which one stands in.
    displays.plugIn("Projector", {{.pixels = {1280, 720}}}).main = true;
    displays.displays[0].main = false;
    auto settings = load();
    settings.apply({.screen = "7-8-9"}, screens());
    EXPECT_EQ(settings.chosenDisplay(screens())->name, "Monitor");

    auto attached = screens();
    // Removes the monitor, which was plugged in second. Its name can now come only from what the
    // settings remembered.
    attached.erase(attached.begin() + 1);
    EXPECT_EQ(settings.options(attached, false, true).missingScreen, "Monitor");
    EXPECT_EQ(settings.chosenDisplay(attached)->key, "0-0-u1");
    attached[0].builtIn = false;
    EXPECT_EQ(settings.chosenDisplay(attached)->name, "Projector");
    EXPECT_EQ(settings.chosenDisplay({}), std::nullopt);
}

} // namespace
} // namespace lumivar::receiver
