/*
 * Paints the same numbered motions as the X11 painter, but in a fullscreen Wayland window on the
 * output whose corner is at a given point. Drawing goes into one canvas image that holds the whole
 * current picture; show then brings a free shared-memory buffer up to date from it, commits that
 * buffer and waits for the compositor's answer. The listeners at the top run inside the dispatch
 * and roundtrip calls and mostly just record state in the painter, which the constructor and the
 * loops then act on. After construction, run paints to a schedule, typeOnDemand paints one
 * character for each key press or signal, and listen keeps a still picture up while a pointer
 * object exists.
 */
#include "WaylandPainter.h"

#include "../FrameMark.h"
#include "WaylandPointer.h"
#include "xdg-shell-client.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lumivar::bench {
namespace {

/// How often the held picture is committed again, in nanoseconds: a few frames of a loaded compositor.
constexpr std::int64_t holdRepeat = 100'000'000;

// Leaves through exit, so the destructor of a painter on the stack does not run. The compositor
// drops the client's objects when the connection closes with the process.
[[noreturn]] void fail(const char* reason) {
    std::fprintf(stderr, "wayland_probe: %s\n", reason);
    std::exit(1);
}

// The entry is looked up by its proxy and not passed as the listener's data, because the outputs'
// list may move its entries as it grows.
void outputGeometry(void* data, wl_output* output, int x, int y, int, int, int, const char*, const char*, int) {
    for (auto& known : static_cast<WaylandPainter*>(data)->outputs_)
        if (known.output == output) known.x = x, known.y = y;
}

// An output may announce several modes, and only the current one gives its size in pixels.
void outputMode(void* data, wl_output* output, std::uint32_t flags, int width, int height, int) {
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    for (auto& known : static_cast<WaylandPainter*>(data)->outputs_)
        if (known.output == output) known.width = width, known.height = height;
}

// libwayland keeps the pointer to a listener table and does not copy it, so these tables are
// constants that outlive every proxy. Events of no interest still get an empty function, since
// libwayland aborts on an event whose entry is null.
constexpr wl_output_listener outputListener = {.geometry = outputGeometry,
                                               .mode = outputMode,
                                               .done = [](void*, wl_output*) {},
                                               .scale = [](void*, wl_output*, int) {}};

// A compositor may treat a client that leaves a ping unanswered as hung.
void shellPing(void*, xdg_wm_base* shell, std::uint32_t serial) {
    xdg_wm_base_pong(shell, serial);
}
constexpr xdg_wm_base_listener shellListener = {.ping = shellPing};

// Only notes the capability. The keyboard itself is asked for later, in typeOnDemand's loop.
void seatCapabilities(void* data, wl_seat*, std::uint32_t capabilities) {
    static_cast<WaylandPainter*>(data)->seatHasKeyboard_ = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
}
constexpr wl_seat_listener seatListener = {.capabilities = seatCapabilities,
                                           .name = [](void*, wl_seat*, const char*) {}};

// Called once for each global that the compositor announces, during the constructor's first
// roundtrip. What stays unbound remains null, which the constructor and the input methods check
// for.
void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto& self = *static_cast<WaylandPainter*>(data);
    const std::string_view kind = interface;
    if (kind == wl_compositor_interface.name) {
        // Version 4 takes damage in the buffer's pixels.
        self.compositor_ = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (kind == wl_shm_interface.name) {
        self.shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (kind == xdg_wm_base_interface.name) {
        self.shell_ = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(self.shell_, &shellListener, &self);
    } else if (kind == wl_output_interface.name) {
        auto* output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
        // Entered before its listener is added, so that the geometry and mode events find an entry
        // to fill in.
        self.outputs_.push_back({output});
        wl_output_add_listener(output, &outputListener, &self);
    } else if (kind == wl_seat_interface.name && !self.seat_) {
        // Version 5 tells where scrolling comes from, and when a finger's ends.
        self.seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
        wl_seat_add_listener(self.seat_, &seatListener, &self);
    }
}
constexpr wl_registry_listener registryListener = {.global = global,
                                                   .global_remove = [](void*, wl_registry*, std::uint32_t) {}};

// The protocol wants a configure acknowledged before the commit that answers it. The flag ends the
// constructor's wait.
void surfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    static_cast<WaylandPainter*>(data)->configured_ = true;
}
constexpr xdg_surface_listener surfaceListener = {.configure = surfaceConfigure};

// Arrives ahead of the surface's own configure, so the size is stored by the time configured_
// turns true. A zero leaves the choice to the client, and the constructor then takes the output's
// mode.
void toplevelConfigure(void* data, xdg_toplevel*, int width, int height, wl_array*) {
    auto& self = *static_cast<WaylandPainter*>(data);
    self.configuredWidth_ = width;
    self.configuredHeight_ = height;
}
constexpr xdg_toplevel_listener toplevelListener = {.configure = toplevelConfigure,
                                                    .close = [](void*, xdg_toplevel*) {}};

// The counterpart of show, which sets the flag on commit. Until this event the compositor may
// still be reading the pixels, so they must not be overwritten.
void bufferRelease(void* data, wl_buffer*) {
    static_cast<WaylandPainter::Buffer*>(data)->busy = false;
}
constexpr wl_buffer_listener bufferListener = {.release = bufferRelease};

// The descriptor belongs to the client once received and would leak if left open. The keymap
// itself is not needed, as key presses are counted and not translated.
void keymap(void*, wl_keyboard*, std::uint32_t, int descriptor, std::uint32_t) {
    close(descriptor);
}

// Flushed at once, so that a program reading the output through a pipe can wait for the focus
// before it sends keys.
void keyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {
    std::puts("focused");
    std::fflush(stdout);
}

// Releases are passed over, so that one stroke counts once.
void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) static_cast<WaylandPainter*>(data)->keyDown();
}

