#pragma once

#include "Platform/displays/Layout.h"
#include "Platform/x11/X11Connection.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::platform {

/// What one process has done to the desktop and must undo.
struct DisplayChanges {
    struct Added {
        std::string name;
        /// The atom that names its RandR monitor.
        std::uint32_t monitor = 0;
        Size millimeters;
        std::vector<DisplayMode> modes;
    };

    struct Switched {
        Placement original;
        std::uint32_t mode = 0;
    };

    struct Mirroring {
        DisplayID master = 0;
        Layout before;
    };

    std::map<DisplayID, Added> added;
    std::map<DisplayID, Switched> switched;
    std::map<DisplayID, Mirroring> mirroring;
    /// For each display that was made the main one, which one it replaced (0 for none).
    std::map<DisplayID, DisplayID> madeMain;

    bool empty() const { return added.empty() && switched.empty() && mirroring.empty() && madeMain.empty(); }
};

/// Keeps a process's changes where a later one finds them after a crash. RandR changes last exactly as long as the X
/// server, so the record is a property of its root window: unlike a file, it cannot outlive what it describes. The
/// writer owns a selection of the same name, which the server takes away when the writer dies. It lives on its
/// connection's queue.
class DisplayJournal {
public:
    explicit DisplayJournal(X11Connection& connection);

    /// Different in every process.
    const std::string& token() const { return token_; }

    void write(const DisplayChanges& changes);
    /// Removes and answers the records whose writers are gone.
    std::vector<DisplayChanges> takeAbandoned();

    /// Whether the writer of the journal with that token is still there, as far as the server knows.
    static bool held(X11Connection& connection, const std::string& token);

private:
    X11Connection& connection_;
    std::string token_;
    unsigned long property_;
};

} // namespace lumivar::platform
