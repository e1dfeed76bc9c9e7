#include "Platform/x11/displays/WindowRescue.h"

#include "Platform/x11/WindowProperty.h"

#include "Base/Clock.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <thread>

namespace lumivar::platform {
namespace {

constexpr long removeState = 0;
constexpr long addState = 1;
/// A request in a pager's name counts as the user's own, so the window manager does not second-guess it.
constexpr long fromPager = 2;
/// `_NET_MOVERESIZE_WINDOW`: the frame's top left corner goes to x and y, and all four values count.
constexpr long northWestWithAllValues = NorthWestGravity | 0xF << 8 | fromPager << 12;
/// How long the window manager may take to handle the requests that take maximised windows out of that state; it
/// answers within a few milliseconds, and one that has not by then gets the moves all the same.
constexpr Duration releasePatience = 250ms;
constexpr Duration releasePoll = 5ms;

long area(Rect rect) {
    return static_cast<long>(rect.width) * rect.height;
}

int clamped(int position, int length, int from, int to) {
    return std::max(from, std::min(position, to - length));
}

} // namespace

std::optional<Rect> WindowRescue::placeOf(Rect frame, Rect leaving, const std::vector<Stay>& staying) {
    if (staying.empty()) return std::nullopt;
    // A window that lies half on the display that goes stays where it is.
    const Stay* home = nullptr;
    long most = area(frame.intersected(leaving));
    for (const Stay& display : staying)
        if (const long held = area(frame.intersected(display.before)); held > 0 && held >= most) {
            most = held;
            home = &display;
        }
    if (most == 0 || (home && home->before == home->after)) return std::nullopt;

    const Stay& to = home ? *home : staying.front();
    const Rect from = home ? home->before : leaving;
    const Rect room = to.usable.empty() ? to.after : to.usable;
    const Size size{std::min(frame.width, room.width), std::min(frame.height, room.height)};
    return Rect{clamped(to.after.x + frame.x - from.x, size.width, room.x, room.right()),
                clamped(to.after.y + frame.y - from.y, size.height, room.y, room.bottom()), size.width, size.height};
}

WindowRescue::WindowRescue(X11Connection& connection) : connection_(connection) {
    const auto desktop = windowProperty(connection_, connection_.root(), "_NET_CURRENT_DESKTOP");
    const auto areas = windowProperty(connection_, connection_.root(), "_NET_WORKAREA");
    // Four values for each virtual desktop.
    if (const std::size_t at = 4 * (desktop.empty() ? 0 : desktop.front()); at + 4 <= areas.size())
        workArea_ = {static_cast<int>(areas[at]), static_cast<int>(areas[at + 1]), static_cast<int>(areas[at + 2]),
                     static_cast<int>(areas[at + 3])};

    const auto skipped = {atom("_NET_WM_WINDOW_TYPE_DOCK"), atom("_NET_WM_WINDOW_TYPE_DESKTOP")};
    const auto keeping = {atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                          atom("_NET_WM_STATE_FULLSCREEN")};
    for (const unsigned long id : windowProperty(connection_, connection_.root(), "_NET_CLIENT_LIST")) {
        const auto types = windowProperty(connection_, id, "_NET_WM_WINDOW_TYPE");
        if (std::ranges::any_of(skipped, [&](unsigned long type) { return std::ranges::count(types, type) > 0; }))
            continue;
        XWindowAttributes attributes{};
        ::Window child = None;
        Window window{.id = id};
        if (!XGetWindowAttributes(connection_.get(), id, &attributes) ||
            !XTranslateCoordinates(connection_.get(), id, connection_.root(), 0, 0, &window.frame.x, &window.frame.y,
                                   &child))
            continue;
        const Extents extents = extentsOf(id);
        window.frame = Rect::between(window.frame.x - extents.left, window.frame.y - extents.top,
                                     window.frame.x + attributes.width + extents.right,
                                     window.frame.y + attributes.height + extents.bottom);
        // The two maximised states first, so that they travel in one message.
        const auto states = windowProperty(connection_, id, "_NET_WM_STATE");
        for (const unsigned long state : keeping)
            if (std::ranges::count(states, state) > 0) window.held.push_back(state);
        windows_.push_back(std::move(window));
    }
    connection_.forgetErrors();
}

void WindowRescue::apply(Rect leaving, std::vector<Stay> staying) {
    for (Stay& display : staying) {
        // The panels keep their places on a display that moves; the window manager has not told their new ones yet.
        const Rect free = workArea_.intersected(display.before);
        display.usable = free.translated(display.after.x - display.before.x, display.after.y - display.before.y);
    }
    std::vector<std::pair<const Window*, Rect>> moves;
    for (const Window& window : windows_)
        if (const auto to = placeOf(window.frame, leaving, staying)) moves.emplace_back(&window, *to);

    // A maximised window keeps to its place; taken out of that state, moved, and maximised again, it fills its new
    // display. Its frame differs out of that state (xfwm4 gives a maximised window no border), and the size of the
    // move is the window's within the frame that it has then.
    std::vector<const Window*> released;
    for (const auto& [window, to] : moves)
        if (!window->held.empty()) {
            changeStates(*window, removeState);
            released.push_back(window);
        }
    awaitReleased(released);
    for (const auto& [window, to] : moves) {
        move(*window, to);
        if (!window->held.empty()) changeStates(*window, addState);
    }
    connection_.forgetErrors();
}

WindowRescue::Extents WindowRescue::extentsOf(unsigned long window) const {
    // Left, right, top and bottom.
    auto extents = windowProperty(connection_, window, "_NET_FRAME_EXTENTS");
    extents.resize(4, 0);
    return {static_cast<int>(extents[0]), static_cast<int>(extents[1]), static_cast<int>(extents[2]),
            static_cast<int>(extents[3])};
}

void WindowRescue::changeStates(const Window& window, long action) const {
    // xfwm4 leaves a window that is given its two maximised states one at a time, in two messages, unmaximised.
    for (std::size_t at = 0; at < window.held.size(); at += 2) {
        const long second = at + 1 < window.held.size() ? static_cast<long>(window.held[at + 1]) : None;
        ask(window.id, "_NET_WM_STATE", {action, static_cast<long>(window.held[at]), second, fromPager});
    }
}

void WindowRescue::awaitReleased(const std::vector<const Window*>& windows) const {
    const auto releasedAll = [&] {
        return std::ranges::all_of(windows, [&](const Window* window) {
            const auto states = windowProperty(connection_, window->id, "_NET_WM_STATE");
            return std::ranges::none_of(window->held,
                                        [&](unsigned long held) { return std::ranges::count(states, held) > 0; });
        });
    };
    const Instant deadline = Clock::now() + releasePatience;
    while (!windows.empty() && !releasedAll() && Clock::now() < deadline)
        std::this_thread::sleep_for(releasePoll);
}

void WindowRescue::move(const Window& window, Rect to) const {
    const Extents extents = extentsOf(window.id);
    ask(window.id, "_NET_MOVERESIZE_WINDOW",
        {northWestWithAllValues, to.x, to.y, to.width - extents.left - extents.right,
         to.height - extents.top - extents.bottom});
}

unsigned long WindowRescue::atom(const char* name) const {
    return XInternAtom(connection_.get(), name, False);
}

void WindowRescue::ask(unsigned long window, const char* request, std::vector<long> arguments) const {
    XEvent event{};
    event.xclient = {.type = ClientMessage, .window = window, .message_type = atom(request), .format = 32};
    std::ranges::copy(arguments, event.xclient.data.l);
    XSendEvent(connection_.get(), connection_.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace lumivar::platform