constexpr wl_keyboard_listener keyboardListener = {
    .keymap = keymap,
    .enter = keyboardEnter,
    .leave = [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
    .key = key,
    .modifiers = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {}};

/// The text's type, in one colour as the X11 painter's bitmap font is: the greys of antialiased type have no exact copy
/// in a tile's blocks, so a page of them would never come out exact.
QFont textFont() {
    // Sized in pixels and not in points, so that the text does not change with the screen's
    // resolution setting.
    QFont font("monospace");
    font.setPixelSize(13);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

/// The text page, `height` rows of it, lines repeating every period.
void drawText(QImage& into, int period, int lineHeight) {
    into.fill(Qt::white);
    QPainter painter(&into);
    painter.setFont(textFont());
    painter.setPen(QColor::fromRgb(ink));
    const int perPeriod = period / lineHeight;
    for (int line = 0; line * lineHeight < into.height(); ++line) {
        // The same line at the same place in every period, so that the scroll wraps without a seam.
        const int index = line % perPeriod;
        std::string text = std::to_string(index + 1) + "  ";
        while (static_cast<int>(text.size()) * 7 < into.width())
            text += lines[index % std::size(lines)], text += "  ";
        painter.drawText(4, line * lineHeight + lineHeight - 3, QString::fromStdString(text));
    }
}

} // namespace

// The order follows the protocol: bind the globals, find the output, give the surface its
// fullscreen role, wait for the first configure, and only then create buffers, whose size depends
// on it.
WaylandPainter::WaylandPainter(int x, int y, Motion motion, bool lastRows)
    : motion_(motion), lastRows_(lastRows), display_(wl_display_connect(nullptr)) {
    if (!display_) fail("no Wayland desktop");
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryListener, this);
    // The globals, then what the outputs say of themselves.
    wl_display_roundtrip(display_);
    wl_display_roundtrip(display_);
    if (!compositor_ || !shm_ || !shell_) fail("the desktop lacks a compositor, shared memory or xdg-shell");
    const Output* chosen = nullptr;
    for (const Output& output : outputs_)
        if (output.x == x && output.y == y) chosen = &output;
    if (!chosen) fail("no output has its corner there");

    surface_ = wl_compositor_create_surface(compositor_);
    xdgSurface_ = xdg_wm_base_get_xdg_surface(shell_, surface_);
    xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
    xdg_toplevel_set_title(toplevel_, "painter");
    xdg_toplevel_set_fullscreen(toplevel_, chosen->output);
    // A commit without a buffer, which asks the compositor for the first configure. xdg-shell
    // forbids attaching a buffer before that has come and been acknowledged.
    wl_surface_commit(surface_);
    while (!configured_)
        if (wl_display_dispatch(display_) < 0) fail("the desktop went away");
    width_ = configuredWidth_ > 0 ? configuredWidth_ : chosen->width;
    height_ = configuredHeight_ > 0 ? configuredHeight_ : chosen->height;

    const int stride = width_ * 4;
    const std::size_t bufferBytes = std::size_t(stride) * height_;
    // One mapping holds all buffers end to end. At 1920 by 1080 the stride is 7680 and a buffer
    // takes 8,294,400 bytes, so the second one starts at that offset.
    memoryBytes_ = bufferBytes * buffers_.size();
    const int memory = memfd_create("painter", MFD_CLOEXEC);
    if (memory < 0 || ftruncate(memory, static_cast<off_t>(memoryBytes_)) != 0) fail("no shared memory");
    memory_ = mmap(nullptr, memoryBytes_, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
    if (memory_ == MAP_FAILED) fail("no shared memory");
    wl_shm_pool* pool = wl_shm_create_pool(shm_, memory, static_cast<int>(memoryBytes_));
    for (std::size_t index = 0; index < buffers_.size(); ++index) {
        Buffer& buffer = buffers_[index];
        buffer.buffer = wl_shm_pool_create_buffer(pool, static_cast<int>(index * bufferBytes), width_, height_, stride,
                                                  WL_SHM_FORMAT_XRGB8888);
        buffer.pixels = static_cast<std::uint8_t*>(memory_) + index * bufferBytes;
        // A new buffer lacks the whole picture, so its first use in show copies the full canvas.
        buffer.missed.push_back({0, 0, width_, height_});
        wl_buffer_add_listener(buffer.buffer, &bufferListener, &buffer);
    }
    // The buffers keep the pool's memory alive on the compositor's side, and the mapping here
    // outlasts the descriptor, so both can go now.
    wl_shm_pool_destroy(pool);
    close(memory);

    // The same four bytes a pixel as the buffers' XRGB8888, without padding between rows, which
    // lets show copy rows with memcpy.
    canvas_ = QImage(width_, height_, QImage::Format_RGB32);
    canvas_.fill(Qt::white);
    if (motion_ == Motion::scroll) {
        lineHeight_ = QFontMetrics(textFont()).height() + 2;
        period_ = std::max(1, height_ / lineHeight_) * lineHeight_;
        // One period taller than the window, so that a view starting at any offset below the
        // period is filled to its last row.
        source_ = QImage(width_, height_ + period_, QImage::Format_RGB32);
        drawText(source_, period_, lineHeight_);
    } else if (motion_ == Motion::photo) {
        // Room for photoOffset, which ranges from 0 to twice the margin on each axis.
        source_ = QImage(width_ + 2 * photoMargin, height_ + 2 * photoMargin, QImage::Format_RGB32);
        for (int row = 0; row < source_.height(); ++row) {
            auto* line = reinterpret_cast<std::uint32_t*>(source_.scanLine(row));
            for (int column = 0; column < source_.width(); ++column)
                line[column] = 0xff000000 | photoPixel(column, row);
        }
    }
}

// The role object has to go before its xdg_surface, and that before the wl_surface, or the
// compositor reports a protocol error. Disconnecting comes last because the others need the
// connection.
WaylandPainter::~WaylandPainter() {
    for (Buffer& buffer : buffers_)
        if (buffer.buffer) wl_buffer_destroy(buffer.buffer);
    if (memory_) munmap(memory_, memoryBytes_);
    if (toplevel_) xdg_toplevel_destroy(toplevel_);
    if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
    if (surface_) wl_surface_destroy(surface_);
    wl_display_disconnect(display_);
}

// Keeps the X11 painter's schedule: due times are added up from the start, and at 60 frames a
// second a frame is due every 16,666,666 ns, or a typed character every 166,666,666 ns.
void WaylandPainter::run(double seconds, double hold, double framesPerSecond) {
    const bool typing = motion_ == Motion::type;
    const auto period = static_cast<std::int64_t>(1e9 / framesPerSecond * (typing ? 10 : 1));
    const std::int64_t start = nowNanoseconds();
    const std::int64_t end = start + static_cast<std::int64_t>(seconds * 1e9);
    // Puts the blank canvas up before the first numbered frame, so that mapping the window is not
    // part of that frame's time.
    show({QRect(0, 0, width_, height_)});
    std::uint32_t number = 1;
    for (std::int64_t next = start; next < end; next += period, ++number) {
        sleepUntil(next);
        QRect changed;
        paint(number, changed);
        if (lastRows_) {
            // A rectangle of its own, so that the compositor does not take the whole left edge for changed.
            const QRect bottom(0, height_ - FrameMark::height, FrameMark::width, FrameMark::height);
            markAt(number, bottom.top());
            show({changed, bottom});
        } else {
            show({changed});
        }
        // Taken after show has returned, and so after the compositor has answered the commit.
        std::printf("%u %lld\n", number, static_cast<long long>(nowNanoseconds()));
    }
    std::fflush(stdout);
    // From the last frame, not from the planned end: a painter that a busy server held back would otherwise close
    // its window while the screens are still being compared. Mutter now and then casts no frame of a commit, and
    // without a later one the last picture would never be cast: so it is committed again while it is held, which a
    // cast reader that compares pictures takes for no change.
    const std::int64_t last = std::max(end, nowNanoseconds());
    const std::int64_t held = last + static_cast<std::int64_t>(hold * 1e9);
    // With a hold of 0.25 seconds the picture is committed again after 100 and 200 ms, and the
    // sleep below covers the remaining 50.
    for (std::int64_t next = last + holdRepeat; next < held; next += holdRepeat) {
        sleepUntil(next);
        // The canvas has not changed, so this damages the mark's area with the pixels it already
        // shows.
        show({QRect(0, 0, FrameMark::width, FrameMark::height)});
    }
    sleepUntil(held);
}

// Shows one still picture and serves events until the time is up. The word "shown" is printed
// after show has returned, so a reader that waits for it finds the window already committed.
void WaylandPainter::listen(double seconds) {
    if (!seat_) fail("the desktop has no seat");
    const WaylandPointer pointer(seat_, compositor_, shm_);
    show({QRect(0, 0, width_, height_)});
    std::puts("shown");
    std::fflush(stdout);
    const std::int64_t end = nowNanoseconds() + static_cast<std::int64_t>(seconds * 1e9);
    pollfd events{.fd = wl_display_get_fd(display_), .events = POLLIN};
    for (std::int64_t now = nowNanoseconds(); now < end; now = nowNanoseconds()) {
        // Requests are only queued in the client. Sleeping in poll without sending them could mean
        // waiting for an answer to something the compositor never received.
        wl_display_flush(display_);
        // The wait is rounded up by a millisecond: with 0.4 ms left, the division gives 0 and poll
        // would return at once, turning the last stretch into a busy loop.
        if (poll(&events, 1, static_cast<int>((end - now) / 1'000'000) + 1) > 0 && wl_display_dispatch(display_) < 0)
            fail("the desktop went away");
    }
}

// Only counts, since it runs inside a dispatch. Painting here would call show, which dispatches
// events itself, from within a listener.
void WaylandPainter::keyDown() {
    ++keysDown_;
}

// Each key press, or each SIGUSR1, asks for one more frame through the same counter. Signals are
// accepted even when keys are expected.
void WaylandPainter::typeOnDemand(double seconds, bool byKeys) {
    if (byKeys && !seat_) fail("the desktop has no seat");
    wl_keyboard* keyboard = nullptr;
    sigset_t asked;
    sigemptyset(&asked);
    sigaddset(&asked, SIGUSR1);
    // Unblocked, SIGUSR1 would end the process by default instead of reaching the descriptor. It
    // is blocked before "shown" is printed, so a sender that waits for that word can signal at
    // once.
    sigprocmask(SIG_BLOCK, &asked, nullptr);
    const int signals = signalfd(-1, &asked, SFD_CLOEXEC);
    if (signals < 0) fail("no signal descriptor");
    show({QRect(0, 0, width_, height_)});
    std::puts("shown");
    std::fflush(stdout);
    std::uint32_t number = 0;
    const std::int64_t end = nowNanoseconds() + static_cast<std::int64_t>(seconds * 1e9);
    std::array<pollfd, 2> events{pollfd{.fd = wl_display_get_fd(display_), .events = POLLIN},
                                 pollfd{.fd = signals, .events = POLLIN}};
    for (std::int64_t now = nowNanoseconds(); now < end; now = nowNanoseconds()) {
        // A headless desktop has a keyboard once the first key comes from one of its remote sessions, and Mutter 43
        // goes down when a keyboard is asked of a seat that has none yet.
        if (byKeys && !keyboard && seatHasKeyboard_) {
            keyboard = wl_seat_get_keyboard(seat_);
            wl_keyboard_add_listener(keyboard, &keyboardListener, this);
        }
        // The count is read afresh in each round because show dispatches events, so keys pressed
        // while a frame is being shown are painted before the loop goes back to sleep.
        for (; keysDown_ > 0; --keysDown_) {
            QRect changed;
            paint(++number, changed);
            show({changed});
            std::printf("%u %lld\n", number, static_cast<long long>(nowNanoseconds()));
            std::fflush(stdout);
        }
        wl_display_flush(display_);
        // A timeout or an interrupted wait goes back to the loop's condition, which checks the
        // clock.
        if (poll(events.data(), events.size(), static_cast<int>((end - now) / 1'000'000) + 1) <= 0) continue;
        if (events[0].revents && wl_display_dispatch(display_) < 0) fail("the desktop went away");
        if (events[1].revents) {
            signalfd_siginfo information{};
            // Signals of one kind do not queue: two sent before this read arrive as one and paint
            // one character. A sender that wants each counted has to wait for the printed line in
            // between.
            if (read(signals, &information, sizeof information) == sizeof information) ++keysDown_;
        }
    }
    if (keyboard) wl_keyboard_destroy(keyboard);
    close(signals);
}

// Draws frame `number` into the canvas and returns in `changed` the area that show must pass on.
// Typing relies on the canvas keeping the earlier letters, while the other motions redraw all of
// it.
void WaylandPainter::paint(std::uint32_t number, QRect& changed) {
    QPainter painter(&canvas_);
    switch (motion_) {
    case Motion::type: {
        const TypedPlace place = typedPlace(number, width_);
        painter.setFont(textFont());
        painter.setPen(QColor::fromRgb(ink));
        painter.drawText(place.x, place.baseline, QString(QChar(place.letter)));
        // A generous box around the glyph: for a baseline of 60 it spans rows 44 to 63, leaving
        // room below for descenders.
        changed = QRect(place.x, place.baseline - 16, 16, 20);
        break;
    }
    case Motion::scroll:
        painter.drawImage(0, 0, source_, 0, static_cast<int>(number * scrollPixelsPerFrame) % period_, width_, height_);
        changed = QRect(0, 0, width_, height_);
        break;
    case Motion::photo: {
        const auto [x, y] = photoOffset(number);
        painter.drawImage(0, 0, source_, x, y, width_, height_);
        changed = QRect(0, 0, width_, height_);
        break;
    }
    }
    // Qt allows one active painter on an image, and markAt opens its own.
    painter.end();
    markAt(number, 0);
    // The union is the bounding rectangle of both. When typing, it therefore stretches from the
    // top left corner to the letter and grows as the text moves down and right.
    changed = changed.united(QRect(0, 0, FrameMark::width, FrameMark::height));
}

// Changes the canvas alone. The caller has to include the mark's area in what it hands to show, or
// the number would not reach the screen.
void WaylandPainter::markAt(std::uint32_t number, int top) {
    QPainter painter(&canvas_);
    for (int cell = 0; cell <= FrameMark::bits; ++cell)
        painter.fillRect(cell * FrameMark::cell, top, FrameMark::cell, FrameMark::cell,
                         FrameMark::lit(number, cell) ? Qt::white : Qt::black);
}

// Presents the canvas. `changed` must cover everything drawn since the last call, because only the
// listed rectangles are copied into the buffers.
void WaylandPainter::show(const std::vector<QRect>& changed) {
    Buffer* free = nullptr;
    // The compositor gives a buffer back once it has taken its pixels.
    while (true) {
        for (Buffer& buffer : buffers_)
            if (!buffer.busy) free = &buffer;
        if (free) break;
        // With all buffers still held, this blocks until events arrive, among them the release
        // that clears a busy flag.
        if (wl_display_dispatch(display_) < 0) fail("the desktop went away");
    }
    // Every buffer notes the change, but only the one in use now catches up. If one buffer carries
    // frame 1 and another frame 2, the first still lacks frame 2's rectangles when it comes round
    // for frame 3, and copies both sets then.
    for (Buffer& buffer : buffers_)
        buffer.missed.insert(buffer.missed.end(), changed.begin(), changed.end());
    for (const QRect& part : free->missed) {
        // Clipped to the canvas, so that a letter's box reaching past an edge does not copy
        // outside the buffer. An empty result has its bottom above its top, and the loop copies
        // nothing.
        const QRect area = part.intersected(canvas_.rect());
        for (int row = area.top(); row <= area.bottom(); ++row)
            std::memcpy(free->pixels + (std::size_t(row) * width_ + area.left()) * 4,
                        canvas_.constScanLine(row) + area.left() * 4, std::size_t(area.width()) * 4);
    }
    free->missed.clear();
    free->busy = true;
    wl_surface_attach(surface_, free->buffer, 0, 0);
    // Damage is counted against the picture last committed to the surface, so only this call's
    // rectangles are reported and not the older ones that the buffer had to catch up on.
    for (const QRect& part : changed)
        wl_surface_damage_buffer(surface_, part.x(), part.y(), part.width(), part.height());
    wl_surface_commit(surface_);
    // Once the compositor has answered, it has the frame: what the X11 painter's XSync tells.
    wl_display_roundtrip(display_);
}

} // namespace lumivar::bench
