/*
 * Reads outputs, CRTCs, modes and monitors from the X server into plain values, and creates and
 * destroys modes. outputs() fetches the screen resources once and passes them down to the helpers,
 * which look up modes by id in that one table. Ids come in two kinds: an output's own, and a
 * monitor's atom with the top bit set, so primary() and frameOf() have to look in two places.
 * Creating and offering a mode report errors, while withdrawing and destroying drop them, so those
 * two can serve as clean-up after a partial failure.
 */
#include "Platform/x11/displays/RandR.h"

#include "Base/Saturate.h"

#include <algorithm>
#include <span>

#include <X11/extensions/Xrandr.h>

namespace lumivar::platform {
namespace {

using Resources = X11Owned<XRRScreenResources, XRRFreeScreenResources>;
using OutputInfo = X11Owned<XRROutputInfo, XRRFreeOutputInfo>;
using CrtcInfo = X11Owned<XRRCrtcInfo, XRRFreeCrtcInfo>;
using Monitors = X11Owned<XRRMonitorInfo, XRRFreeMonitors>;

bool startsWithAny(const std::string& name, std::initializer_list<const char*> prefixes) {
    return std::ranges::any_of(prefixes, [&](const char* prefix) { return name.starts_with(prefix); });
}

// A quarter turn swaps the sides, so 1920x1080 becomes 1080x1920. The bits are tested rather than
// compared, since a rotation can carry reflection bits too.
Size upright(Size size, Rotation rotation) {
    return rotation & (RR_Rotate_90 | RR_Rotate_270) ? Size{size.height, size.width} : size;
}

double refreshRate(const XRRModeInfo& mode) {
    // Pixels per second divided by pixels per frame: 148.5 MHz over 2200 x 1125 gives 60 Hz.
    // Double scan sends each line twice; an interlaced field has half the lines, so 74.25 MHz over
    // 2200 x 562.5 is 60 Hz as well. Zero totals give 0 instead of a division by zero.
    double lines = mode.vTotal;
    if (mode.modeFlags & RR_DoubleScan) lines *= 2;
    if (mode.modeFlags & RR_Interlace) lines /= 2;
    return mode.hTotal && mode.vTotal ? mode.dotClock / (mode.hTotal * lines) : 0;
}

// Answers nothing for an id that is not in the table, which includes the None of a CRTC that is
// off.
std::optional<DisplayMode> describe(const XRRScreenResources& resources, RRMode id, Rotation rotation) {
    for (const auto& mode : std::span(resources.modes, resources.nmode))
        if (mode.id == id)
            return DisplayMode{.id = static_cast<std::uint32_t>(id),
                               .pixels =
                                   upright({static_cast<int>(mode.width), static_cast<int>(mode.height)}, rotation),
                               .refreshRate = refreshRate(mode)};
    return std::nullopt;
}

// An output without a CRTC, a failed query and a CRTC without a mode all count as switched off.
std::optional<Placement> readPlacement(Display* display, XRRScreenResources& resources, RROutput output, RRCrtc crtc) {
    const CrtcInfo info(crtc ? XRRGetCrtcInfo(display, &resources, crtc) : nullptr);
    const auto mode = info ? describe(resources, info->mode, info->rotation) : std::nullopt;
    if (!mode) return std::nullopt;
    // The frame is the area that the CRTC covers on the screen, after rotation and scaling, while
    // modeSize is the mode's own size. Where they differ the display is scaled: a frame of
    // 2880x1620 with a mode of 1920x1080 means a factor of 1.5.
    return Placement{.id = static_cast<DisplayID>(output),
                     .frame = {info->x, info->y, static_cast<int>(info->width), static_cast<int>(info->height)},
                     .crtc = static_cast<std::uint32_t>(crtc),
                     .mode = mode->id,
                     .modeSize = mode->pixels,
                     .rotation = info->rotation};
}

std::optional<Edid> readEdid(Display* display, RROutput output) {
    // The property is read in units of four bytes, so 32 of them are the 128 bytes of an EDID's
    // base block.
    constexpr long firstBlockInWords = 32;
    Atom type = None;
    int format = 0;
    unsigned long length = 0;
    unsigned long remaining = 0;
    unsigned char* bytes = nullptr;
    XRRGetOutputProperty(display, output, XInternAtom(display, RR_PROPERTY_RANDR_EDID, False), 0, firstBlockInWords,
                         False, False, AnyPropertyType, &type, &format, &length, &remaining, &bytes);
    const X11Owned<unsigned char, XFree> owned(bytes);
    // An output without the property leaves the format at 0. With format 8, `length` counts bytes.
    return format == 8 ? Edid::parse({bytes, length}) : std::nullopt;
}

// Looks just at the CRTCs that this output can use. Nothing is reserved, so two outputs that are
// off may name the same one.
std::uint32_t findFreeCrtc(Display* display, XRRScreenResources& resources, const XRROutputInfo& output) {
    for (const RRCrtc crtc : std::span(output.crtcs, output.ncrtc))
        if (const CrtcInfo info{XRRGetCrtcInfo(display, &resources, crtc)}; info && info->noutput == 0) return crtc;
    return 0;
}

Output readOutput(Display* display, XRRScreenResources& resources, RROutput id, const XRROutputInfo& info) {
    Output output{.id = static_cast<DisplayID>(id),
                  .name = std::string(info.name, info.nameLen),
                  .connected = info.connection == RR_Connected,
                  .edid = readEdid(display, id),
                  .placement = readPlacement(display, resources, id, info.crtc)};
    // Modes and physical size are turned like the display stands now; an output that is off counts
    // as unrotated.
    const Rotation rotation = output.placement ? output.placement->rotation : RR_Rotate_0;
    output.millimeters = upright({saturate<int>(info.mm_width), saturate<int>(info.mm_height)}, rotation);
    for (int index = 0; index < info.nmode; ++index) {
        auto mode = describe(resources, info.modes[index], rotation);
        if (!mode) continue;
        // The server lists preferred modes first and gives their number, so with npreferred at 1
        // just index 0 is native.
        mode->native = index < info.npreferred;
        output.modes.push_back(*mode);
    }
    if (!output.placement) output.freeCrtc = findFreeCrtc(display, resources, info);
    return output;
}

} // namespace

bool Output::builtIn() const {
    return startsWithAny(name, {"eDP", "LVDS", "DSI"});
}

bool Output::isSoftware() const {
    return startsWithAny(name, {"VIRTUAL", "Virtual", "DUMMY"});
}

// The pair compares the major version first, so 1.4 fails while 1.5 and 2.0 pass.
bool RandR::isSupported() const {
    int major = 0;
    int minor = 0;
    return connection_.hasExtension(RANDR_NAME) && XRRQueryVersion(connection_.get(), &major, &minor) &&
           std::pair(major, minor) >= std::pair(1, 5);
}

void RandR::watch() {
    XRRSelectInput(connection_.get(), connection_.root(),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    // A change of the monitors alone is announced as one of the root window.
    XSelectInput(connection_.get(), connection_.root(), StructureNotifyMask);
}

// Extension events are numbered from a base that the server assigns, so it has to be asked for.
// ConfigureNotify is a core event and is matched by type alone, whichever window it concerns.
bool RandR::announcesChange(int eventType) const {
    int first = 0;
    int unused = 0;
    XRRQueryExtension(connection_.get(), &first, &unused);
    return eventType == first + RRScreenChangeNotify || eventType == first + RRNotify || eventType == ConfigureNotify;
}

// Uses what the server already knows, without the slow probing of connectors. If the resources
// cannot be read, the list is empty.
std::vector<Output> RandR::outputs() const {
    auto* display = connection_.get();
    const Resources resources(XRRGetScreenResourcesCurrent(display, connection_.root()));
    std::vector<Output> outputs;
    if (!resources) return outputs;
    for (const RROutput id : std::span(resources->outputs, resources->noutput))
        if (const OutputInfo info{XRRGetOutputInfo(display, resources.get(), id)})
            outputs.push_back(readOutput(display, *resources, id, *info));
    return outputs;
}

// A monitor without outputs can be the main one through its own flag alone, so that is checked
// before the primary output. With neither, the answer is 0.
DisplayID RandR::primary() const {
    int count = 0;
    const Monitors monitors(XRRGetMonitors(connection_.get(), connection_.root(), True, &count));
    // A failed query can leave a negative count, which must not become the size of a span.
    for (const auto& monitor : std::span(monitors.get(), std::max(count, 0)))
        if (monitor.primary && monitor.noutput == 0) return idOfMonitor(monitor.name);
    return XRRGetOutputPrimary(connection_.get(), connection_.root());
}

// Nothing for a monitor that has gone or an output that is switched off.
std::optional<Rect> RandR::frameOf(DisplayID id) const {
    auto* display = connection_.get();
    if (isMonitor(id)) {
        int count = 0;
        const Monitors monitors(XRRGetMonitors(display, connection_.root(), True, &count));
        for (const auto& monitor : std::span(monitors.get(), std::max(count, 0)))
            if (idOfMonitor(monitor.name) == id) return Rect{monitor.x, monitor.y, monitor.width, monitor.height};
        return std::nullopt;
    }
    const Resources resources(XRRGetScreenResourcesCurrent(display, connection_.root()));
    const OutputInfo info(resources ? XRRGetOutputInfo(display, resources.get(), id) : nullptr);
    const auto placement = info ? readPlacement(display, *resources, id, info->crtc) : std::nullopt;
    return placement ? std::optional(placement->frame) : std::nullopt;
}

Size RandR::largestScreen() const {
    Size smallest;
    Size largest;
    XRRGetScreenSizeRange(connection_.get(), connection_.root(), &smallest.width, &smallest.height, &largest.width,
                          &largest.height);
    return largest;
}

// For 1920x1080 at 60 Hz the totals are 2080 x 1119, since 1080 / 34 is 31 and 8 more lines
// follow, and the clock is 139,651,200 Hz. The total height is at least vSyncEnd for any size,
// because the divided part is never negative.
std::uint32_t RandR::createMode(const std::string& name, Size size, double refreshRate) {
    // No cable carries this signal, but a driver checks it all the same: these are the margins of reduced blanking.
    XRRModeInfo mode{};
    mode.width = size.width;
    mode.hSyncStart = size.width + 48;
    mode.hSyncEnd = size.width + 80;
    mode.hTotal = size.width + 160;
    mode.height = size.height;
    mode.vSyncStart = size.height + 3;
    mode.vSyncEnd = size.height + 8;
    mode.vTotal = size.height + size.height / 34 + 8;
    // The product can exceed 32 bits: 7680x4320 at 144 Hz needs 5,029,516,800.
    mode.dotClock = saturate<std::uint32_t>(refreshRate * mode.hTotal * mode.vTotal);
    mode.modeFlags = RR_HSyncPositive | RR_VSyncNegative;
    // Xlib's field is not const. The length is given separately, and `name` has to last until the
    // request is made.
    mode.name = const_cast<char*>(name.data());
    mode.nameLength = name.size();

    // Errors of earlier requests are dropped first, so that the check below speaks for this one.
    connection_.forgetErrors();
    const RRMode id = XRRCreateMode(connection_.get(), connection_.root(), &mode);
    connection_.check("creating a mode");
    return id;
}

void RandR::offerMode(DisplayID output, std::uint32_t mode) {
    connection_.forgetErrors();
    XRRAddOutputMode(connection_.get(), output, mode);
    connection_.check("adding a mode");
}

// Also called for modes that the output never took, and for outputs that may have gone, so an
// error here is expected.
void RandR::withdrawMode(DisplayID output, std::uint32_t mode) {
    XRRDeleteOutputMode(connection_.get(), output, mode);
    connection_.forgetErrors();
}

// Must come after withdrawMode() for each output that lists the mode, because the server's refusal
// would go unnoticed here.
void RandR::destroyMode(std::uint32_t mode) {
    XRRDestroyMode(connection_.get(), mode);
    connection_.forgetErrors();
}

} // namespace lumivar::platform
