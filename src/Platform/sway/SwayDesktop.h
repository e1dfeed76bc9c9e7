#pragma once

#include "Platform/desktop/DesktopCarrier.h"
#include "Platform/posix/Files.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace lumivar::platform {

/// sway 1.8 or later: its IPC socket for the outputs and what runs in front, wlroots' screen copy, virtual pointer and
/// virtual keyboard on a Wayland connection of our own, and our windows through Qt's own Wayland platform.
class SwayDesktop final : public DesktopCarrier {
public:
    /// `socket` is sway's IPC socket, as SWAYSOCK names it.
    explicit SwayDesktop(Path socket) : socket_(std::move(socket)) {}

    // An X window would live in Xwayland, if sway runs one, where neither the pointer lock nor the shortcuts are held.
    std::string qtPlatform() const override { return "wayland"; }
    Sender sender(const QueueRef& main) const override;
    Receiver receiver(const QueueRef& main) const override;

    /// The program of the focused window in an answer to get_tree: its Wayland application identifier, or its X class.
    static std::optional<std::string> focusedApplication(const nlohmann::json& tree);

private:
    Path socket_;
};

} // namespace lumivar::platform
