#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace lumivar::platform {

class PipeWireLoop;

/// The connection that a backend keeps between its uses, made on first use and made afresh once the daemon has gone
/// away, as it does when it restarts under a session. Any thread, but not with the loop locked.
class PipeWireConnection {
public:
    explicit PipeWireConnection(std::string name);
    ~PipeWireConnection();
    PipeWireConnection(const PipeWireConnection&) = delete;
    PipeWireConnection& operator=(const PipeWireConnection&) = delete;

    /// Null while no daemon answers.
    std::shared_ptr<PipeWireLoop> get();
    /// The connection was made and its daemon has gone since.
    bool lost() const;

private:
    const std::string name_;
    mutable std::mutex mutex_;
    std::shared_ptr<PipeWireLoop> loop_;
};

} // namespace lumivar::platform
