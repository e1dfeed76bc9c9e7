#include "Platform/gnome/CastCursorRecord.h"

#include "Platform/screen/CursorPNG.h"

namespace lumivar::platform {

std::optional<Point> CastCursorRecord::location() const {
    const std::lock_guard lock(mutex_);
    return location_;
}

std::uint64_t CastCursorRecord::seed() const {
    const std::lock_guard lock(mutex_);
    return seed_;
}

std::optional<CursorPicture> CastCursorRecord::picture() const {
    const std::lock_guard lock(mutex_);
    if (!picture_ && bitmap_) {
        if (auto png = encodeCursorPNG(bitmap_->size, bitmap_->rgba))
            picture_ = CursorPicture{bitmap_->size, bitmap_->hotSpot, std::move(*png)};
    }
    return picture_;
}

void CastCursorRecord::noteLocation(std::optional<Point> location) {
    const std::lock_guard lock(mutex_);
    location_ = location;
}

void CastCursorRecord::noteBitmap(Bitmap bitmap) {
    const std::lock_guard lock(mutex_);
    if (bitmap == bitmap_) return;
    bitmap_ = std::move(bitmap);
    picture_.reset();
    ++seed_;
}

} // namespace lumivar::platform
