/*
 * Learns whether the desktop wants less motion by asking the settings portal over a session bus
 * connection opened once, at construction; without that bus, or when the call fails, the answer is
 * false.
 */
#include "Platform/gnome/GnomeWindowManager.h"

namespace lumivar::platform {
namespace {

constexpr BusObject settingsPortal{"org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                   "org.freedesktop.portal.Settings"};

} // namespace

GnomeWindowManager::GnomeWindowManager(QueueRef queue) {
    try {
        bus_ = std::make_unique<Bus>(Bus::Kind::session, std::move(queue));
    } catch (const BusError&) {
    }
}

bool GnomeWindowManager::prefersReducedMotion() {
    if (!bus_) return false;
    try {
        auto answer = bus_->call(settingsPortal, "Read",
                                 {std::string("org.gnome.desktop.interface"), std::string("enable-animations")});
        // The portal wraps the setting's variant in one of its own.
        answer.enterVariant();
        if (answer.variantType() == "v") answer.enterVariant();
        // The setting says that animations are on, so the answer is its opposite:
        // `enable-animations` false gives true here.
        return !answer.readBool();
    } catch (const BusError&) {
        return false;
    }
}

} // namespace lumivar::platform
