/*
 * Assigns the byte values that name message types on the wire, and turns a received byte back into
 * a type. The enumeration holds the numbers, while a separate array lists the same types for code
 * that must walk them. The lookup searches that array, so the two have to be extended together: a
 * type that is only in the enumeration is reported as unassigned.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace lumivar {

/// The first byte of every frame. docs/protocol.md gives each type's direction and payload.
enum class MessageType : std::uint8_t {
    // Both peers compare these numbers, so changing one breaks the exchange with any build that
    // still has the old value.
    hello = 0x01,
    welcome = 0x02,
    config = 0x03,
    auth = 0x04,
    authOK = 0x05,
    pair = 0x06,
    paired = 0x07,
    pairWrong = 0x08,
    handover = 0x09,
    handoverChallenge = 0x0a,
    handoverProof = 0x0b,
    handoverOK = 0x0c,
    switchover = 0x0d,
    reconfigure = 0x0e,
    tileFrame = 0x10,
    videoParams = 0x11,
    videoFrame = 0x12,
    cursorPos = 0x20,
    cursorImage = 0x21,
    brightness = 0x22,
    cursorChannel = 0x23,
    audio = 0x24,
    volume = 0x25,
    deband = 0x26,
    powerOff = 0x27,
    receiverOptions = 0x28,
    setReceiverOptions = 0x29,
    input = 0x2a,
    microphone = 0x2b,
    microphoneWanted = 0x2c,
    camera = 0x2d,
    cameraWanted = 0x2e,
    displaySleep = 0x2f,
    // Declared ahead of two lower values, so declaration order is not numeric order, and code must
    // not take the last case for the highest byte.
    streamInFront = 0x32,
    probe = 0x30,
    probeResult = 0x31,
    ping = 0x40,
    pong = 0x41,
    stats = 0x50,
    senderStats = 0x51,
    keyRequest = 0x60,
    receiverUpdate = 0x70,
    receiverUpdateResult = 0x71,
    bye = 0x7f,
};

/// The catalogue, in declaration order.
inline constexpr auto allMessageTypes = [] {
    using enum MessageType;
    // The array's size is deduced from this list, so the compiler does not notice a type that was
    // left out.
    return std::array{hello,
                      welcome,
                      config,
                      auth,
                      authOK,
                      pair,
                      paired,
                      pairWrong,
                      handover,
                      handoverChallenge,
                      handoverProof,
                      handoverOK,
                      switchover,
                      reconfigure,
                      tileFrame,
                      videoParams,
                      videoFrame,
                      cursorPos,
                      cursorImage,
                      brightness,
                      cursorChannel,
                      audio,
                      volume,
                      deband,
                      powerOff,
                      receiverOptions,
                      setReceiverOptions,
                      input,
                      microphone,
                      microphoneWanted,
                      camera,
                      cameraWanted,
                      displaySleep,
                      streamInFront,
                      probe,
                      probeResult,
                      ping,
                      pong,
                      stats,
                      senderStats,
                      keyRequest,
                      receiverUpdate,
                      receiverUpdateResult,
                      bye};
}();

/// The type that `byte` stands for; none when the byte is unassigned.
constexpr std::optional<MessageType> messageType(std::uint8_t byte) {
    // A search rather than a cast, because the values have gaps and a cast would accept any byte.
    // 0x10 gives tileFrame, while 0x0f matches nothing.
    for (MessageType type : allMessageTypes) {
        if (static_cast<std::uint8_t>(type) == byte) return type;
    }
    return std::nullopt;
}

} // namespace lumivar
