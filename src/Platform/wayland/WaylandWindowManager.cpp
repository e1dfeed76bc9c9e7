/*
 * Carries out window requests on a Wayland desktop, partly through Qt and partly through the
 * compositor's own protocols. Callers name a window by its ID; `find` turns that into a Qt window,
 * and `surfaceOf` into the surface that the protocols need. The protocol objects are bound at the
 * first lock or hold, by `globals`, and kept from then on. Focus changes from Qt drive
 * `focusMoved`, which notices when a window that was set aside comes back.
 */
#include "Platform/wayland/WaylandWindowManager.h"

#include "Base/Log.h"
#include "Platform/wayland/WaylandGlobals.h"
#include "Platform/wayland/WaylandPointerLock.h"
#include "Platform/wayland/WaylandShortcutsInhibitor.h"

#include <gio/gio.h>

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

namespace lumivar::platform {
namespace {

constexpr const char* interfaceSchema = "org.gnome.desktop.interface";
constexpr const char* animationsKey = "enable-animations";

// Without a window this asks for what belongs to the whole connection, such as the display. Null
// when Qt has no native interface or does not know the name.
void* nativeResource(const char* name, QWindow* window = nullptr) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native) return nullptr;
    return window ? native->nativeResourceForWindow(name, window) : native->nativeResourceForIntegration(name);
}

wl_surface* surfaceOf(QWindow* window) {
    return window ? static_cast<wl_surface*>(nativeResource("surface", window)) : nullptr;
}

class Lock final : public WindowManager::PointerLock {
public:
    explicit Lock(std::unique_ptr<WaylandPointerLock> lock) : lock_(std::move(lock)) {}
    void setReturn(PointF location) override { lock_->setReturn(location); }

private:
    std::unique_ptr<WaylandPointerLock> lock_;
};

// Has nothing to call: the shortcuts are held for as long as the object lives.
class ShortcutsHold final : public WindowManager::Hold {
public:
    explicit ShortcutsHold(std::unique_ptr<WaylandShortcutsInhibitor> inhibitor) : inhibitor_(std::move(inhibitor)) {}

private:
    std::unique_ptr<WaylandShortcutsInhibitor> inhibitor_;
};

} // namespace

/// The desktop's own interface settings, where its schemas are installed.
struct WaylandWindowManager::Settings {
    GSettings* settings = nullptr;

    Settings() {
        // `g_settings_new` ends the program when the schema is not installed, and so does reading
        // a key that it lacks. Both are looked up first, and `settings` stays null if either is
        // missing.
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, interfaceSchema, TRUE) : nullptr;
        if (schema && g_settings_schema_has_key(schema, animationsKey)) settings = g_settings_new(interfaceSchema);
        if (schema) g_settings_schema_unref(schema);
    }
    ~Settings() {
        if (settings) g_object_unref(settings);
    }
};

WaylandWindowManager::WaylandWindowManager(QueueRef main)
    : main_(std::move(main)), focusChanged_(QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged,
                                                             [this](QWindow* focused) { focusMoved(focused); })),
      settings_(std::make_unique<Settings>()) {}

WaylandWindowManager::~WaylandWindowManager() {
    // The connection's lambda captures `this`, and the application object may live longer.
    QObject::disconnect(focusChanged_);
}

QWindow* WaylandWindowManager::find(WindowID window) {
    for (QWindow* each : QGuiApplication::allWindows())
        if (each->handle() && static_cast<WindowID>(each->winId()) == window) return each;
    return nullptr;
}

// Binds at the first call that finds a display. A failure is not remembered, so the next call
// tries again.
WaylandGlobals* WaylandWindowManager::globals() {
    if (!globals_) {
        auto* display = static_cast<wl_display*>(nativeResource("wl_display"));
        if (!display) {
            logLine("windows: the toolkit does not run on Wayland here, so the pointer and the shortcuts stay free");
            return nullptr;
        }
        globals_ = std::make_unique<WaylandGlobals>(display, main_);
        // A seat may have no pointer until a mouse comes, and a window that could not hold the pointer before can now.
        pointerChanged_ = globals_->pointerChanged().connect([this] { changed_.emit(); });
        if (!globals_->constraints() || !globals_->relativePointers())
            logLine("windows: the compositor cannot lock the pointer; a held pointer still moves on the screen");
        if (!globals_->shortcutsInhibitors())
            logLine("windows: the compositor keeps its shortcuts; they act on this desktop during a stream");
    }
    return globals_.get();
}

NativeWindow WaylandWindowManager::nativeWindow(WindowID window) {
    return {NativeWindow::Wayland{static_cast<wl_display*>(nativeResource("wl_display")), surfaceOf(find(window))}};
}

void WaylandWindowManager::activate(WindowID window) {
    if (QWindow* found = find(window)) found->requestActivate();
}

void WaylandWindowManager::makeFullScreen(WindowID window) {
    if (QWindow* found = find(window)) found->showFullScreen();
}

void WaylandWindowManager::setAside(WindowID window) {
    QWindow* found = find(window);
    if (!found) return;
    found->showMinimized();
    // True once the window has been without the focus. Minimizing may not have taken the focus
    // away yet, and `focusMoved` then sets this later.
    aside_[window] = QGuiApplication::focusWindow() != found;
    changed_.emit();
}

// A window counts as returned only when it gains the focus after having lost it. Say window 7 is
// set aside while focused, so its entry is false. Focus moving elsewhere makes it true; focus
// coming back to 7 erases the entry and emits the change. Entries of windows that no longer exist
// are dropped without a signal.
void WaylandWindowManager::focusMoved(QWindow* focused) {
    bool returned = false;
    for (auto it = aside_.begin(); it != aside_.end();) {
        const bool isFocused = focused && static_cast<WindowID>(focused->winId()) == it->first;
        if (!find(it->first) || (isFocused && it->second)) {
            returned = returned || isFocused;
            it = aside_.erase(it);
            continue;
        }
        it->second = it->second || !isFocused;
        ++it;
    }
    if (returned) changed_.emit();
}

// The key says that animations are on, so the answer is its opposite. Without the setting, motion
// is not reduced.
bool WaylandWindowManager::prefersReducedMotion() {
    return settings_->settings && !g_settings_get_boolean(settings_->settings, animationsKey);
}

// Null when the window is unknown, has no surface, or the lock cannot be had. The result refers to
// the globals kept here, so it must be destroyed before this manager.
std::unique_ptr<WindowManager::PointerLock> WaylandWindowManager::lockPointer(WindowID window,
                                                                              std::function<void(PointF)> moved) {
    WaylandGlobals* reached = globals();
    auto lock = reached ? WaylandPointerLock::make(*reached, surfaceOf(find(window)), std::move(moved)) : nullptr;
    return lock ? std::make_unique<Lock>(std::move(lock)) : nullptr;
}

std::unique_ptr<WindowManager::Hold> WaylandWindowManager::holdShortcuts(WindowID window) {
    WaylandGlobals* reached = globals();
    auto inhibitor = reached ? WaylandShortcutsInhibitor::make(*reached, surfaceOf(find(window))) : nullptr;
    return inhibitor ? std::make_unique<ShortcutsHold>(std::move(inhibitor)) : nullptr;
}

} // namespace lumivar::platform
