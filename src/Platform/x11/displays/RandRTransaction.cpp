/*
 * Turns the difference between two layouts into RandR requests while holding the server.
 * applyLayout() runs a Transaction from the old layout to the new one and checks its steps; on a
 * refusal it runs the same transaction backwards, ignoring errors, and passes the first error on.
 * The old layout is taken to be what the server shows, so steps are chosen by comparing the two
 * layouts. The order in run() follows from the server's rules on screen bounds, transforms and
 * CRTCs in use, and should not be rearranged.
 */
#include "Platform/x11/displays/RandRTransaction.h"

#include "Base/Saturate.h"

#include <algorithm>
#include <cmath>

#include <X11/extensions/Xrandr.h>

namespace lumivar::platform {
namespace {

// 1.0 in X's fixed-point format, which has 16 fractional bits.
constexpr XFixed unscaled = 1 << 16;

/// Rounded down, since the server rounds the scaled size up.
BasicSize<XFixed> scaleOf(const Placement* display) {
    // scaleOf(nullptr) thus doubles as the value for no scaling, and a monitor without a CRTC is
    // never divided by its mode.
    if (!display || !display->crtc) return {unscaled, unscaled};
    // A frame 1280 wide over a mode of 1920 gives 43690, and 1920 times that is 1279.98, which the
    // server rounds up to 1280. With 43691 it would get 1281, one pixel more than the frame. The
    // 64-bit product keeps a wide frame from overflowing.
    const auto ratio = [](std::int64_t frame, int mode) { return saturate<XFixed>(frame * unscaled / mode); };
    return {ratio(display->frame.width, display->modeSize.width),
            ratio(display->frame.height, display->modeSize.height)};
}

bool hasBareMonitor(const Layout& layout) {
    return std::ranges::any_of(layout.displays, [](const Placement& display) { return display.crtc == 0; });
}

/// Holds the server, so that no other program sees the states in between.
class Transaction {
public:
    // `stop` throws at the first failure; `goOn` is for the way back, where as many steps as
    // possible should be tried.
    enum class OnRefusal { stop, goOn };

    explicit Transaction(X11Connection& connection) : connection_(connection), display_(connection.get()) {
        // Other clients stand still until the destructor lets go, which also happens when run()
        // throws.
        XGrabServer(display_);
        connection_.forgetErrors();
        // Read after the grab, so no other client can make the resources outdated before they are
        // used.
        resources_.reset(XRRGetScreenResourcesCurrent(display_, connection_.root()));
    }

    ~Transaction() {
        XUngrabServer(display_);
        connection_.forgetErrors();
    }

    void run(const Layout& from, const Layout& to, OnRefusal onRefusal) {
        if (!resources_) throw X11Error("begin: the displays cannot be read");
        onRefusal_ = onRefusal;

        // This only prepares the transform; setCrtc() below puts it into effect. A scale differs
        // only where the frame or mode size does, so the same display also counts as changed
        // there. A new display is compared with no scaling.
        for (const auto& display : to.displays)
            if (scaleOf(&display) != scaleOf(from.find(display.id))) setScale(display.crtc, scaleOf(&display));
        // Panning is bound to the old frame, so it ends before anything moves and is set from the
        // new layout last.
        if (hasBareMonitor(from)) freePointer(from, false);
        // Displays that leave go first, which frees their CRTCs for those that come.
        for (const auto& display : from.displays)
            if (!to.find(display.id)) switchOff(display);

        // A CRTC must lie inside the screen at every moment, so the screen grows first and shrinks last.
        const Size size = to.extent();
        // From 3840x1080 to 1920x1200 the screen is 3840x1200 in between, which holds the old and
        // the new frames alike.
        resizeScreen({std::max(size.width, screenSize().width), std::max(size.height, screenSize().height)});
        for (const auto& display : to.displays) {
            const auto* before = from.find(display.id);
            const bool changed = !before || *before != display;
            if (display.crtc && changed) setCrtc(display);
            // The main display is marked by a flag inside the monitor, so a new main one means
            // setting the monitors again, even unchanged ones.
            if (display.monitor && (changed || from.primary != to.primary)) setMonitor(display, to.primary);
        }
        // A layout without displays has no extent, and a screen cannot be empty, so it keeps its
        // size.
        if (!size.empty()) resizeScreen(size);

        if (from.primary != to.primary) setPrimary(to.find(to.primary));
        if (hasBareMonitor(to)) freePointer(to, true);
    }

private:
    // Failures come in two ways: as X errors, which check() reports, and as a status in the reply
    // to a CRTC request. Requests without a status use the default.
    void verify(const std::string& step, Status status = RRSetConfigSuccess) {
        if (onRefusal_ == OnRefusal::goOn) return;
        connection_.check(step);
        if (status != RRSetConfigSuccess) throw X11Error(step + ": the driver refused");
    }

    // Asked from the server, because the size that Xlib keeps in the Display does not follow each
    // resize by itself.
    Size screenSize() const {
        XWindowAttributes root{};
        XGetWindowAttributes(display_, connection_.root(), &root);
        return {root.width, root.height};
    }

