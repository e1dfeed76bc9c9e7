#pragma once

#include "Platform/screen/CursorSource.h"
#include "Platform/x11/X11Connection.h"

#include <memory>

namespace lumivar::platform {

/// The cursor of an X11 desktop, through XFixes.
class X11CursorSource final : public CursorSource {
public:
    X11CursorSource();

    std::optional<Point> location() override;
    std::uint64_t seed() override;
    std::optional<CursorPicture> picture() override;

private:
    std::unique_ptr<X11Connection> connection_;
    bool watching_ = false;
    std::uint64_t seed_ = 0;
};

} // namespace lumivar::platform
