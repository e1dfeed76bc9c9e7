/*
 * Answers two questions about the running session, each over a short connection of its own: which
 * version sway reports over IPC, and which interfaces the Wayland compositor announces. Failures
 * to connect come back as an empty result.
 */
#include "Platform/sway/SwayProbe.h"

#include "Platform/sway/SwayIpc.h"

#include <wayland-client.h>

#include <chrono>
#include <memory>
#include <system_error>

namespace lumivar::platform::SwayProbe {
namespace {

/// A sway that takes longer than this to tell its version is not one that the launch waits for.
constexpr auto patience = std::chrono::seconds(2);

// The string belongs to libwayland and lasts only for the call, so it is copied into the vector.
void announced(void* names, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    static_cast<std::vector<std::string>*>(names)->emplace_back(interface);
}
// Needed though it does nothing: libwayland aborts when an event has no handler.
void withdrawn(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener registryListener{announced, withdrawn};

} // namespace

std::optional<Version> version(const Path& socket) {
    try {
        SwayIpc ipc(socket, patience);
        const nlohmann::json answer = ipc.ask(SwayIpc::Request::getVersion);
        if (!answer.is_object() || !answer.contains("major") || !answer["major"].is_number_integer() ||
            !answer.contains("minor") || !answer["minor"].is_number_integer())
            return std::nullopt;
        return Version{.major = answer["major"].get<int>(), .minor = answer["minor"].get<int>()};
    } catch (const std::system_error&) {
    } catch (const SwayIpcError&) {
    }
    return std::nullopt;
}

std::vector<std::string> globals() {
    const std::unique_ptr<wl_display, decltype(&wl_display_disconnect)> display(wl_display_connect(nullptr),
                                                                                wl_display_disconnect);
    if (!display) return {};
    std::vector<std::string> names;
    wl_registry* registry = wl_display_get_registry(display.get());
    wl_registry_add_listener(registry, &registryListener, &names);
    // The compositor announces its globals before it answers the roundtrip, so names is complete
    // once this returns 0 or more.
    const bool answered = wl_display_roundtrip(display.get()) >= 0;
    // The registry has to go before display disconnects at the end of the scope.
    wl_registry_destroy(registry);
    if (!answered) return {};
    return names;
}

} // namespace lumivar::platform::SwayProbe
