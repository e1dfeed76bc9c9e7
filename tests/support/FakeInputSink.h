/*
 * Turns posted input into lines of text, kept in the order of the calls. Taking the lines empties
 * the log, so the next take shows only what came after. Pointer position and caps lock are also
 * kept as state.
 */
#pragma once

#include "Platform/input/InputSink.h"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

namespace lumivar::test {

/// Writes down what it is given: "move 10,20", "button 0 down", "scroll 0,-1", "smooth 0,-12", "key 56 up".
class FakeInputSink final : public platform::InputSink {
public:
    bool available = true;
    Point pointer;
    bool capsLock = false;
    bool smooth = false;
    std::vector<std::string> posted;

    std::vector<std::string> take() { return std::exchange(posted, {}); }

    bool isAvailable() const override { return available; }
    std::optional<Point> pointerLocation() override { return pointer; }

    void movePointer(Point location) override {
        // Stored as well as logged, so `pointerLocation` answers with the last move.
        pointer = location;
        notePair("move ", location.x, location.y);
    }

    void setButton(int button, bool down) override { noteSwitch("button ", button, down); }
    void scroll(int horizontal, int vertical) override { notePair("scroll ", horizontal, vertical); }
    bool scrollsSmoothly() const override { return smooth; }
    void scrollSmoothly(PointF points) override { notePair("smooth ", points.x, points.y); }
    void setKey(platform::KeyCode key, bool down) override { noteSwitch("key ", key, down); }
    // Adds no line to the log; its effect shows only in `capsLock`.
    void setCapsLock(bool on) override { capsLock = on; }

private:
    // Doubles serve both whole steps and fractional points, so a smooth scroll can read "smooth
    // 1.5,-2.5".
    void notePair(const char* what, double x, double y) { posted.push_back(what + fmt::format("{},{}", x, y)); }

    void noteSwitch(const char* what, int number, bool down) {
        posted.push_back(what + std::to_string(number) + (down ? " down" : " up"));
    }
};

} // namespace lumivar::test
