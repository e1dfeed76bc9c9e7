#pragma once

#include "Base/Bytes.h"

#include <optional>
#include <string>
#include <vector>

namespace lumivar {

struct PairedPeer {
    std::string id;
    std::string name;

    bool operator==(const PairedPeer&) const = default;
};

/// Keeps the pairing key of each peer. Any thread may call, but a call may block for seconds, so the main queue
/// does not.
class PairingStoring {
public:
    virtual ~PairingStoring() = default;

    virtual std::optional<Bytes> key(const std::string& id) = 0;
    /// Stores or replaces the peer's key and name; false when they could not be kept.
    [[nodiscard]] virtual bool save(const Bytes& key, const std::string& id, const std::string& name) = 0;
    virtual void remove(const std::string& id) = 0;
    /// Every peer, sorted by name.
    virtual std::vector<PairedPeer> pairs() = 0;
};

} // namespace lumivar
