/*
 * Checks how launch options are read from the words of a command line together with the stored
 * defaults. Each test passes words through read(), which builds a fresh LaunchOptions, while the
 * defaults live as long as the test. A value stored earlier in a test therefore still counts in
 * its later reads.
 */
#include "LumivarSenderKit/app/model/LaunchOptions.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

struct Options : testing::Test {
    test::TemporaryFolder home;
    platform::Defaults defaults{home / "defaults.json"};

    LaunchOptions read(std::vector<std::string> words) {
        // The first word of a command line is the program itself, so one is put in front;
        // otherwise the first option would take its place.
        words.insert(words.begin(), "/opt/Tavrin.app/Contents/MacOS/Tavrin");
        return LaunchOptions::read(Arguments(std::move(words)), defaults);
    }
};

TEST_F(Options, AnOptionForAScriptedRunMakesItOneOffEvenWithoutItsValue) {
    EXPECT_FALSE(read({"--role", "sender", "--log-stats", "--tiles-only"}).oneOff);
    for (const char* option : {"--connect", "--test", "--simulate-link", "--pair-code-file", "--link"}) {
        // The option comes last and so has no value. The run still counts as one-off, but no value
        // may be made up for it.
        const LaunchOptions options = read({"--log-stats", option});
        EXPECT_TRUE(options.oneOff) << option;
        EXPECT_FALSE(options.connect || options.test || options.link || options.pairCodeFile) << option;
        EXPECT_FALSE(options.switches.simulatedLinkMbps) << option;
    }
    // Of a repeated option the first value counts.
    EXPECT_EQ(read({"--connect", "studio", "--connect", "den"}).connect, "studio");
    EXPECT_FALSE(read({"--Connect", "studio"}).oneOff) << "options match exactly";
}

TEST_F(Options, ASimulatedLinkIsAPlainPositiveNumber) {
    // The whole text must be a finite number above zero: a leading space, a word, zero, a negative
    // number and infinity all give no rate.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"800", 800.0},     {"2.5", 2.5},        {"fast", std::nullopt}, {" 800", std::nullopt},
        {"", std::nullopt}, {"0", std::nullopt}, {"-5", std::nullopt},   {"inf", std::nullopt}};
    for (const auto& [value, rate] : cases)
        EXPECT_EQ(read({"--simulate-link", value}).switches.simulatedLinkMbps, rate) << '"' << value << '"';
}

TEST_F(Options, ALinkThatIsNoKindIsTheAutomaticChoice) {
    EXPECT_EQ(read({"--link", "usb"}).link, std::optional(std::optional(LinkKind::usb)));
    // The outer optional says whether the option was given, the inner one which kind. in_place
    // makes an outer value with an empty inner one, the automatic choice, while a plain nullopt
    // would mean that the option is absent.
    EXPECT_EQ(read({"--link", "warp"}).link, std::optional<std::optional<LinkKind>>(std::in_place));
    EXPECT_EQ(read({}).link, std::nullopt);
}

TEST_F(Options, OnlyAStoredFalseTurnsASwitchOffAndTheOptionTurnsItOnAgain) {
    LaunchOptions options = read({});
    EXPECT_TRUE(options.tilesOnly && options.switches.forwardsInput && options.switches.forwardsMicrophone &&
                options.switches.forwardsCamera);
    EXPECT_FALSE(options.logStats);

    defaults.set("tilesOnly", false);
    defaults.set("forwardInput", false);
    // A text is not a stored false, so the microphone stays on.
    defaults.set("forwardMicrophone", std::string("no"));
    defaults.set("logStats", true);
    options = read({});
    EXPECT_FALSE(options.tilesOnly || options.switches.forwardsInput);
    EXPECT_TRUE(options.switches.forwardsMicrophone && options.logStats);

    options = read({"--tiles-only", "--input"});
    EXPECT_TRUE(options.tilesOnly && options.switches.forwardsInput);
}

} // namespace
} // namespace lumivar::sender
