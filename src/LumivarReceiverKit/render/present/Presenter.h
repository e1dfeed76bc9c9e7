#pragma once

#include "LumivarReceiverKit/render/Overlay.h"
#include "LumivarReceiverKit/render/PixelView.h"
#include "LumivarReceiverKit/render/Scene.h"

namespace lumivar::receiver {

/// Puts frames into one window. Used under the renderer's drawing lock; after it has thrown it is of no further use.
class Presenter {
public:
    /// How the scene differs from the one presented before it.
    struct Damage {
        bool everything = false;
        /// Otherwise only these parts of the picture, in its pixels.
        std::vector<Rect> rects;
    };

    virtual ~Presenter() = default;

    /// False when the window had nothing to draw into. The overlays are visible ones.
    virtual bool present(const Scene& scene, const Damage& damage, const Overlays& overlays) = 0;

    /// Where the picture of a scene drawn like this one lies in the window's own memory, for blocks to be expanded
    /// there directly. Nothing when the picture is not presented from main memory as it is, or that memory is in use.
    virtual std::optional<PixelView> mirror(const Scene& /*scene*/) { return std::nullopt; }

    virtual bool isTenBit() const = 0;
    /// How long after a frame an overlay has to wait for one of its own.
    virtual Duration overlayInterval() const = 0;
};

} // namespace lumivar::receiver
