/*
 * Records display changes as JSON in a property of the root window, so that a later launch can
 * take over those of a process that ended without clearing them. The property's atom carries a
 * random token and doubles as a selection that the living process owns. When its connection
 * closes, the server drops the selection but keeps the property, and takeAbandoned() looks for
 * just that: a property with the prefix and no owner.
 */
#include "Platform/x11/displays/DisplayChanges.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <random>
#include <span>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace lumivar {
// The member names become the JSON keys, and reading throws if one is missing, so renaming a
// member makes records written before unreadable. Each macro has to stand in the namespace of its
// type to be found.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Size, width, height)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Rect, x, y, width, height)
} // namespace lumivar

namespace lumivar::platform {

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(DisplayMode, id, pixels)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Placement, id, frame, mode, modeSize)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Layout, displays)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(DisplayChanges::Added, monitor, modes)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(DisplayChanges::Switched, original, mode)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(DisplayChanges::Mirroring, master, before)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(DisplayChanges, added, switched, mirroring, madeMain)

namespace {

constexpr std::string_view propertyPrefix = "_LUMIVAR_DISPLAY_CHANGES_";

// Reads and deletes in a single request, so two launches cannot both take the same record; the
// later one gets an empty string.
std::string takeProperty(X11Connection& connection, Atom property) {
    // Counted in units of four bytes, so 65536 of them allow 262144 bytes of text.
    constexpr long longestInWords = 1 << 16;
    Atom type = None;
    int format = 0;
    unsigned long length = 0;
    unsigned long remaining = 0;
    unsigned char* bytes = nullptr;
    XGetWindowProperty(connection.get(), connection.root(), property, 0, longestInWords, True, XA_STRING, &type,
                       &format, &length, &remaining, &bytes);
    const X11Owned<unsigned char, XFree> owned(bytes);
    return std::string(bytes, bytes + length);
}

} // namespace

DisplayJournal::DisplayJournal(X11Connection& connection)
    : connection_(connection), token_(fmt::format("{:08x}", std::random_device()())),
      property_(XInternAtom(connection.get(), fmt::format("{}{}", propertyPrefix, token_).c_str(), False)) {
    auto* display = connection.get();
    // The window is never mapped and serves only to own the selection, which marks this journal's
    // record as in use.
    XSetSelectionOwner(display, property_, XCreateSimpleWindow(display, connection.root(), 0, 0, 1, 1, 0, 0, 0),
                       CurrentTime);
}

void DisplayJournal::write(const DisplayChanges& changes) {
    if (changes.empty()) {
        XDeleteProperty(connection_.get(), connection_.root(), property_);
    } else {
        const std::string text = nlohmann::json(changes).dump();
        XChangeProperty(connection_.get(), connection_.root(), property_, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    }
    connection_.forgetErrors();
}

bool DisplayJournal::held(X11Connection& connection, const std::string& token) {
    // With True the atom is only looked up, so asking about an unknown token gives None and does
    // not leave a new atom in the server.
    const Atom property = XInternAtom(connection.get(), fmt::format("{}{}", propertyPrefix, token).c_str(), True);
    return property != None && XGetSelectionOwner(connection.get(), property) != None;
}

std::vector<DisplayChanges> DisplayJournal::takeAbandoned() {
    auto* display = connection_.get();
    int count = 0;
    const X11Owned<Atom, XFree> properties(XListProperties(display, connection_.root(), &count));

    std::vector<DisplayChanges> abandoned;
    for (const Atom property : std::span(properties.get(), count)) {
        const X11Owned<char, XFree> name(XGetAtomName(display, property));
        if (!name || !std::string_view(name.get()).starts_with(propertyPrefix)) continue;
        // A living owner still needs its record, and this also passes over the journal's own. It
        // has to be checked before takeProperty(), which deletes what it reads.
        if (XGetSelectionOwner(display, property) != None) continue;
        try {
            abandoned.push_back(nlohmann::json::parse(takeProperty(connection_, property)));
        } catch (const nlohmann::json::exception&) {
            // Another launch took it first, or it is of a version that we cannot read.
        }
    }
    return abandoned;
}

} // namespace lumivar::platform
