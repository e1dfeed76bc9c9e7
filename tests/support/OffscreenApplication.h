#pragma once

#include <QApplication>

namespace lumivar::test {

/// The one application of a test program whose widgets are drawn with no screen at all. It lives until the program
/// ends, since Qt allows a single one.
inline QApplication& offscreenApplication() {
    static char name[] = "test", option[] = "-platform", offscreen[] = "offscreen";
    static char* arguments[] = {name, option, offscreen, nullptr};
    static int count = 3;
    static auto* const application = new QApplication(count, arguments);
    return *application;
}

} // namespace lumivar::test
