/*
 * Drives the setup attendant with hand-run queues, a fake network and an offscreen application,
 * and looks at its facts and at whether a window is visible. A reading passes through the
 * background queue and a thread of its own before its result is applied, so the tests call
 * settle() before they judge it. The advertiser's state and the forbidden kinds of network access
 * are plain values that a test changes between readings.
 */
#include "LumivarReceiverKit/app/SetupAttendant.h"

#include "Base/ManualQueue.h"
#include "LumivarCore/transport/LocalNetworkAccess.h"
#include "support/Eventually.h"
#include "support/FakeNetwork.h"
#include "support/OffscreenApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace lumivar::receiver {
namespace {

// Looks at every top-level widget of the application, so any other window left visible would count
// as well.
bool windowShown() {
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) return true;
    return false;
}

using Network = ReceiverSetup::Network;
using State = Advertiser::Visibility::State;

/// Nobody has answered the receiver's announcement for long, so the local network is missing from the first reading.
class SetupAttendantTest : public testing::Test {
protected:
    /// Until the reading under way has been applied: its local network test answers from a thread of its own.
    void settle() {
        // Waits for the facts to differ from these, so it suits only a reading that changes them;
        // one with an equal result would run into the timeout.
        const auto before = setup().facts();
        ASSERT_TRUE(test::eventually(*main_, [&] {
            background_->drain();
            return setup().facts() != before;
        }));
    }

    const ReceiverSetup& setup() const { return attendant_.setup(); }

    // The window is a widget, made with the attendant.
    QApplication& application_ = test::offscreenApplication();
    // Work on these queues waits until a test advances or drains them, which keeps the timing in
    // the test's hands.
    const std::shared_ptr<ManualQueue> main_ = std::make_shared<ManualQueue>();
    const std::shared_ptr<ManualQueue> background_ = std::make_shared<ManualQueue>();
    test::TemporaryFolder folder_;
    platform::Defaults defaults_{folder_ / "defaults.json"};
    ReceiverSettings settings_{defaults_, platform::Folders::below(folder_.path()), folder_ / "app", false};
    test::FakeNetwork network_;
    Advertiser::Visibility visibility_{.state = State::waiting};
    // Declared last, because it uses the members above and must be destroyed before them. The
    // visibility callback reads visibility_ at each call, so assigning to that member is enough to
    // change what the next reading sees.
    SetupAttendant attendant_{main_,
                              settings_,
                              {.visibility = [this] { return visibility_; },
                               .hasSession = [] { return false; },
                               .background = background_,
                               .network = network_}};
};

TEST_F(SetupAttendantTest, AWindowThatOpenedByItselfGivesWayToASender) {
    // Gives a reading that had wrongly begun the chance to pass from the main queue to the
    // background and back, so that its window would show.
    main_->advance(2s);
    background_->drain();
    main_->drain();
    ASSERT_FALSE(windowShown()) << "a receiver that cannot show a stream never starts the checklist";

    attendant_.start();
    settle();
    ASSERT_TRUE(windowShown()) << "the local network is missing soon after launch";

    attendant_.sessionBegan();
    EXPECT_FALSE(windowShown());

    // The same call that closed the window before must now leave it open, because show() marks it
    // as the user's own.
    attendant_.show();
    attendant_.sessionBegan();
    EXPECT_TRUE(windowShown()) << "the user's own window stays until the user closes it";
}

TEST_F(SetupAttendantTest, ALocalNetworkThatThePolicyRefusesIsDeniedWhateverTheAdvertiserSays) {
    attendant_.holdBack(); // A window that opens reads again by itself.
    visibility_ = {.state = State::up};
    // The advertiser reports up, yet forbidden multicast has to win.
    network_.forbidden = {LocalNetworkAccess::multicast};
    attendant_.read();
    settle();
    EXPECT_EQ(setup().facts()->network, Network::denied);

    // Only the policy changes here; the advertiser's state stays up, so the new result comes from
    // lifting the refusal.
    network_.forbidden.clear();
    attendant_.read();
    settle();
    EXPECT_EQ(setup().facts()->network, Network::up);
    EXPECT_TRUE(setup().missing().empty());
}

} // namespace
} // namespace lumivar::receiver
