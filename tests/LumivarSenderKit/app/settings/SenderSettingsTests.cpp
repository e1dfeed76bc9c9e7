/*
 * Checks how the sender's settings are read from and written to a JSON file of defaults in a
 * temporary folder. A test either writes the file as text through store or goes through the
 * setters, then compares what SenderSettings and Defaults report. Calling make again builds new
 * settings over the same defaults, which shows what the next launch would find. Because store
 * writes past the Defaults object, the tests also depend on that object picking up a file that
 * changed underneath it.
 */
#include "LumivarSenderKit/app/settings/SenderSettings.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

using platform::Defaults;
using testing::ElementsAre;
using testing::Pair;

struct Settings : testing::Test {
    test::TemporaryFolder home;
    Defaults defaults{home / "defaults.json"};
    KeepAliveAgent agent{"app.id", std::nullopt, "app.id", home / "units", home / "autostart"};

    // The agent and the path of the program go in with the defaults, so launching at login can be
    // checked through the fixture's own agent.
    SenderSettings make(bool beta = false) { return SenderSettings(defaults, {agent, home / "App", beta}); }

    /// As another program would leave the file, with values of any type.
    void store(const std::string& json) { platform::writeFileAtomically(defaults.file(), json); }
};

TEST_F(Settings, AFirstLaunchHasTheDefaultsAndStoresOnlyItsIdentity) {
    const SenderSettings settings = make();
    EXPECT_EQ(*settings.displayRole, DisplayRole::extend);
    EXPECT_EQ(*settings.mirrorFit, MirrorFit::mac);
    EXPECT_EQ(*settings.displaySize, DisplaySize::standard);
    EXPECT_TRUE(*settings.autoConnect && *settings.cableOnly && *settings.sound && *settings.brightnessFollows);
    EXPECT_TRUE(*settings.forwardInput && *settings.forwardMicrophone && *settings.forwardCamera);
    EXPECT_FALSE(*settings.menuBarStats || *settings.highRefresh);
    EXPECT_EQ(*settings.streamResolution, StreamResolution::automatic);
    EXPECT_EQ(*settings.deband, Deband::normal);
    EXPECT_EQ(*settings.receiverBrightness, 0.5);
    EXPECT_TRUE(settings.brightnessOffsets()->empty());
    EXPECT_EQ(*settings.endPower, ReceiverPower::keepOn);
    EXPECT_EQ(*settings.language, Language::system);
    EXPECT_EQ(settings.link(), std::nullopt);

    EXPECT_THAT(settings.deviceID(),
                testing::MatchesRegex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
    // Exactly one entry: the defaults read above are not written back, while the new identity is,
    // so that the second make finds the same one.
    EXPECT_THAT(defaults.all(), ElementsAre(Pair("deviceID", Defaults::Value(settings.deviceID()))));
    EXPECT_EQ(make().deviceID(), settings.deviceID());
}

TEST_F(Settings, AValueThatCannotBeReadIsTheDefault) {
    // The values fail in different ways: 7 is no level, "huge" no size, "yes" is text where a flag
    // belongs, and "iMac" differs from the stored word "imac" in its case. The whole number 1
    // still counts as 1.0. Of the offsets, 0.03 is close enough to zero to be dropped, 2 is
    // limited to 1.0, -0.5 stays and "x" is dropped. Three numbers make no panel size.
    store(R"({"cableOnly": false, "deband": 7, "displaySize": "huge", "mirrorFit": "iMac", "sound": "yes",
              "receiverBrightness": 1, "endPower": "sleep", "brightnessOffsets": {"A": 0.03, "B": 2, "C": -0.5, "D": "x"},
              "lastPanelPoints": [1512, 982, 1]})");
    const SenderSettings settings = make();
    EXPECT_FALSE(*settings.cableOnly);
    EXPECT_EQ(*settings.deband, Deband::normal);
    EXPECT_EQ(*settings.displaySize, DisplaySize::standard);
    EXPECT_EQ(*settings.mirrorFit, MirrorFit::mac);
    EXPECT_TRUE(*settings.sound);
    EXPECT_EQ(*settings.receiverBrightness, 1.0);
    EXPECT_EQ(*settings.endPower, ReceiverPower::sleep);
    EXPECT_THAT(*settings.brightnessOffsets(), ElementsAre(Pair("B", 1.0), Pair("C", -0.5)));
    EXPECT_EQ(settings.lastPanelPoints(), std::nullopt);
    // The file says false for cableOnly, but with beta set the stored value does not count.
    EXPECT_TRUE(*make(/*beta=*/true).cableOnly);

    // A "3" in quotes is text and -1 is out of range, so both give the default, while 0 is a real
    // level and must not be taken for an absent one.
    for (const auto& [stored, level] :
         {std::pair{R"("3")", Deband::normal}, {"-1", Deband::normal}, {"0", Deband::off}}) {
        store(std::string(R"({"deband": )") + stored + R"(, "mirrorFit": "imac", "lastPanelPoints": [1512, 982]})");
        EXPECT_EQ(*make().deband, level) << stored;
        EXPECT_EQ(*make().mirrorFit, MirrorFit::iMac);
        EXPECT_EQ(make().lastPanelPoints(), (PixelSize{1512, 982}));
    }
}

