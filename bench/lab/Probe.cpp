// The lab benchmark's own painter and reader (scripts/bench lab). On the computer it paints frames into a window on
// the added display, each with its number in a corner; on either host it reads that corner of a screen and tells when
// each number first shows. Both print "NUMBER NANOSECONDS" lines on the one monotonic clock that the hosts share.
//
//   lab_probe paint X Y WIDTH HEIGHT type|scroll|photo SECONDS HOLD_SECONDS [FRAMES_PER_SECOND]
//   lab_probe read X Y SECONDS

#include "MarkReader.h"
#include "Painter.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

int usage() {
    std::fputs("usage: lab_probe paint X Y WIDTH HEIGHT type|scroll|photo SECONDS HOLD_SECONDS [FRAMES_PER_SECOND]\n"
               "       lab_probe read X Y SECONDS\n",
               stderr);
    return 2;
}

} // namespace

int main(int count, char** words) {
    using namespace lumivar::bench;
    const auto number = [&](int index) { return std::atof(words[index]); };
    const std::string_view command = count > 1 ? words[1] : "";
    if (command == "paint" && (count == 9 || count == 10)) {
        const auto motion = motionNamed(words[6]);
        if (!motion) return usage();
        Painter painter({static_cast<int>(number(2)), static_cast<int>(number(3)), static_cast<int>(number(4)),
                         static_cast<int>(number(5))},
                        *motion);
        painter.run(number(7), number(8), count == 10 ? number(9) : 60);
        return 0;
    }
    if (command == "read" && count == 5) {
        MarkReader(static_cast<int>(number(2)), static_cast<int>(number(3))).run(number(4));
        return 0;
    }
    return usage();
}
