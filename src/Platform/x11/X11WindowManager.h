#pragma once

#include "Base/Queue.h"
#include "Platform/windowmanager/WindowManager.h"
#include "Platform/x11/X11Connection.h"
#include "Platform/x11/X11EventPump.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::platform {

/// Speaks EWMH to the window manager, and does the little that is needed itself where none runs.
class X11WindowManager final : public WindowManager {
public:
    /// Throws `X11Error`.
    explicit X11WindowManager(QueueRef main);

    NativeWindow nativeWindow(WindowID window) override { return {NativeWindow::X11{window}}; }
    void prepare(WindowID window, bool onAllDesktops) override;
    void keepOffTaskbar(WindowID window) override;
    /// The tray's ink from the colours that XEmbed's tray manager publishes, which the panels of XFCE and MATE take
    /// from their theme; the panel's own colour from what a panel window shows.
    PanelColours panelColours() override;
    bool isOnCurrentDesktop(WindowID window) override;
    void activate(WindowID window) override;
    void makeFullScreen(WindowID window) override;
    void setAside(WindowID window) override;
    bool switchDesktop(Direction direction) override;
    bool prefersReducedMotion() override;

    /// The class of the active window, which names its program.
    std::optional<std::string> frontApplication();

private:
    bool isRunning();
    unsigned long atom(const char* name);
    /// The items of a property, whatever their width.
    std::vector<std::uint32_t> property(unsigned long window, const char* name);
    std::optional<std::uint32_t> number(unsigned long window, const char* name);
    void ask(unsigned long window, const char* request, std::initializer_list<unsigned long> arguments);
    void finishRequests();
    /// The colour that most of the window's pixels have on the screen.
    std::optional<std::uint32_t> mostCommonColour(unsigned long window);

    X11Connection connection_;
    X11EventPump pump_;
};

} // namespace lumivar::platform
