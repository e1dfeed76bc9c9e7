#pragma once

#include "Platform/camera/CameraSinkWire.h"
#include "Platform/posix/Files.h"

#include <functional>
#include <memory>
#include <thread>

namespace lumivar::platform {

/// One frame from the sink's client. Dropping it gives its slot back to the client.
class SinkFrame {
public:
    SinkFrame(std::shared_ptr<const void> client, const std::uint8_t* data, std::uint32_t slot, std::uint64_t nanos,
              int socket)
        : client_(std::move(client)), data_(data), slot_(slot), nanos_(nanos), socket_(socket) {}
    SinkFrame(SinkFrame&& other) noexcept;
    SinkFrame& operator=(SinkFrame&&) = delete;
    ~SinkFrame();

    /// `CameraSinkWire::frameBytes` of it.
    const std::uint8_t* data() const { return data_; }
    std::uint64_t nanos() const { return nanos_; }

private:
    /// Keeps the mapping and the socket alive.
    std::shared_ptr<const void> client_;
    const std::uint8_t* data_;
    std::uint32_t slot_;
    std::uint64_t nanos_;
    int socket_;
};

/// The camera's side of its socket: it tells every caller the camera's properties, and takes frames from one client at
/// a time. Only processes of this user get in, and a client that feeds the sink is never displaced by another. The
/// callbacks run on the server's own thread.
class CameraSinkServer {
public:
    struct Callbacks {
        /// Asked for each caller.
        std::function<CameraSinkWire::Properties()> properties;
        std::function<void()> onStart;
        std::function<void(SinkFrame)> onFrame;
        std::function<void()> onStop;
    };

    /// Listens at `path`, in place of a socket that a camera which ended left there. Throws `std::system_error`.
    CameraSinkServer(const Path& path, Callbacks callbacks);
    ~CameraSinkServer();
    CameraSinkServer(const CameraSinkServer&) = delete;
    CameraSinkServer& operator=(const CameraSinkServer&) = delete;

private:
    struct Caller;

    void run();
    /// False when the caller is to go.
    bool serve(Caller& caller);

    const Path path_;
    const Callbacks callbacks_;
    /// The caller that feeds the sink; the server's thread only.
    Caller* feeder_ = nullptr;
    Descriptor listener_;
    Descriptor wakeRead_;
    Descriptor wakeWrite_;
    std::thread thread_;
};

} // namespace lumivar::platform
