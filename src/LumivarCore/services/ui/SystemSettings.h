#pragma once

/// The pages of the desktop's own settings that the app sends the user to. Main thread.
namespace lumivar::SystemSettings {

enum class Page { displays, network, privacy, accessibility, microphone, camera, loginItems, users, power };

/// Whether a program that shows the page is installed.
bool has(Page page);
/// A failure is logged.
void open(Page page);

} // namespace lumivar::SystemSettings
