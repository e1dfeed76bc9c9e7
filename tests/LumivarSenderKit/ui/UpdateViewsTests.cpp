/*
 * Checks the update button's title and the status line that go with the state of the updater. The
 * title comes from an activity alone, while the status reads several observable values of one
 * Updates object and reports the most pressing.
 */
#include "LumivarSenderKit/ui/UpdateViews.h"

#include "Base/ManualQueue.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumivar::sender::ui {
namespace {

using Step = Updates::Activity::Step;

TEST(UpdateButtonTitle, FollowsTheEngineAndKeepsItsPercentInRange) {
    L10n::setLanguage(Language::english);
    // Without a progress value the title has no percentage. With one, the percentage is cut and
    // not rounded, so 0.999 shows 99% and 100% is not claimed early. Values beyond the range stop
    // at 100%, and NaN shows 0%.
    const std::pair<Updates::Activity, const char*> cases[] = {
        {{Step::idle}, "Update"},
        {{Step::settling}, "Update"},
        {{Step::checking}, "Updating…"},
        {{Step::downloading}, "Updating…"},
        {{Step::downloading, 0.999}, "Updating… 99%"},
        {{Step::downloading, 0.456}, "Updating… 45%"},
        {{Step::downloading, 7.0}, "Updating… 100%"},
        {{Step::downloading, NAN}, "Updating… 0%"},
        {{Step::installing}, "Installing…"},
    };
    for (const auto& [activity, title] : cases)
        EXPECT_EQ(updateButtonTitle(activity), title);
    // The language is global and stays Korean after this test, which is why the next one sets
    // English itself.
    L10n::setLanguage(Language::korean);
    EXPECT_EQ(updateButtonTitle({Step::downloading, 0.5}), "업데이트 중… 50%");
}

TEST(UpdateStatus, TellsTheFirstThingThatHolds) {
    L10n::setLanguage(Language::english);
    ManualQueue main;
    Updates updates(main);
    const std::string name = Product::name();
    // With nothing set there is no status line, as opposed to an empty one.
    EXPECT_EQ(updateStatus(updates), std::nullopt);
    // Nothing is cleared between the steps below, so each new text proves that its value outranks
    // those set before it. From weakest to strongest they are up to date, available, failure, a
    // running activity and an update that waits.
    updates.upToDate.set(true);
    EXPECT_EQ(updateStatus(updates), name + " is up to date.");
    updates.available.set("2.0");
    EXPECT_EQ(updateStatus(updates), name + " 2.0 is available.");
    updates.failure.set("The signature does not match");
    EXPECT_EQ(updateStatus(updates), "The signature does not match");
    // The earlier failure is still set but gives way to the running download. Unlike the button,
    // the status leaves out the percentage.
    updates.activity.set({Step::downloading, 0.5});
    EXPECT_EQ(updateStatus(updates), "Updating…");
    updates.waiting.set("2.0");
    EXPECT_EQ(updateStatus(updates), name + " 2.0 installs when you open the lid or disconnect.");
}

} // namespace
} // namespace lumivar::sender::ui
