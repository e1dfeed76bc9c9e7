/*
 * Covers the entry of a pairing code, from the filter on typed text to the boxes on screen, along
 * with two small calculations: the shake offset and the rounding of a rate. The boxes are tested
 * as a real widget in an offscreen application: a key event goes to the focused widget, the
 * binding writes code_, and a redraw builds the view from it again.
 */
#include "LumivarSenderKit/ui/CodeBoxes.h"
#include "LumivarSenderKit/ui/SessionView.h"

#include "Base/ManualQueue.h"
#include "LumivarCore/services/ui/views/ViewHost.h"
#include "support/OffscreenApplication.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumivar::sender::ui {
namespace {

TEST(PairingDigits, KeepOnlyTheFirstSixAsciiDigits) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"12 34-56", "123456"},
        {"a1b2c3", "123"},
        {"1234567890", "123456"},
        // Full-width and Arabic-Indic digits look like digits and are no part of a code.
        {"１２３456", "456"},
        {"٣4", "4"},
    };
    for (const auto& [typed, kept] : cases)
        EXPECT_EQ(pairingDigits(typed), kept) << typed;
}

TEST(Shake, SwingsThreeTimesAndComesToRest) {
    EXPECT_DOUBLE_EQ(shakeOffset(0), 0);
    EXPECT_NEAR(shakeOffset(1), 0, 1e-9);
    EXPECT_NEAR(shakeOffset(3), 0, 1e-9);
    // The first swing is the widest, and each phase repeats the curve.
    EXPECT_NEAR(shakeOffset(1.0 / 12), 10 * (1 - 1.0 / 12), 1e-9);
    EXPECT_NEAR(shakeOffset(2 + 1.0 / 12), shakeOffset(1.0 / 12), 1e-9);
    for (double phase = 0; phase < 1; phase += 0.01)
        EXPECT_LE(std::abs(shakeOffset(phase)), 10 * (1 - phase) + 1e-9);
}

TEST(WholeRate, SaturatesWhatAPeerSends) {
    // Halves round up, so 59.5 gives 60. Negative rates and NaN become 0, and infinity and 1e300
    // stop at 100,000; converting such a double to an integer without a limit would be undefined
    // behaviour.
    const std::pair<double, std::int64_t> cases[] = {
        {59.5, 60}, {0.4, 0}, {-3, 0}, {NAN, 0}, {std::numeric_limits<double>::infinity(), 100'000}, {1e300, 100'000},
    };
    for (const auto& [rate, whole] : cases)
        EXPECT_EQ(wholeRate(rate), whole) << rate;
}

class CodeBoxesTest : public testing::Test {
protected:
    CodeBoxesTest() {
        host_.show();
        host_.redraw();
    }

    QWidget& boxes() { return *host_.focusWidget(); }

    // Digits reach the boxes through the event's text, so tests pass 0 as the key for them and a
    // real key code only for Backspace and Return.
    void press(int key, const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&boxes(), &event);
        host_.redraw();
    }

    // The application comes first because Qt needs one before any widget exists. The code and the
    // counter come before host_, whose builder uses them.
    QApplication& application_ = test::offscreenApplication();
    ManualQueue main_;
    std::string code_;
    int submits_ = 0;
    ViewHost host_{
        main_, 300, [this] {
            return codeBoxes(
                {{code_, [this](std::string code) { code_ = std::move(code); }}, false, 0, [this] { ++submits_; }});
        }};
};

TEST_F(CodeBoxesTest, TakeTheFocusAndOnlyDigits) {
    // This has to be an assertion that stops the test, since boxes() dereferences the focused
    // widget.
    ASSERT_NE(host_.focusWidget(), nullptr) << "the boxes take the focus when they appear";
    EXPECT_EQ(boxes().accessibleName(), "Pairing code");
    for (const char* typed : {"4", "x", " ", "2", "٣", "9"})
        press(0, QString::fromUtf8(typed));
    EXPECT_EQ(code_, "429");
    press(Qt::Key_Backspace);
    EXPECT_EQ(code_, "42");
    // Four of these fill the two boxes left after "42", giving 421234, and the 5 finds no room.
    for (const char* typed : {"1", "2", "3", "4", "5"})
        press(0, typed);
    EXPECT_EQ(code_, "421234") << "a seventh digit is dropped";
    press(Qt::Key_Return);
    EXPECT_EQ(submits_, 1);
}

} // namespace
} // namespace lumivar::sender::ui