    void resizeScreen(Size size) {
        if (size == screenSize()) return;
        // Programs derive their text size from the screen's millimetres.
        const int screen = DefaultScreen(display_);
        // Height in pixels and in millimetres come from the same stored pair, so their ratio fits.
        // At 286 mm for 1080 pixels, a width of 3840 becomes 1017 mm; one pitch for both
        // directions keeps pixels square.
        const double pitch = static_cast<double>(DisplayHeightMM(display_, screen)) / DisplayHeight(display_, screen);
        const auto millimeters = [&](int pixels) { return std::max(saturate<int>(std::round(pixels * pitch)), 1); };
        XRRSetScreenSize(display_, connection_.root(), size.width, size.height, millimeters(size.width),
                         millimeters(size.height));
        verify("resizing the screen");
    }

    /// Takes effect with the CRTC's next mode.
    void setScale(RRCrtc crtc, BasicSize<XFixed> scale) {
        XTransform transform = {{{scale.width, 0, 0}, {0, scale.height, 0}, {0, 0, unscaled}}};
        const bool scaled = scale != scaleOf(nullptr);
        XRRSetCrtcTransform(display_, crtc, &transform, scaled ? FilterBilinear : FilterNearest, nullptr, 0);
        verify("scaling");
    }

    void setCrtc(const Placement& display) {
        RROutput own = display.id;
        const X11Owned<XRRCrtcInfo, XRRFreeCrtcInfo> crtc(XRRGetCrtcInfo(display_, resources_.get(), display.crtc));
        // A CRTC that already drives outputs keeps all of them, so outputs cloned on it stay on;
        // an idle one gets this display's output.
        const bool running = crtc && crtc->noutput > 0;
        verify("setting a mode", XRRSetCrtcConfig(display_, resources_.get(), display.crtc, CurrentTime,
                                                  display.frame.x, display.frame.y, display.mode, display.rotation,
                                                  running ? crtc->outputs : &own, running ? crtc->noutput : 1));
    }

    void switchOff(const Placement& display) {
        if (display.monitor) deleteMonitor(display.monitor);
        if (!display.crtc) return;
        // The transform belongs to the CRTC and would otherwise scale whatever display uses it
        // next.
        if (scaleOf(&display) != scaleOf(nullptr)) setScale(display.crtc, scaleOf(nullptr));
        verify("switching off", XRRSetCrtcConfig(display_, resources_.get(), display.crtc, CurrentTime, 0, 0, None,
                                                 RR_Rotate_0, nullptr, 0));
    }

    /// It may be gone already.
    void deleteMonitor(Atom name) {
        // Since errors are dropped afterwards, any step before this must already have been
        // verified.
        XRRDeleteMonitor(display_, connection_.root(), name);
        connection_.forgetErrors();
    }

    void setMonitor(const Placement& display, DisplayID primary) {
        // Without a frame of its own, a monitor follows its output wherever the user moves that.
        const Rect frame = display.crtc ? Rect{} : display.frame;
        RROutput output = display.id;
        XRRMonitorInfo monitor{.name = display.monitor,
                               .primary = display.id == primary,
                               .noutput = display.crtc ? 1 : 0,
                               .x = frame.x,
                               .y = frame.y,
                               .width = frame.width,
                               .height = frame.height,
                               .mwidth = display.millimeters.width,
                               .mheight = display.millimeters.height,
                               .outputs = &output};
        // Most servers refuse to replace one, whatever the protocol says.
        deleteMonitor(display.monitor);
        XRRSetMonitor(display_, connection_.root(), &monitor);
        verify("setting a monitor");
    }

    void setPrimary(const Placement* display) {
        // A monitor without a CRTC has no output to name here; the flag from setMonitor() makes it
        // the main one, and this clears the primary output.
        XRRSetOutputPrimary(display_, connection_.root(), display && display->crtc ? display->id : None);
        verify("setting the main display");
    }

    /// The server keeps the pointer on the CRTCs, and so off a monitor that has none, unless one of them pans. One that
    /// pans within its own frame never moves. A server that cannot pan has no such rule.
    void freePointer(const Layout& layout, bool free) {
        // One panning CRTC is enough, so the first display that has one is taken. With `free`
        // false the panning stays all zeros, which switches it off.
        const auto driven = std::ranges::find_if(layout.displays, &Placement::crtc);
        if (driven == layout.displays.end()) return;
        XRRPanning panning{};
        if (free) {
            panning.left = driven->frame.x;
            panning.top = driven->frame.y;
            panning.width = driven->frame.width;
            panning.height = driven->frame.height;
        }
        XRRSetPanning(display_, resources_.get(), driven->crtc, &panning);
        connection_.forgetErrors();
    }

    X11Connection& connection_;
    Display* const display_;
    X11Owned<XRRScreenResources, XRRFreeScreenResources> resources_;
    OnRefusal onRefusal_ = OnRefusal::stop;
};

} // namespace

void applyLayout(X11Connection& connection, const Layout& from, const Layout& to) {
    // Equal layouts never grab the server.
    if (from == to) return;
    Transaction transaction(connection);
    try {
        transaction.run(from, to, Transaction::OnRefusal::stop);
    } catch (const X11Error&) {
        // The way back runs under the same grab, so other programs do not see the failed state. It
        // covers steps that the first run never reached, which is why refusals are ignored.
        transaction.run(to, from, Transaction::OnRefusal::goOn);
        throw;
    }
}

} // namespace lumivar::platform
