#pragma once

#include "Platform/displays/Displays.h"
#include "Platform/gnome/GnomeScreenSource.h"
#include "Platform/screen/CursorSource.h"

namespace lumivar::platform {

/// The cursor of a GNOME desktop, as the newest screen cast's frames carry it: Mutter tells no program where the
/// pointer is, nor what it looks like, but in a cast. Without a cast that runs there is no answer. Main queue.
class GnomeCursorSource final : public CursorSource {
public:
    GnomeCursorSource(const Displays& displays, GnomeScreenSource& screen) : displays_(displays), screen_(screen) {}

    std::optional<Point> location() override;
    std::uint64_t seed() override;
    std::optional<CursorPicture> picture() override;

private:
    const Displays& displays_;
    GnomeScreenSource& screen_;
    /// Changes with the cast, whose own seed starts again.
    std::shared_ptr<const CastCursor> last_;
    std::uint64_t casts_ = 0;
};

} // namespace lumivar::platform
