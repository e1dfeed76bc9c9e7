#pragma once

#include "Platform/posix/Descriptor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// What the sender and the virtual camera say over the camera's socket. A packet socket keeps each message whole, and
/// carries the descriptor of the shared frame memory beside the one that hands it over.
namespace lumivar::platform::CameraSinkWire {

/// Every frame on the sink is 8-bit Y'CbCr 4:2:0 in video range at this size: the luma rows, then the rows of
/// interleaved Cb and Cr, with no padding.
constexpr int width = 1280;
constexpr int height = 720;
constexpr std::size_t frameBytes = static_cast<std::size_t>(width) * height * 3 / 2;
/// Frames that the sender may have handed over and the camera not yet taken.
constexpr std::uint32_t slots = 4;

enum class Kind : std::uint8_t {
    /// Camera to client, first thing on every connection: UID, name and whether an app shows the camera.
    properties = 1,
    /// Client to camera, with the memory of the slots: it becomes the one client of the sink.
    start = 2,
    started = 3,
    /// Another client feeds the sink already, or the memory does not fit.
    refused = 4,
    /// Client to camera: one slot holds a frame.
    frame = 5,
    /// Camera to client: the slot is free again.
    done = 6,
};

struct Properties {
    std::string uid;
    std::string name;
    bool shown = false;
};

struct Packet {
    Kind kind = Kind::properties;
    Properties properties;
    std::uint32_t slot = 0;
    /// The frame's presentation time on the monotonic clock.
    std::uint64_t nanos = 0;
    /// With `start` only.
    Descriptor memory;
};

/// Throws `std::system_error`; a full socket buffer blocks.
void send(int socket, const Packet& packet);
/// None when the peer has gone or sent what does not parse. Throws `std::system_error` for any other failure.
std::optional<Packet> receive(int socket);

/// A packet socket joined to `path`. Throws `std::system_error`.
Descriptor connect(const std::string& path);

} // namespace lumivar::platform::CameraSinkWire
