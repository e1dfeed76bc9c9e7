// The lab benchmark's painter on a Wayland desktop (scripts/bench lab on the GNOME host): it paints full screen on the
// computer's added monitor, each frame with its number in a corner, and prints "NUMBER NANOSECONDS" lines on the
// monotonic clock that the lab's hosts share, as lab_probe paint does on X11.
//
//   wayland_probe paint X Y type|scroll|photo SECONDS HOLD_SECONDS [FRAMES_PER_SECOND] [--last-rows]
//
// With --last-rows each number goes into the bottom-left corner too, for a reader that tells when the compositor's copy
// of a frame has reached its last rows.
//
// For the lab's scenarios it also stands full screen on an output with a cursor of its own, and writes down what the
// pointer does over it: "enter X Y", "motion X Y", "button CODE down|up", and of scrolling "source wheel|finger|…",
// "axis vertical|horizontal AMOUNT", "discrete vertical|horizontal STEPS" and "stop vertical|horizontal".
//
//   wayland_probe listen X Y SECONDS
//
// And it types a character at a time, each only when asked: for each key that goes down in its window, or for each
// SIGUSR1, printing "NUMBER NANOSECONDS" as it paints them; it prints "shown" once its page is up, and "focused" when
// it has the keyboard.
//
//   wayland_probe keys|signals X Y SECONDS
//
// X and Y name the output by its top-left corner on the desktop.

#include "WaylandPainter.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int count, char** words) {
    using namespace lumivar::bench;
    const bool lastRows = count > 1 && std::string_view(words[count - 1]) == "--last-rows";
    if (lastRows) --count;
    const std::string_view command = count > 1 ? words[1] : "";
    const bool listening = command == "listen" && count == 5;
    const bool onDemand = (command == "keys" || command == "signals") && count == 5;
    const auto motion = listening || onDemand ? Motion::type : count > 4 ? motionNamed(words[4]) : std::nullopt;
    if (!listening && !onDemand && (command != "paint" || (count != 7 && count != 8) || !motion)) {
        std::fputs(
            "usage: wayland_probe paint X Y type|scroll|photo SECONDS HOLD_SECONDS [FRAMES_PER_SECOND] [--last-rows]\n"
            "       wayland_probe listen X Y SECONDS\n"
            "       wayland_probe keys|signals X Y SECONDS\n",
            stderr);
        return 2;
    }
    // Qt only lays out the text; the painter speaks to the compositor itself.
    int arguments = 3;
    char name[] = "wayland_probe", option[] = "-platform", platform[] = "offscreen";
    char* qtWords[] = {name, option, platform, nullptr};
    const QGuiApplication application(arguments, qtWords);

    const auto number = [&](int index) { return std::atof(words[index]); };
    WaylandPainter painter(std::atoi(words[2]), std::atoi(words[3]), *motion, lastRows);
    if (listening) {
        painter.listen(number(4));
        return 0;
    }
    if (onDemand) {
        painter.typeOnDemand(number(4), command == "keys");
        return 0;
    }
    painter.run(number(5), number(6), count == 8 ? number(7) : 60);
    return 0;
}
