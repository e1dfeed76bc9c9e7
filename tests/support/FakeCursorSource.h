#pragma once

#include "Platform/screen/CursorSource.h"

namespace lumivar::test {

class FakeCursorSource final : public platform::CursorSource {
public:
    std::optional<Point> at = Point{};
    int locationReads = 0;
    int pictureReads = 0;

    void show(std::optional<platform::CursorPicture> picture) {
        picture_ = std::move(picture);
        ++seed_;
    }

    std::optional<Point> location() override {
        ++locationReads;
        return at;
    }

    std::uint64_t seed() override { return seed_; }

    std::optional<platform::CursorPicture> picture() override {
        ++pictureReads;
        return picture_;
    }

private:
    std::optional<platform::CursorPicture> picture_;
    std::uint64_t seed_ = 0;
};

} // namespace lumivar::test
