#include "Platform/x11/X11WindowManager.h"

#include "Platform/x11/WindowProperty.h"

#include <QGuiApplication>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

namespace lumivar::platform {

namespace {

constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
constexpr unsigned long addState = 1;
/// A request in a pager's name counts as the user's own, so focus-stealing prevention lets it pass.
constexpr unsigned long fromPager = 2;

/// Xlib's own is a macro.
void destroyImage(XImage* image) {
    XDestroyImage(image);
}

} // namespace

X11WindowManager::X11WindowManager(QueueRef main)
    : pump_(connection_, std::move(main), [this](XEvent& event) {
          if (event.type != PropertyNotify) return;
          const Atom changed = event.xproperty.atom;
          if (changed == atom("_NET_CURRENT_DESKTOP") || changed == atom("_NET_ACTIVE_WINDOW")) changed_.emit();
      }) {
    XSelectInput(connection_.get(), connection_.root(), PropertyChangeMask);
    finishRequests();
}

void X11WindowManager::prepare(WindowID window, bool onAllDesktops) {
    // The toolkit promises to report each redraw after a resize, and would leave the window manager waiting for it.
    const auto offered = property(window, "WM_PROTOCOLS");
    std::vector<Atom> protocols(offered.begin(), offered.end());
    std::erase(protocols, atom("_NET_WM_SYNC_REQUEST"));
    XSetWMProtocols(connection_.get(), window, protocols.data(), static_cast<int>(protocols.size()));

    // X repeats a held key as a release and a press, which the toolkit tells from the key coming up only if the press
    // has arrived by then; on a busy computer it has not. Presses alone cannot be mistaken.
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        XkbSetDetectableAutoRepeat(x11->display(), True, nullptr);

    if (onAllDesktops) {
        const unsigned long desktop = allDesktops;
        XChangeProperty(connection_.get(), window, atom("_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&desktop), 1);
    }
    finishRequests();
}

void X11WindowManager::keepOffTaskbar(WindowID window) {
    const Atom skipped[] = {atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(connection_.get(), window, &attributes) && attributes.map_state != IsUnmapped) {
        ask(window, "_NET_WM_STATE", {addState, skipped[0], skipped[1], fromPager});
    } else {
        // The window manager reads the states of a window as it maps it, and takes them away when it is withdrawn; the
        // toolkit keeps the states that it does not set itself.
        const auto held = property(window, "_NET_WM_STATE");
        std::vector<Atom> states(held.begin(), held.end());
        for (const Atom state : skipped)
            if (std::ranges::count(states, state) == 0) states.push_back(state);
        XChangeProperty(connection_.get(), window, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
    }
    finishRequests();
}

WindowManager::PanelColours X11WindowManager::panelColours() {
    PanelColours colours;
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(XDefaultScreen(connection_.get()));
    // Foreground, error, warning and success, each as red, green and blue of 16 bits.
    if (const Window tray = XGetSelectionOwner(connection_.get(), atom(selection.c_str())); tray != None)
        if (const auto published = property(tray, "_NET_SYSTEM_TRAY_COLORS"); published.size() >= 3)
            colours.ink =
                (published[0] >> 8 & 0xFF) << 16 | (published[1] >> 8 & 0xFF) << 8 | (published[2] >> 8 & 0xFF);
    for (const std::uint32_t window : property(connection_.root(), "_NET_CLIENT_LIST"))
        if (std::ranges::count(property(window, "_NET_WM_WINDOW_TYPE"), atom("_NET_WM_WINDOW_TYPE_DOCK")) > 0) {
            colours.background = mostCommonColour(window);
            if (colours.background) break;
        }
    finishRequests();
    return colours;
}

std::optional<std::uint32_t> X11WindowManager::mostCommonColour(unsigned long window) {
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = None;
    if (!XGetWindowAttributes(connection_.get(), window, &attributes) || attributes.map_state != IsViewable ||
        attributes.depth < 24 ||
        !XTranslateCoordinates(connection_.get(), window, connection_.root(), 0, 0, &x, &y, &child))
        return std::nullopt;
    // What the screen shows there, the panel's own drawing and that of its applets alike.
    const X11Owned<XImage, destroyImage> image(XGetImage(connection_.get(), connection_.root(), x, y, attributes.width,
                                                         attributes.height, AllPlanes, ZPixmap));
    if (!image) return std::nullopt;
    std::map<std::uint32_t, int> counts;
    for (int row = 0; row < image->height; ++row)
        for (int column = 0; column < image->width; ++column)
            ++counts[static_cast<std::uint32_t>(XGetPixel(image.get(), column, row)) & 0xFFFFFF];
    if (counts.empty()) return std::nullopt;
    return std::ranges::max_element(counts, {}, &std::pair<const std::uint32_t, int>::second)->first;
}

bool X11WindowManager::isOnCurrentDesktop(WindowID window) {
    const auto states = property(window, "_NET_WM_STATE");
    if (std::ranges::count(states, atom("_NET_WM_STATE_HIDDEN")) > 0) return false;
    const auto own = number(window, "_NET_WM_DESKTOP");
    const auto current = number(connection_.root(), "_NET_CURRENT_DESKTOP");
    return !own || !current || *own == allDesktops || own == current;
}

void X11WindowManager::activate(WindowID window) {
    if (isRunning()) {
        const auto desktop = number(window, "_NET_WM_DESKTOP");
        if (desktop && desktop != allDesktops) ask(connection_.root(), "_NET_CURRENT_DESKTOP", {*desktop, CurrentTime});
        ask(window, "_NET_ACTIVE_WINDOW", {fromPager, CurrentTime});
    } else {
        XRaiseWindow(connection_.get(), window);
        XSetInputFocus(connection_.get(), window, RevertToPointerRoot, CurrentTime);
    }
    finishRequests();
}

void X11WindowManager::makeFullScreen(WindowID window) {
    ask(window, "_NET_WM_STATE", {addState, atom("_NET_WM_STATE_FULLSCREEN"), None, fromPager});
    finishRequests();
}

void X11WindowManager::setAside(WindowID window) {
    if (isRunning()) {
        XIconifyWindow(connection_.get(), window, XDefaultScreen(connection_.get()));
    } else {
        // Nothing could bring back a hidden window, while a click on a lowered one does.
        XLowerWindow(connection_.get(), window);
        XSetInputFocus(connection_.get(), PointerRoot, RevertToPointerRoot, CurrentTime);
    }
    finishRequests();
}

bool X11WindowManager::switchDesktop(Direction direction) {
    const unsigned long count = number(connection_.root(), "_NET_NUMBER_OF_DESKTOPS").value_or(1);
    const auto current = number(connection_.root(), "_NET_CURRENT_DESKTOP");
    if (count < 2 || !current || !isRunning()) return false;
    const unsigned long step = direction == Direction::right ? 1 : count - 1;
    ask(connection_.root(), "_NET_CURRENT_DESKTOP", {(*current + step) % count, CurrentTime});
    finishRequests();
    return true;
}

bool X11WindowManager::prefersReducedMotion() {
    const std::string selection = "_XSETTINGS_S" + std::to_string(XDefaultScreen(connection_.get()));
    const Window owner = XGetSelectionOwner(connection_.get(), atom(selection.c_str()));
    pump_.drainSoon();
    if (owner == None) return false;

    // An XSETTINGS integer is its name, four bytes that count its changes, and four bytes of value.
    constexpr std::string_view name = "Gtk/EnableAnimations";
    const auto settings = property(owner, "_XSETTINGS_SETTINGS");
    const auto after = std::ranges::search(settings, name, [](std::uint32_t byte, char letter) {
                           return byte == static_cast<unsigned char>(letter);
                       }).end();
    return settings.end() - after >= 8 && std::count(after + 4, after + 8, 0U) == 4;
}

std::optional<std::string> X11WindowManager::frontApplication() {
    const auto window = number(connection_.root(), "_NET_ACTIVE_WINDOW");
    if (!window || window == None) return std::nullopt;
    // The name of the instance and that of the class, each ended by a zero.
    const auto names = property(*window, "WM_CLASS");
    const auto between = std::ranges::find(names, 0U);
    if (between == names.end()) return std::nullopt;
    return std::string(between + 1, std::find(between + 1, names.end(), 0U));
}

/// A window manager that has died leaves its mark on the root window, but not on its own.
bool X11WindowManager::isRunning() {
    const auto mark = number(connection_.root(), "_NET_SUPPORTING_WM_CHECK");
    return mark && number(*mark, "_NET_SUPPORTING_WM_CHECK") == mark;
}

unsigned long X11WindowManager::atom(const char* name) {
    return XInternAtom(connection_.get(), name, False);
}

std::vector<std::uint32_t> X11WindowManager::property(unsigned long window, const char* name) {
    auto items = windowProperty(connection_, window, name);
    pump_.drainSoon();
    return items;
}

std::optional<std::uint32_t> X11WindowManager::number(unsigned long window, const char* name) {
    const auto items = property(window, name);
    if (items.empty()) return std::nullopt;
    return items.front();
}

void X11WindowManager::ask(unsigned long window, const char* request, std::initializer_list<unsigned long> arguments) {
    XEvent event{};
    event.xclient = {.type = ClientMessage, .window = window, .message_type = atom(request), .format = 32};
    std::ranges::copy(arguments, event.xclient.data.l);
    XSendEvent(connection_.get(), connection_.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

/// A window may be gone, or not yet on the screen, by the time a request about it arrives.
void X11WindowManager::finishRequests() {
    connection_.forgetErrors();
    pump_.drainSoon();
}

} // namespace lumivar::platform
