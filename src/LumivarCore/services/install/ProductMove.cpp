/*
 * Brings over the settings and the opening at login of the same role's app under the legacy ID
 * prefix, and answers lines that tell what happened. `atLaunch` stops the old app, copies its
 * settings, writes this app's agent and only then removes the old one. The mark under `doneKey` is
 * set last, so a move that stopped early runs again at a later launch.
 */
#include "LumivarCore/services/install/ProductMove.h"

#include <fmt/format.h>

namespace lumivar::ProductMove {
namespace {

using platform::Defaults;

constexpr const char* doneKey = "ZURMovedFrom";
// Keys that start like this stay behind, `doneKey` among them: if copied, it would mark this move
// as done before it is.
constexpr std::string_view bookkeepingPrefix = "ZUR";

/// What this app has stored already stays.
std::string copySettings(const std::string& old, const Installation& installation) {
    const Defaults::Values earlier = Defaults(Defaults::fileOf(old, installation.folders)).all();
    std::vector<std::string> copied;
    installation.defaults.change([&](Defaults::Values& values) {
        // `emplace` adds a key only where none is stored and tells whether it did. A second run
        // therefore overwrites nothing and lists only what is new.
        for (const auto& [key, value] : earlier)
            if (!key.starts_with(bookkeepingPrefix) && values.emplace(key, value).second) copied.push_back(key);
    });
    if (copied.empty()) return fmt::format("move: no settings of {} to copy", old);
    return fmt::format("move: {} settings copied from {}: {}", copied.size(), old, fmt::join(copied, ", "));
}

/// A build that wrote no autostart entry yet opened at login through its unit alone, where the desktop let it.
bool openedAtLogin(const KeepAliveAgent& agent) {
    std::error_code ignored;
    return std::filesystem::exists(agent.file, ignored) &&
           (!std::filesystem::exists(agent.entry, ignored) || platform::LoginEntry::enabled(agent.entry));
}

bool opensAtLogin(const KeepAliveAgent& agent, const std::optional<platform::Path>& executable) {
    // Success is read back from the agent as well, not just taken from the write. Without an
    // executable nothing is written.
    return executable && !agent.write(*executable).failure && agent.installedExecutable() == executable;
}

} // namespace

std::vector<std::string> atLaunch(AppRole role, const KeepAliveAgent& agent, bool oneOff,
                                  const Installation& installation) {
    if (oneOff || installation.identity.idPrefix == Product::legacyIDPrefix || !installation.bundle.identifier() ||
        installation.defaults.text(doneKey))
        return {};

    const std::string old = fmt::format("{}.{}", Product::legacyIDPrefix, rawValue(role));
    const KeepAliveAgent oldAgent(old, std::nullopt, std::nullopt, agent.file.parent_path(), agent.entry.parent_path());
    std::vector<std::string> lines;

    // The unit goes first, as one still loaded could start again what `endCopies` ends. Both come
    // before the copy, so that the old app is not still changing its settings.
    oldAgent.unload(installation.manager);
    installation.endCopies(old);
    if (oldAgent.loadedExecutable(installation.manager))
        lines.push_back(fmt::format("move: systemd's user manager still has {}'s unit loaded; it goes at logout", old));

    lines.push_back(copySettings(old, installation));

    if (openedAtLogin(oldAgent)) {
        if (!opensAtLogin(agent, installation.bundle.executable())) {
            lines.emplace_back(
                "move: Open at login not carried over (no user unit written); trying again at the next launch");
            // Leaves before the old agent is removed and the mark is set, so the next launch still
            // finds the old unit and tries again.
            return lines;
        }
        lines.push_back(fmt::format("move: {}'s user unit replaced by this app's; Open at login carried over", old));
    }
    oldAgent.remove();
    installation.defaults.set(doneKey, old);
    return lines;
}

} // namespace lumivar::ProductMove
