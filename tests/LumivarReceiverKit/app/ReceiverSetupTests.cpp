/*
 * Checks the list of things a user has to set up before the receiver can work. A static function
 * turns a set of facts into rows, each with an item, whether it is done and whether it is
 * required; an instance keeps the current rows, publishes them when they change and derives the
 * missing items from them. Reading the login managers' configuration text is tested separately.
 */
#include "LumivarReceiverKit/app/model/ReceiverSetup.h"

#include <gtest/gtest.h>

namespace lumivar::receiver {
namespace {

using Item = ReceiverSetup::Item;
using Access = ReceiverSetup::Access;
using Network = ReceiverSetup::Network;
using Row = ReceiverSetup::Row;

TEST(ReceiverSetup, RequiresOnlyAReachableNetworkAndDevicesNeverAskedAbout) {
    // A network that is not advertised counts as done. Without facts about the microphone and
    // camera, they get no rows at all.
    const std::vector<Row> plain{
        {Item::localNetwork, true, true}, {Item::openAtLogin, false, false}, {Item::automaticLogin, false, false}};
    EXPECT_EQ(ReceiverSetup::rows({.network = Network::notAdvertised}), plain);

    const auto rows = ReceiverSetup::rows({.network = Network::unanswered,
                                           .microphone = Access::unasked,
                                           .camera = Access::refused,
                                           .openAtLogin = true});
    // An unasked microphone is required, but a refused camera is not: its row stays undone without
    // holding up the setup.
    const std::vector<Row> asked{{Item::localNetwork, false, true},
                                 {Item::microphone, false, true},
                                 {Item::camera, false, false},
                                 {Item::openAtLogin, true, false},
                                 {Item::automaticLogin, false, false}};
    EXPECT_EQ(rows, asked);
}

TEST(ReceiverSetup, PublishesOnlyChangedFactsAndListsWhatIsMissing) {
    ReceiverSetup setup;
    int published = 0;
    const auto watch = setup.rows().onDidSet([&](const auto&) { ++published; });
    setup.update({.network = Network::denied, .microphone = Access::unasked});
    // The same facts again must not publish a second time.
    setup.update({.network = Network::denied, .microphone = Access::unasked});
    EXPECT_EQ(published, 1);
    // Only rows that are both required and undone are missing, so openAtLogin does not appear.
    EXPECT_EQ(setup.missing(), (std::vector{Item::localNetwork, Item::microphone}));
    setup.update({.network = Network::up, .microphone = Access::allowed});
    EXPECT_TRUE(setup.missing().empty());
}

TEST(ReceiverSetup, KnowsAnAutomaticLoginOfThisUserOnly) {
    // The commented-out line is skipped and the spaces around the equals signs are ignored. The
    // name alone is not enough: gdmOff names ada too, but switches the login off.
    const char* gdm = "[daemon]\n# AutomaticLogin=ada\nAutomaticLoginEnable = true\nAutomaticLogin = ada\n[security]\n";
    const char* gdmOff = "[daemon]\nAutomaticLoginEnable=false\nAutomaticLogin=ada\n";
    // Only the entry in the seat section counts, so ada matches and bob, named under [LightDM],
    // does not.
    const char* lightdm = "[LightDM]\nautologin-user=bob\n[Seat:*]\nautologin-user=ada\n";
    EXPECT_TRUE(ReceiverSetup::logsInAutomatically(gdm, "", "ada"));
    EXPECT_FALSE(ReceiverSetup::logsInAutomatically(gdm, "", "bob"));
    EXPECT_FALSE(ReceiverSetup::logsInAutomatically(gdmOff, "", "ada"));
    EXPECT_TRUE(ReceiverSetup::logsInAutomatically("", lightdm, "ada"));
    EXPECT_FALSE(ReceiverSetup::logsInAutomatically("", lightdm, "bob"));
    EXPECT_FALSE(ReceiverSetup::logsInAutomatically("", "", ""));
}

} // namespace
} // namespace lumivar::receiver
