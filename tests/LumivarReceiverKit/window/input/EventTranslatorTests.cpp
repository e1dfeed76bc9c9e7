#include "LumivarReceiverKit/window/input/EventTranslator.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <fmt/core.h>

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

TEST(EventTranslator, TellsEachRepeatOfAHeldKeyAsAPressAndAModifiersAsNothing) {
    application();
    using enum QEvent::Type;
    struct Step {
        QEvent::Type type;
        /// X's: 38 is A, 50 the left Shift.
        quint32 key;
        bool autoRepeat = false;
        quint32 nativeModifiers = 0;
        std::string told;
    };
    const Step steps[] = {
        {KeyPress, 38, false, 0, "keyDown 0"},
        // X repeats with presses alone.
        {KeyPress, 38, false, 0, "keyDown 0 again"},
        // The toolkit repeats with a marked release and press.
        {KeyRelease, 38, true, 0, ""},
        {KeyPress, 38, true, 0, "keyDown 0 again"},
        {KeyRelease, 38, false, 0, "keyUp 0"},
        {KeyPress, 38, false, 0, "keyDown 0"},
        {KeyPress, 50, false, 0, "flags 56"},
        {KeyPress, 50, false, 1, ""},
        {KeyPress, 50, true, 1, ""},
        // A key that came up in another window goes down afresh.
        {FocusOut, 0},
        {KeyPress, 38, false, 0, "keyDown 0"},
    };
    EventTranslator translator;
    int number = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(number++);
        std::string told;
        if (step.type == FocusOut) {
            EXPECT_FALSE(translator.translate(QFocusEvent(FocusOut)));
            continue;
        }
        const QKeyEvent event(step.type, 0, Qt::NoModifier, step.key, 0, step.nativeModifiers, {}, step.autoRepeat);
        if (const auto local = translator.translate(event))
            told = fmt::format("{} {}{}", rawValue(local->input.kind), local->input.keyCode,
                               local->input.isRepeat ? " again" : "");
        EXPECT_EQ(told, step.told);
    }
}

} // namespace
} // namespace lumivar::receiver
