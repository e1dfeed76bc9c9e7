#pragma once

#include <QGuiApplication>

namespace lumivar::test {

/// Qt has fonts only in a graphical application. This one needs no screen, and lasts until the process ends.
inline void needFonts() {
    static char name[] = "test", option[] = "-platform", offscreen[] = "offscreen";
    static char* arguments[] = {name, option, offscreen, nullptr};
    static int count = 3;
    [[maybe_unused]] static const auto* const application = new QGuiApplication(count, arguments);
}

} // namespace lumivar::test
