/*
 * Hands out one shared loop under a mutex and replaces it once it reports itself broken.
 */
#include "Platform/pipewire/PipeWireConnection.h"

#include "Platform/pipewire/PipeWireLoop.h"

namespace lumivar::platform {

PipeWireConnection::PipeWireConnection(std::string name) : name_(std::move(name)) {}
PipeWireConnection::~PipeWireConnection() = default;

std::shared_ptr<PipeWireLoop> PipeWireConnection::get() {
    const std::lock_guard lock(mutex_);
    // Connecting under the mutex keeps two callers from making two loops; a failure leaves null,
    // so the next call tries again.
    if (!loop_ || loop_->broken()) loop_ = PipeWireLoop::connect(name_);
    return loop_;
}

bool PipeWireConnection::lost() const {
    const std::lock_guard lock(mutex_);
    return loop_ && loop_->broken();
}

} // namespace lumivar::platform
