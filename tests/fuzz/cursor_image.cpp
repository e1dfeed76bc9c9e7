// The sender's cursor picture, as a `cursorImage` payload: its claimed size and hot spot, then a PNG that goes through
// our walk over its chunks and Qt's reader. Whatever comes in, the cursor that is drawn must be no larger than the
// receiver allows and hold as many pixels as its size says.

#include "LumivarCore/wire/CursorWire.h"
#include "LumivarCore/wire/FramingError.h"
#include "LumivarReceiverKit/window/overlays/CursorLayer.h"

#include <cstdlib>

using namespace lumivar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CursorImage image;
    try {
        image = CursorWire::parseImage(Bytes(std::vector<std::uint8_t>(data, data + size)));
    } catch (const FramingError&) {
        return 0;
    }
    receiver::CursorLayer layer;
    layer.setImage(image);
    layer.suppressed = false;
    layer.position = {.x = 0.5, .y = 0.5, .visible = true};
    const auto overlay = layer.overlay({0, 0, 1920, 1080}, 1920);
    if (!overlay) return 0;
    const Size drawn = overlay->image->size;
    if (drawn.width <= 0 || drawn.height <= 0 || drawn.width > receiver::CursorLayer::longestSide ||
        drawn.height > receiver::CursorLayer::longestSide ||
        overlay->image->pixels.size() != std::size_t(drawn.width) * std::size_t(drawn.height))
        std::abort();
    return 0;
}
