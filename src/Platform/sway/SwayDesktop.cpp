/*
 * Puts together what a sending and a receiving desktop need on sway, and finds the focused program
 * in sway's window tree. Both sides make objects of their own from the same socket path, so they
 * share no displays object. In the sender, the screen source and the input sink are made from one
 * displays object, which is handed over along with them.
 */
#include "Platform/sway/SwayDesktop.h"

#include "Platform/sway/SwayCursorSource.h"
#include "Platform/sway/SwayDisplays.h"
#include "Platform/sway/SwayInputIdle.h"
#include "Platform/sway/SwayInputSink.h"
#include "Platform/sway/SwayIpc.h"
#include "Platform/sway/SwayPanelPower.h"
#include "Platform/sway/SwayScreenSource.h"
#include "Platform/wayland/WaylandWindowManager.h"

#include <chrono>

namespace lumivar::platform {

std::optional<std::string> SwayDesktop::focusedApplication(const nlohmann::json& tree) {
    if (!tree.is_object()) return std::nullopt;
    if (tree.value("focused", false) && tree.value("type", "") == "con") {
        // An X window has a null app_id in sway's tree, so the test for a string sends it on to
        // its class.
        if (const auto id = tree.find("app_id"); id != tree.end() && id->is_string()) return id->get<std::string>();
        const nlohmann::json properties = tree.value("window_properties", nlohmann::json::object());
        if (const auto x = properties.find("class"); x != properties.end() && x->is_string())
            return x->get<std::string>();
        return std::nullopt;
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        const nlohmann::json nodes = tree.value(children, nlohmann::json::array());
        for (const nlohmann::json& node : nodes.is_array() ? nodes : nlohmann::json::array())
            if (auto found = focusedApplication(node)) return found;
    }
    return std::nullopt;
}

DesktopCarrier::Sender SwayDesktop::sender(const QueueRef& main) const {
    Sender sender;
    auto displays = std::make_unique<SwayDisplays>(socket_, main);
    sender.screen = std::make_unique<SwayScreenSource>(*displays);
    sender.cursor = std::make_unique<SwayCursorSource>();
    sender.input = std::make_unique<SwayInputSink>(*displays, main);
    sender.windowManager = std::make_unique<WaylandWindowManager>(main);
    sender.panels = std::make_unique<SwayPanelPower>(socket_);
    // Holds a copy of the path, so it does not depend on this object's life, and connects anew for
    // each question. A failure on the way gives nothing instead of an exception.
    sender.frontApplication = [socket = socket_]() -> std::optional<std::string> {
        try {
            return focusedApplication(SwayIpc(socket, std::chrono::seconds(1)).ask(SwayIpc::Request::getTree));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    // Moved last, since the lines above still need it. The move hands over the pointer and leaves
    // the object where it is, so references to it stay valid.
    sender.displays = std::move(displays);
    return sender;
}

DesktopCarrier::Receiver SwayDesktop::receiver(const QueueRef& main) const {
    return {std::make_unique<SwayDisplays>(socket_, main), std::make_unique<SwayInputIdle>(main),
            std::make_unique<WaylandWindowManager>(main), std::make_unique<SwayPanelPower>(socket_)};
}

} // namespace lumivar::platform
