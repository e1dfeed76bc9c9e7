#pragma once

#include "Platform/posix/Files.h"
#include "Platform/power/PanelPower.h"
#include "Platform/sway/SwayIpc.h"

#include <optional>

namespace lumivar::platform {

/// Switches sway's outputs off and on through its IPC socket. sway blanks nothing of its own accord (an idle daemon
/// beside it does, which nothing can ask to wait), so there is no hold to take. Main queue.
class SwayPanelPower final : public PanelPower {
public:
    /// Without a sway that answers at `socket`, the panels count as awake.
    explicit SwayPanelPower(const Path& socket);

    bool canSleep() const override { return ipc_.has_value(); }
    /// Every output is off.
    bool asleep() override;
    void sleep() override { power(false); }
    bool wake() override { return power(true); }
    PowerHold keepAwake(const std::string&, const std::string&) override { return {}; }

private:
    bool power(bool on);

    std::optional<SwayIpc> ipc_;
};

} // namespace lumivar::platform
