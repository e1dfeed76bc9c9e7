#pragma once

#include "Base/Queue.h"
#include "Platform/displays/Displays.h"
#include "Platform/gnome/MutterConnection.h"
#include "Platform/gnome/MutterSession.h"
#include "Platform/input/InputSink.h"
#include "Platform/screen/CursorSource.h"

#include <memory>
#include <optional>
#include <set>

namespace lumivar::platform {

/// Posts input to a GNOME desktop through Mutter's remote desktop sessions: the pointer through the cast of the
/// display that it goes to, which is how Mutter places it, and keys, buttons and the wheel through a session of
/// their own, which lasts while a display that we added does, since GNOME shows that the desktop is played from
/// afar for as long as it runs. What we hold down is released when that session ends, and by Mutter when our
/// connection does. Main queue.
class GnomeInputSink final : public InputSink {
public:
    /// `displays` tell where the pointer goes; `connection`, `displays` and `cursor` outlive it.
    GnomeInputSink(MutterConnection& connection, const Displays& displays, CursorSource& cursor, QueueRef queue);
    ~GnomeInputSink() override;

    bool isAvailable() const override { return connection_.bus() != nullptr; }
    /// Where the newest cast saw the pointer, or else where we last put it.
    std::optional<Point> pointerLocation() override;
    void movePointer(Point location) override;
    void setButton(int button, bool down) override;
    void scroll(int horizontal, int vertical) override;
    bool scrollsSmoothly() const override { return isAvailable(); }
    void scrollSmoothly(PointF points) override;
    void setKey(KeyCode key, bool down) override;
    void setCapsLock(bool on) override;

private:
    /// The session for keys, buttons and the wheel, made where there is none; with `settle`, a new one's keyboard is
    /// given a moment before the input that asked for it.
    MutterSession* session(bool settle = true);
    void releaseAll();
    void end();

    MutterConnection& connection_;
    const Displays& displays_;
    CursorSource& cursor_;
    QueueRef queue_;
    std::unique_ptr<MutterSession> session_;
    std::optional<Point> movedTo_;
    std::set<std::uint32_t> keysDown_;
    std::set<std::uint32_t> buttonsDown_;
    std::optional<bool> capsAsked_;
    /// When Mutter last refused us a session, while it refuses.
    std::optional<Instant> refusedAt_;
    Timer scrollEnd_;
    Subscription displaysChanged_;
};

} // namespace lumivar::platform
