/*
 * Steps a StatusItem through a screen being filled and freed, on a queue whose time the test moves
 * by hand, and looks at Qt's list of windows for the result.
 */
#include "LumivarCore/services/ui/StatusIcon.h"
#include "LumivarCore/services/ui/StatusItem.h"

#include "Base/ManualQueue.h"
#include "support/OffscreenApplication.h"

#include <QApplication>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace lumivar {
namespace {

bool standInShown() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::ranges::any_of(
        windows, [](QWidget* window) { return qobject_cast<QToolButton*>(window) != nullptr && window->isVisible(); });
}

/// The offscreen desktop has no tray, so a window stands in from the first look on.
TEST(StatusItem, StandInKeepsOffTheScreenThatAFullScreenWindowFills) {
    test::offscreenApplication();
    ManualQueue main;
    StatusItem item(main, StatusIcon::image(std::nullopt, StatusIcon::Role::receiver), "Display");
    QScreen* filled = QGuiApplication::primaryScreen();

    item.keepOff(filled);
    // Gives the item time to look for a tray. The later changes need no such step, as keepOff acts
    // at once.
    main.advance(3s);
    EXPECT_FALSE(standInShown()) << "a stand-in that comes while the screen is filled waits";
    item.keepOff(nullptr);
    EXPECT_TRUE(standInShown());
    item.keepOff(filled);
    EXPECT_FALSE(standInShown());
    item.keepOff(nullptr);
    EXPECT_TRUE(standInShown());
}

} // namespace
} // namespace lumivar
