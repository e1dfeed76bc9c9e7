/*
 * Feeds small trees to focusedApplication and checks which program it names, with no sway running.
 */
#include "Platform/sway/SwayDesktop.h"

#include <gtest/gtest.h>

namespace lumivar::platform {
namespace {

TEST(SwayDesktop, NamesTheProgramOfTheFocusedWindow) {
    // Trimmed from sway's tree: outputs, workspaces, a tiled Wayland window, a floating X one.
    const auto tree = [](bool waylandFocused) {
        // The flag focuses exactly one of the two windows. The X window sits under floating_nodes,
        // so a search through nodes alone would miss it.
        return nlohmann::json::parse(R"({"type": "root", "focused": false, "nodes": [
          {"type": "output", "name": "HEADLESS-1", "focused": false, "nodes": [
            {"type": "workspace", "name": "1", "focused": false, "nodes": [
              {"type": "con", "app_id": "org.gnome.TextEditor", "focused": )" +
                                     std::string(waylandFocused ? "true" : "false") + R"(, "nodes": []}],
             "floating_nodes": [
              {"type": "floating_con", "focused": false, "nodes": []},
              {"type": "con", "app_id": null, "window_properties": {"class": "Gimp"}, "focused": )" +
                                     std::string(waylandFocused ? "false" : "true") + R"(, "nodes": []}]}]}]})");
    };
    EXPECT_EQ(SwayDesktop::focusedApplication(tree(true)), "org.gnome.TextEditor");
    // An X window has a null app_id, so its name has to come from the class in window_properties.
    EXPECT_EQ(SwayDesktop::focusedApplication(tree(false)), "Gimp");
    // A focused workspace with no window names no program.
    EXPECT_EQ(SwayDesktop::focusedApplication(nlohmann::json::parse(R"({"type": "workspace", "focused": true})")),
              std::nullopt);
    // Something that is not a tree node gives no name and must not throw.
    EXPECT_EQ(SwayDesktop::focusedApplication(nlohmann::json::array()), std::nullopt);
}

} // namespace
} // namespace lumivar::platform