/// Whoever listens learns of the new value while the old one is still in place, and of every assignment.
TEST_F(Settings, AnAssignmentIsPublishedBeforeItIsStoredAndAlsoWhenNothingChanges) {
    SenderSettings settings = make();
    std::vector<std::pair<bool, std::optional<bool>>> heard;
    // The listener reads the defaults while it is being told, so the empty second half of each
    // pair proves that nothing was stored yet.
    const auto listening = settings.sound.onWillSet([&](bool now) { heard.emplace_back(now, defaults.flag("sound")); });

    settings.sound.set(false);
    EXPECT_EQ(defaults.flag("sound"), false);
    // Another Defaults object removes the entry behind the settings' back. Their own value is
    // still false, so setting false again restores the entry only if equal values are written too.
    Defaults(defaults.file()).remove("sound");
    settings.sound.set(false);
    EXPECT_EQ(defaults.flag("sound"), false) << "an equal value is written again";
    EXPECT_THAT(heard, ElementsAre(Pair(false, std::nullopt), Pair(false, std::nullopt)));
}

TEST_F(Settings, AnOffsetIsSnappedAndNoneIsKeptAtZero) {
    store(R"({"brightnessOffsets": {"B": 1.0, "C": -0.5}})");
    SenderSettings settings = make();
    int published = 0;
    const auto listening = settings.brightnessOffsets().onWillSet([&](const auto&) { ++published; });

    // B is at 1.0 already, so nothing is published. 0.04 snaps to zero, which removes C, and -3 is
    // limited to -1.0 for D, which makes two publications.
    settings.setBrightnessOffset(1.0, "B");
    EXPECT_EQ(published, 0);
    settings.setBrightnessOffset(0.04, "C");
    settings.setBrightnessOffset(-3, "D");
    EXPECT_EQ(published, 2);
    EXPECT_THAT(*defaults.numbers("brightnessOffsets"), ElementsAre(Pair("B", 1.0), Pair("D", -1.0)));
    EXPECT_EQ(settings.brightnessOffset("C"), 0);
}

TEST_F(Settings, TheLinkFromTheCommandLineHoldsUntilOneIsChosen) {
    store(R"({"link": "thunderbolt"})");
    SenderSettings settings = make();
    // The link given at launch hides the stored "thunderbolt". Giving none at launch hides it as
    // well and means the automatic choice, so it differs from not calling this at all.
    settings.setLaunchLink(LinkKind::usb);
    EXPECT_EQ(settings.link(), LinkKind::usb);
    settings.setLaunchLink(std::nullopt);
    EXPECT_EQ(settings.link(), std::nullopt) << "a word that is no kind of link is the automatic choice";

    // A chosen link takes over from the one given at launch and is stored. Choosing none removes
    // the entry instead of storing an empty word.
    settings.setLink(LinkKind::ethernet);
    EXPECT_EQ(settings.link(), LinkKind::ethernet);
    EXPECT_EQ(defaults.text("link"), "ethernet");
    settings.setLink(std::nullopt);
    EXPECT_FALSE(defaults.value("link"));
}

TEST_F(Settings, TheLastReceiverAndItsPanelAreStoredAsTheyAreSet) {
    SenderSettings settings = make();
    settings.setLastReceiver("Studio");
    settings.setLastPanelPoints(PixelSize{2560, 1440});
    // Read through new settings, so the values must have reached the defaults as soon as they were
    // set.
    EXPECT_EQ(make().lastReceiver(), "Studio");
    EXPECT_EQ(make().lastPanelPoints(), (PixelSize{2560, 1440}));
    settings.setLastReceiver(std::nullopt);
    EXPECT_FALSE(defaults.value("lastReceiver"));
}

TEST_F(Settings, LaunchingAtLoginIsTheAgentForThisProgram) {
    SenderSettings settings = make();
    settings.setLaunchAtLogin(true);
    EXPECT_TRUE(settings.launchAtLogin());
    // The fixture's agent sees what the settings installed, with the path that make passed in as
    // the program to launch.
    EXPECT_EQ(agent.installedExecutable(), home / "App");
    settings.setLaunchAtLogin(false);
    EXPECT_FALSE(settings.launchAtLogin());
}

TEST(SenderSettingsLog, AnEmptyChoiceIsTheDefaultFile) {
    test::TemporaryFolder home;
    Defaults defaults{home / "defaults.json"};
    defaults.set("logFile", std::string());
    // logPath takes just the defaults, so the path can be found without building any settings.
    EXPECT_EQ(SenderSettings::logPath(defaults), SenderSettings::defaultLogPath());
    defaults.set("logFile", std::string("/var/log/sender.log"));
    EXPECT_EQ(SenderSettings::logPath(defaults), "/var/log/sender.log");
}

} // namespace
} // namespace lumivar::sender
