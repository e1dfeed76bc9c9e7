#pragma once

#include "Platform/displays/Displays.h"
#include "Platform/x11/displays/DisplayChanges.h"
#include "Platform/x11/displays/DisplayKeeper.h"
#include "Platform/x11/displays/RandR.h"

#include <functional>

namespace lumivar::platform {

/// Changes the desktop's layout, and keeps the journal from which every change can be undone. It starts by undoing
/// what crashed processes left, and ends by undoing its own; with a keeper program, the first change starts the keeper,
/// which undoes them should the process end first. Changes throw `X11Error` or `DisplayError`. It lives on its
/// connection's queue.
class DisplayEditor {
public:
    explicit DisplayEditor(X11Connection& connection, std::optional<Path> keeper = std::nullopt);
    ~DisplayEditor() { undoAll(); }

    const DisplayChanges& changes() const { return changes_; }
    Layout layout() const { return layout(randr_.outputs()); }
    Layout layout(const std::vector<Output>& outputs) const;
    std::optional<DisplayID> masterOf(DisplayID display, const Layout& layout) const;

    void setMode(DisplayID display, const DisplayMode& mode);
    void mirror(DisplayID display, DisplayID master);
    void unmirror(DisplayID display);
    void setMain(DisplayID display);
    DisplayID add(const VirtualDisplayRequest& request);
    /// Does what it can, and never throws.
    void remove(DisplayID display);

private:
    /// Lets `edit` change the layout and the record of changes, and makes both real or neither.
    void change(const std::function<void(Layout&, DisplayChanges&)>& edit);
    void tryChange(const std::function<void(Layout&, DisplayChanges&)>& edit);
    void undoAll();

    DisplayChanges::Added prepare(const VirtualDisplayRequest& request);
    bool addOnOutput(const Output& output, const DisplayChanges::Added& added);
    void place(DisplayID id, std::uint32_t crtc, const DisplayChanges::Added& added);

    X11Connection& connection_;
    RandR randr_;
    DisplayJournal journal_;
    DisplayKeeper keeper_;
    DisplayChanges changes_;
    int modesMade_ = 0;
};

} // namespace lumivar::platform
