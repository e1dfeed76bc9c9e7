#include "LumivarReceiverKit/window/input/EventTranslator.h"

#include <QGuiApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace lumivar::receiver {
namespace {

const QGuiApplication& application() {
    static int count = 3;
    static char* words[] = {const_cast<char*>("tests"), const_cast<char*>("-platform"), const_cast<char*>("offscreen"),
                            nullptr};
    static const auto* const made = new QGuiApplication(count, words);
    return *made;
}

TEST(EventTranslator, TellsATrackpadsPixelsOnlyWhereTheDesktopDoes) {
    application();
    struct Case {
        bool pixelScrolling;
        QPoint pixels;
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        bool precise;
        double dx, dy;
    };
    const Case cases[] = {
        // A wheel's notch has no pixels on either desktop.
        {true, {}, {0, -120}, Qt::NoModifier, false, 0, -1},
        {false, {}, {0, 240}, Qt::NoModifier, false, 0, 2},
        {true, {3, 30}, {24, 240}, Qt::NoModifier, true, 3, 30},
        // X's pixels are fractions of a line and no better than its notches.
        {false, {3, 30}, {24, 240}, Qt::NoModifier, false, 0.2, 2},
        // With Alt the toolkit has swapped the axes, and they are swapped back.
        {true, {30, 3}, {240, 24}, Qt::AltModifier, true, 3, 30},
    };
    for (const Case& each : cases) {
        EventTranslator translator(each.pixelScrolling);
        const QWheelEvent wheel({10, 20}, {10, 20}, each.pixels, each.angle, Qt::NoButton, each.modifiers,
                                Qt::ScrollUpdate, false);
        const auto local = translator.translate(wheel);
        ASSERT_TRUE(local);
        EXPECT_EQ(local->input.kind, InputEvent::Kind::scroll);
        EXPECT_EQ(local->input.precise, each.precise) << each.pixels.y();
        EXPECT_DOUBLE_EQ(local->input.dx, each.dx) << each.pixels.y();
        EXPECT_DOUBLE_EQ(local->input.dy, each.dy) << each.pixels.y();
        EXPECT_EQ(local->location, (PointF{10, 20}));
    }
}

} // namespace
} // namespace lumivar::receiver
