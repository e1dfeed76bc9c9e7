#include "Platform/x11/X11SharedImage.h"

#include <fmt/format.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <xcb/shm.h>

namespace lumivar::platform {
namespace {

constexpr int depth = 24;

/// The server keeps its answers to a client until its output buffer for that client is full or it has served all that
/// the client asked, so a core read whose answer fills that buffer (16 KiB) sends on every answer before it. Without it
/// the answers to a whole frame's bands came all at once.
constexpr std::uint16_t flushingReadSide = 64;

[[noreturn]] void throwMemoryError(int number) {
    throw X11Error(fmt::format("shared memory: {}", std::generic_category().message(number)));
}

void destroyImage(XImage* image) {
    XDestroyImage(image);
}

} // namespace

struct X11SharedImage::Segment {
    XShmSegmentInfo info{};

    /// Only a description of the memory, so it costs next to nothing.
    X11Owned<XImage, destroyImage> image(Display* display, Size size, std::size_t offset) {
        auto* image = XShmCreateImage(display, DefaultVisual(display, DefaultScreen(display)), depth, ZPixmap,
                                      info.shmaddr + offset, &info, size.width, size.height);
        if (!image) throw std::bad_alloc();
        return X11Owned<XImage, destroyImage>(image);
    }
};

bool X11SharedImage::isSupported(X11Connection& connection) {
    auto* display = connection.get();
    const int screen = DefaultScreen(display);
    return XShmQueryExtension(display) && DefaultDepth(display, screen) == depth &&
           DefaultVisual(display, screen)->red_mask == 0xff0000 && ImageByteOrder(display) == LSBFirst;
}

X11SharedImage::X11SharedImage(X11Connection& connection, Size size)
    : connection_(connection), size_(size), segment_(std::make_unique<Segment>()) {
    if (!isSupported(connection)) throw X11Error("the X server needs the MIT-SHM extension and a colour depth of 24");
    connection.forgetErrors();

    auto& info = segment_->info;
    info.shmid = shmget(IPC_PRIVATE, bytesPerRow() * size.height, IPC_CREAT | 0600);
    if (info.shmid < 0) throwMemoryError(errno);
    void* address = shmat(info.shmid, nullptr, 0);
    const int error = errno;
    // Linux lets the server attach a segment that is already marked, so not even a crash leaves one behind.
    shmctl(info.shmid, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1)) throwMemoryError(error);
    memory_.reset(static_cast<std::uint8_t*>(address), shmdt);

    info.shmaddr = static_cast<char*>(address);
    XShmAttach(connection.get(), &info);
    connection.check("sharing memory with the X server");
}

X11SharedImage::~X11SharedImage() {
    XShmDetach(connection_.get(), &segment_->info);
    XFlush(connection_.get());
}

bool X11SharedImage::read(unsigned long drawable, Rect area, std::size_t offset) {
    const auto image = segment_->image(connection_.get(), area.size(), offset);
    return XShmGetImage(connection_.get(), drawable, image.get(), area.x, area.y, AllPlanes);
}

bool X11SharedImage::readAll(unsigned long drawable, std::span<const Read> reads,
                             const std::function<void()>& requested, const std::function<void(std::size_t)>& done) {
    if (reads.empty()) {
        if (requested) requested();
        return true;
    }
    xcb_connection_t* const connection = XGetXCBConnection(reads.front().image->connection_.get());
    struct Asked {
        xcb_shm_get_image_cookie_t read;
        /// After every read but the last, so that its answer comes as soon as it is done.
        xcb_get_image_cookie_t flush{};
    };
    std::vector<Asked> asked;
    asked.reserve(reads.size());
    for (const Read& read : reads) {
        const auto x = static_cast<std::int16_t>(read.area.x), y = static_cast<std::int16_t>(read.area.y);
        asked.push_back(
            {xcb_shm_get_image(connection, drawable, x, y, static_cast<std::uint16_t>(read.area.width),
                               static_cast<std::uint16_t>(read.area.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                               read.image->segment_->info.shmseg, static_cast<std::uint32_t>(read.offset))});
        if (&read != &reads.back())
            asked.back().flush = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0, flushingReadSide,
                                               flushingReadSide, ~0u);
    }
    xcb_flush(connection);
    if (requested) requested();
    bool whole = true;
    for (std::size_t index = 0; index < reads.size(); ++index) {
        xcb_generic_error_t* error = nullptr;
        std::free(xcb_shm_get_image_reply(connection, asked[index].read, &error));
        whole = whole && !error;
        std::free(error);
        if (whole) done(index);
        if (index + 1 < reads.size()) {
            // Its pixels are not wanted, nor its error in a drawable smaller than that.
            error = nullptr;
            std::free(xcb_get_image_reply(connection, asked[index].flush, &error));
            std::free(error);
        }
    }
    return whole;
}

void X11SharedImage::draw(unsigned long drawable, int drawableDepth, GC context, Rect area, Point destination,
                          bool announce) {
    const auto image = segment_->image(connection_.get(), size_, 0);
    image->depth = drawableDepth;
    XShmPutImage(connection_.get(), drawable, context, image.get(), area.x, area.y, destination.x, destination.y,
                 area.width, area.height, announce);
}

int X11SharedImage::takeCompletions(X11Connection& connection, int most) {
    const int completion = XShmGetEventBase(connection.get()) + ShmCompletion;
    int count = 0;
    for (XEvent event; count < most && XCheckTypedEvent(connection.get(), completion, &event);)
        ++count;
    return count;
}

} // namespace lumivar::platform
