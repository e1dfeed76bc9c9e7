#include "MarkReader.h"

#include "FrameMark.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace lumivar::bench {
namespace {

// Often enough to place a frame to a fraction of a millisecond, seldom enough to leave the machine to the apps.
constexpr long pollNanoseconds = 250'000;

} // namespace

void MarkReader::run(double seconds) const {
    Display* server = XOpenDisplay(nullptr);
    if (!server || !XShmQueryExtension(server)) {
        std::fputs("lab_probe: no X server with shared memory\n", stderr);
        std::exit(1);
    }
    const int screen = DefaultScreen(server);
    XShmSegmentInfo segment{};
    XImage* image =
        XShmCreateImage(server, DefaultVisual(server, screen), static_cast<unsigned>(DefaultDepth(server, screen)),
                        ZPixmap, nullptr, &segment, FrameMark::width, FrameMark::height);
    segment.shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line * image->height), IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    XShmAttach(server, &segment);
    XSync(server, False);
    // Gone with the last detachment, even when this program is killed.
    shmctl(segment.shmid, IPC_RMID, nullptr);

    const auto brightness = [&](int x, int y) {
        const unsigned long pixel = XGetPixel(image, x, y);
        return ((pixel >> 16 & 0xff) + (pixel >> 8 & 0xff) + (pixel & 0xff)) / 3;
    };
    std::optional<std::uint32_t> last;
    const std::int64_t end = nowNanoseconds() + static_cast<std::int64_t>(seconds * 1e9);
    for (std::int64_t now = nowNanoseconds(); now < end; now = nowNanoseconds()) {
        XShmGetImage(server, RootWindow(server, screen), image, x_, y_, AllPlanes);
        const std::int64_t seen = nowNanoseconds();
        if (const auto number = FrameMark::read(brightness); number && number != last) {
            std::printf("%u %lld\n", *number, static_cast<long long>(seen));
            // For a scenario that waits for each number as it comes.
            std::fflush(stdout);
            last = number;
        }
        const timespec pause{0, pollNanoseconds};
        nanosleep(&pause, nullptr);
    }
    std::fflush(stdout);
    XShmDetach(server, &segment);
    shmdt(segment.shmaddr);
    XDestroyImage(image);
    XCloseDisplay(server);
}

} // namespace lumivar::bench
