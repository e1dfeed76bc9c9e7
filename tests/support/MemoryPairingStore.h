/*
 * Keeps pairing keys and names in a map by id, behind a guard that each access goes through.
 * `save` writes an entry, `key` and `pairs` read them, and `remove` drops one.
 */
#pragma once

#include "Base/Guarded.h"
#include "LumivarCore/transport/PairingStoring.h"

#include <algorithm>
#include <atomic>
#include <map>

namespace lumivar::test {

/// Pairing keys that live and die with this object. Any thread may call.
class MemoryPairingStore final : public PairingStoring {
public:
    /// Plays a keychain that keeps nothing new.
    std::atomic<bool> refusesToSave = false;

    std::optional<Bytes> key(const std::string& id) override {
        return entries_.with([&](const Entries& entries) {
            return entries.contains(id) ? std::optional(entries.at(id).key) : std::nullopt;
        });
    }

    bool save(const Bytes& key, const std::string& id, const std::string& name) override {
        // A refusal leaves an entry already stored under this id as it was; reading and removing
        // still work.
        if (refusesToSave) return false;
        // Saving under a known id replaces both its key and its name.
        entries_.with([&](Entries& entries) { entries[id] = {key, name}; });
        return true;
    }

    void remove(const std::string& id) override {
        entries_.with([&](Entries& entries) { entries.erase(id); });
    }

    std::vector<PairedPeer> pairs() override {
        std::vector<PairedPeer> peers;
        for (const auto& [id, entry] : entries_.get())
            peers.push_back({id, entry.name});
        // The map yields ids in order and the sort is stable, so peers with the same name stay
        // ordered by id.
        std::ranges::stable_sort(peers, {}, &PairedPeer::name);
        return peers;
    }

private:
    struct Entry {
        Bytes key;
        std::string name;
    };
    using Entries = std::map<std::string, Entry>;

    Guarded<Entries> entries_;
};

} // namespace lumivar::test
