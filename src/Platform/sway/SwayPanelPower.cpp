/*
 * Asks sway over one IPC connection whether its panels are dark, and switches them all together.
 * The connection is tried once, in the constructor; if that fails, ipc_ stays empty and each later
 * call answers false. Failures are logged and not thrown on.
 */
#include "Platform/sway/SwayPanelPower.h"

#include "Base/Log.h"

#include <chrono>

namespace lumivar::platform {

SwayPanelPower::SwayPanelPower(const Path& socket) {
    try {
        ipc_.emplace(socket, std::chrono::seconds(2));
    } catch (const std::exception& failure) {
        logLine(std::string("power: sway's IPC socket does not answer, so the panels stay lit: ") + failure.what());
    }
}

bool SwayPanelPower::asleep() {
    if (!ipc_) return false;
    try {
        const nlohmann::json outputs = ipc_->ask(SwayIpc::Request::getOutputs);
        // Stays false when no output is active, so an empty list does not count as asleep.
        bool any = false;
        for (const nlohmann::json& output : outputs.is_array() ? outputs : nlohmann::json::array()) {
            if (!output.is_object() || !output.value("active", false)) continue;
            // An output that reports no power state counts as lit.
            if (output.value("power", true)) return false;
            any = true;
        }
        return any;
    } catch (const std::exception& failure) {
        logLine(std::string("power: ") + failure.what());
        return false;
    }
}

bool SwayPanelPower::power(bool on) {
    if (!ipc_) return false;
    try {
        ipc_->run(on ? "output * power on" : "output * power off");
        return true;
    } catch (const std::exception& failure) {
        logLine(std::string("power: ") + failure.what());
        return false;
    }
}

} // namespace lumivar::platform
