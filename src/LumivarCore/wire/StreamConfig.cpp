/*
 * Judges a stream configuration by itself and against the one it would replace.
 */
#include "LumivarCore/wire/StreamConfig.h"

namespace lumivar {

bool StreamConfig::isPlausible() const {
    const bool wholeBlocks = streamPixels.width % 4 == 0 && streamPixels.height % 4 == 0;
    // A NaN frame rate fails these comparisons, so it is refused too.
    return wholeBlocks && streamPixels.isWithin({16, 16}, maxPicture) && frameRate >= 1 && frameRate <= 480;
}

bool StreamConfig::canReplace(const StreamConfig& current) const {
    // Compared through `colorSpace()`, so an absent colour equals an explicit sRGB.
    return streamPixels == current.streamPixels && colorSpace() == current.colorSpace();
}

} // namespace lumivar
