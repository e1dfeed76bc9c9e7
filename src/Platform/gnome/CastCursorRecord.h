#pragma once

#include "Platform/gnome/CastStream.h"

#include <mutex>
#include <vector>

namespace lumivar::platform {

/// The cursor as a cast's frames last told it: noted where the frames arrive, read anywhere.
class CastCursorRecord final : public CastCursor {
public:
    /// Straight RGBA, four bytes a pixel without padding.
    struct Bitmap {
        Size size;
        Point hotSpot;
        std::vector<std::uint8_t> rgba;

        friend bool operator==(const Bitmap&, const Bitmap&) = default;
    };

    std::optional<Point> location() const override;
    std::uint64_t seed() const override;
    std::optional<CursorPicture> picture() const override;

    void noteLocation(std::optional<Point> location);
    /// The seed changes only when the picture does.
    void noteBitmap(Bitmap bitmap);

private:
    mutable std::mutex mutex_;
    std::optional<Point> location_;
    std::uint64_t seed_ = 0;
    std::optional<Bitmap> bitmap_;
    /// Made when first asked for, once for each picture.
    mutable std::optional<CursorPicture> picture_;
};

} // namespace lumivar::platform
