/*
 * Checks when a receiver is offered the carried build, and under which key. The function under
 * test takes the carried build, the receiver's welcome and the route, and returns either a key or
 * nothing, where nothing means no offer.
 */
#include "LumivarSenderKit/session/update/ReceiverUpdatePush.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

// The identifier has a default, so only the row about a receiver without one has to pass it.
Welcome welcomeAt(std::optional<ReceiverUpdatePort> updates, std::optional<std::string> receiverID = "r1") {
    Welcome welcome;
    welcome.name = "Studio";
    welcome.receiverID = std::move(receiverID);
    welcome.updates = std::move(updates);
    return welcome;
}

TEST(ReceiverUpdatePush, OffersOnlyANewerBuildOverTheCableOrOnThisComputer) {
    const Route cable{"tb0", "fe80::1", LinkKind::thunderbolt};
    struct Case {
        std::string what, carried;
        Welcome welcome;
        Route route;
        std::optional<std::string> key;
    };
    // The key is the receiver's identifier, a space and the carried build, as in "r1 42"; without
    // an identifier the name stands in, giving "Studio 42". It holds the carried build and not the
    // receiver's own, so another carried build makes another key. A build such as "0x" cannot be
    // compared as a number and gets no offer.
    const std::vector<Case> cases = {
        {"an older receiver on the cable", "42", welcomeAt({{1, 4000, "41"}}), cable, "r1 42"},
        {"one without an identifier", "42", welcomeAt({{1, 4000, "41"}}, std::nullopt), cable, "Studio 42"},
        {"one on this computer", "42", welcomeAt({{1, 4000, "41"}}), {"lo", "::1", LinkKind::loopback}, "r1 42"},
        {"numbers compared as numbers", "1.10", welcomeAt({{1, 4000, "1.9"}}), cable, "r1 1.10"},
        {"the same build", "42", welcomeAt({{1, 4000, "42"}}), cable, std::nullopt},
        {"a newer receiver", "42", welcomeAt({{1, 4000, "43"}}), cable, std::nullopt},
        {"a build that is no number", "42", welcomeAt({{1, 4000, "0x"}}), cable, std::nullopt},
        {"another update wire", "42", welcomeAt({{2, 4000, "41"}}), cable, std::nullopt},
        {"no update port", "42", welcomeAt(std::nullopt), cable, std::nullopt},
        {"Ethernet", "42", welcomeAt({{1, 4000, "41"}}), {"eth0", "10.0.0.2", LinkKind::ethernet}, std::nullopt},
        {"Wi-Fi", "42", welcomeAt({{1, 4000, "41"}}), {"wlan0", "10.0.0.2", LinkKind::wifi}, std::nullopt},
    };
    for (const Case& test : cases)
        EXPECT_EQ(receiverUpdateKey(test.carried, test.welcome, test.route), test.key) << test.what;
}

} // namespace
} // namespace lumivar::sender
