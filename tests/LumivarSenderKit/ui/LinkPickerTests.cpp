/*
 * Checks which kinds of link the picker lists: those that reach the receiver, plus a pinned kind
 * that no longer does.
 */
#include "LumivarSenderKit/ui/LinkPicker.h"

#include <gtest/gtest.h>

namespace lumivar::sender::ui {
namespace {

TEST(LinkChoices, KeepAPinnedKindThatNoLongerReaches) {
    const std::vector reachable{LinkKind::thunderbolt, LinkKind::ethernet};
    const std::vector<LinkChoice> both{{LinkKind::thunderbolt}, {LinkKind::ethernet}};
    EXPECT_EQ(linkChoices(reachable, std::nullopt), both);
    EXPECT_EQ(linkChoices(reachable, LinkKind::ethernet), both);

    // The pinned kind is added at the end and marked false, for not reachable. A pinned kind that
    // still reaches is not listed twice.
    auto withUSB = both;
    withUSB.push_back({LinkKind::usb, false});
    EXPECT_EQ(linkChoices(reachable, LinkKind::usb), withUSB);
    EXPECT_EQ(linkChoices({}, LinkKind::usb), (std::vector<LinkChoice>{{LinkKind::usb, false}}));
}

} // namespace
} // namespace lumivar::sender::ui
