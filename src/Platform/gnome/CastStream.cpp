/*
 * Starts the PipeWire reader of a cast and pairs it with its cursor.
 */
#include "Platform/gnome/CastStream.h"

#include "Platform/gnome/PipeWireCast.h"

namespace lumivar::platform {

CastReading readCast(CastStream stream, ScreenRequest request, QueueRef queue) {
    auto cast = std::make_unique<PipeWireCast>(std::move(stream), std::move(request), std::move(queue));
    // Fetched first, since the move below leaves `cast` null.
    auto cursor = cast->cursor();
    return {std::move(cast), std::move(cursor)};
}

} // namespace lumivar::platform
