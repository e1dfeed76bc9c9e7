#pragma once

#include "Base/Geometry.h"
#include "Platform/window/NativeWindow.h"

#include <cstdint>
#include <memory>
#include <span>

namespace lumivar::platform {

/// Main memory that a window shows, one rectangle at a time. One thread at a time. A failure is a `std::runtime_error`.
class PixelSurface {
public:
    /// For a window that must outlive it.
    static std::unique_ptr<PixelSurface> open(const NativeWindow& window);

    virtual ~PixelSurface() = default;

    /// Waits until what was shown has been read, and lends the memory: rows of premultiplied 0xAARRGGBB without
    /// padding. It keeps its contents for as long as the size stays the same.
    virtual std::uint32_t* pixels(Size size) = 0;
    /// Does not wait.
    virtual void show(std::span<const Rect> areas) = 0;
    /// Whether what was shown has been read, so that `pixels` would not wait. Does not wait either.
    virtual bool isRead() = 0;
};

} // namespace lumivar::platform
