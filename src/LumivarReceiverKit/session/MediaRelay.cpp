/*
 * Decodes each payload on the session queue and hands the result to the display, by way of the
 * main queue except for audio. The decoding stands in the lambda's capture and so runs before the
 * post: a malformed payload throws to the caller and never on the main queue.
 */
#include "LumivarReceiverKit/session/MediaRelay.h"

#include "LumivarCore/wire/SmallPayloads.h"

namespace lumivar::receiver {

void MediaRelay::handleCursor(MessageType type, const Bytes& payload) const {
    if (type == MessageType::cursorImage) {
        session_.queues.postToMain(
            [this, image = CursorWire::parseImage(payload)] { session_.display.cursorImage(image); });
    } else {
        // Any type other than `cursorImage` is read as a position.
        session_.queues.postToMain(
            [this, at = CursorWire::parsePos(payload)] { session_.display.cursor(at.x, at.y, at.visible); });
    }
}

void MediaRelay::handleAudio(const Bytes& payload) const {
    // Played from here: a busy main queue must not be heard.
    session_.display.playAudio(AudioWire::decode(payload));
}

void MediaRelay::handleVolume(const Bytes& payload) const {
    session_.queues.postToMain(
        [this, level = OutputLevelWire::decode(payload)] { session_.display.followOutput(level); });
}

void MediaRelay::handleBrightness(const Bytes& payload) const {
    session_.queues.postToMain(
        [this, light = BrightnessWire::decode(payload)] { session_.display.setBrightness(light); });
}

} // namespace lumivar::receiver
