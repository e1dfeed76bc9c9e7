#pragma once

#include "Base/Clock.h"
#include "Base/Geometry.h"
#include "Platform/posix/Descriptor.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace lumivar::platform {

/// Mutter makes a virtual monitor as large as a reader of its stream asks for, resizes it whenever one asks again, and
/// places the pointer on it only while somebody reads it. This reader asks for `size`, waits until the format is
/// agreed, and then hands every frame straight back, for as long as it lives, so that the monitor takes input even
/// before the capture starts. Being the first reader, it also settles the buffers that the capture shares, and so asks
/// for them as the capture does.
///
/// While the capture reads it stands aside: a cast's buffer goes back to the compositor as soon as any of its readers
/// hands it back, so a reader that hands each back at once would let the compositor draw over, and write the next
/// cursor into, a buffer that the capture has not read yet. Any thread.
class MonitorSizeOffer {
public:
    /// Waits up to `patience` for the answer; `settled`, where given, is called on any thread once the
    /// format is agreed or the stream has failed, also after that wait.
    MonitorSizeOffer(Descriptor remote, std::uint32_t node, Size size, Duration patience,
                     std::function<void()> settled = {});
    ~MonitorSizeOffer();
    MonitorSizeOffer(const MonitorSizeOffer&) = delete;
    MonitorSizeOffer& operator=(const MonitorSizeOffer&) = delete;

    /// Mutter agreed to the size within the patience.
    bool agreed() const;
    /// Whether it takes the frames, as it does at first; off while another reader takes them.
    void setActive(bool active);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace lumivar::platform
