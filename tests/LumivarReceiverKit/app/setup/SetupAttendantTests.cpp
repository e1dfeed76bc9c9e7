#include "LumivarReceiverKit/app/SetupAttendant.h"

#include "Base/ManualQueue.h"
#include "support/OffscreenApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace lumivar::receiver {
namespace {

bool windowShown() {
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) return true;
    return false;
}

/// Nobody has answered the receiver's announcement for long, so the local network is missing from the first reading.
class SetupAttendantTest : public testing::Test {
protected:
    void settle() {
        for (int round = 0; round < 3; ++round) {
            background_->drain();
            main_.drain();
        }
    }

    // The window is a widget, made with the attendant.
    QApplication& application_ = test::offscreenApplication();
    ManualQueue main_;
    const std::shared_ptr<ManualQueue> background_ = std::make_shared<ManualQueue>();
    test::TemporaryFolder folder_;
    platform::Defaults defaults_{folder_ / "defaults.json"};
    ReceiverSettings settings_{defaults_, folder_ / "agents", folder_ / "app", false};
    SetupAttendant attendant_{
        main_,
        settings_,
        {.visibility = [] { return Advertiser::Visibility{.state = Advertiser::Visibility::State::waiting}; },
         .hasSession = [] { return false; },
         .background = background_}};
};

TEST_F(SetupAttendantTest, AWindowThatOpenedByItselfGivesWayToASender) {
    main_.advance(2s);
    settle();
    ASSERT_FALSE(windowShown()) << "a receiver that cannot show a stream never starts the checklist";

    attendant_.start();
    settle();
    ASSERT_TRUE(windowShown()) << "the local network is missing soon after launch";

    attendant_.sessionBegan();
    EXPECT_FALSE(windowShown());

    attendant_.show();
    attendant_.sessionBegan();
    EXPECT_TRUE(windowShown()) << "the user's own window stays until the user closes it";
}

} // namespace
} // namespace lumivar::receiver
