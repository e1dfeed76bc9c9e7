/*
 * Serves a cursor position and picture chosen by the test, and counts how often each is read.
 * Showing a picture also raises the seed, so a caller can notice a change without fetching the
 * picture.
 */
#pragma once

#include "Platform/screen/CursorSource.h"

#include <functional>
#include <utility>

namespace lumivar::test {

class FakeCursorSource final : public platform::CursorSource {
public:
    std::optional<Point> at = Point{};
    int locationReads = 0;
    int pictureReads = 0;
    /// Whether it tells of changes, and then what it would call at the next.
    bool tellsChanges = false;
    std::function<void()> awaiting;

    void show(std::optional<platform::CursorPicture> picture) {
        picture_ = std::move(picture);
        ++seed_;
    }

    // Empties `awaiting` before the call, so each registration fires once and the callback can
    // register again from within. One must be registered, or the empty function throws.
    void tellChange() { std::exchange(awaiting, nullptr)(); }

    std::optional<Point> location() override {
        ++locationReads;
        return at;
    }

    std::uint64_t seed() override { return seed_; }

    std::optional<platform::CursorPicture> picture() override {
        ++pictureReads;
        return picture_;
    }

    bool awaitChange(std::function<void()> onChange) override {
        if (tellsChanges) awaiting = std::move(onChange);
        return tellsChanges;
    }

    void stopAwaiting() override { awaiting = nullptr; }

private:
    std::optional<platform::CursorPicture> picture_;
    std::uint64_t seed_ = 0;
};

} // namespace lumivar::test
