#pragma once

#include "Platform/posix/Descriptor.h"
#include "Platform/posix/Files.h"

#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace lumivar::platform {

/// The audio host's side of its rate socket (`RateRequest`), through which the sender restarts a silent loopback
/// device. Only processes of this user get in, and only a well-formed request of one line is carried out; each
/// connection carries one. The handlers run on the server's own thread, one request at a time.
class RateServer {
public:
    struct Handlers {
        std::function<std::optional<int>(const std::string& uid)> rate;
        std::function<bool(const std::string& uid, int rate)> setRate;
    };

    /// Listens at `path`, in place of a socket that a host which ended left there. Throws `std::system_error`.
    RateServer(const Path& path, Handlers handlers);
    ~RateServer();
    RateServer(const RateServer&) = delete;
    RateServer& operator=(const RateServer&) = delete;

private:
    void run();
    void serve(int caller);
    /// The answer line, without its newline.
    std::string answer(const std::optional<std::string>& line);

    const Path path_;
    const Handlers handlers_;
    Descriptor listener_;
    Descriptor wakeRead_;
    Descriptor wakeWrite_;
    std::thread thread_;
};

} // namespace lumivar::platform
