#include "LumivarReceiverKit/window/KeyWindow.h"

#include "LumivarCore/services/Product.h"
#include "LumivarReceiverKit/window/Screens.h"

#include <QGuiApplication>
#include <QSurfaceFormat>

#include <algorithm>
#include <cmath>

namespace lumivar::receiver {

namespace {

constexpr QRect windowedFrame(80, 80, 1280, 760);
/// A held pointer is put back in the middle when it has strayed by this share of the window's shorter side.
constexpr double strayLimit = 0.25;

/// The window manager and the renderer use connections of their own, whose requests could overtake the toolkit's.
void waitForServer() {
    QCursor::pos();
}

} // namespace

KeyWindow::KeyWindow(const ScreenServices& services, Kind kind, std::optional<platform::DisplayID> display,
                     bool translucent, Handlers handlers)
    : services_(services), kind_(kind), display_(display), handlers_(std::move(handlers)),
      translator_(services.windowManager.scrollsInPixels()) {
    setTitle(QString::fromStdString(Product::receiverName()));
    if (kind == Kind::cover) setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    if (translucent) {
        QSurfaceFormat format = requestedFormat();
        format.setAlphaBufferSize(8);
        setFormat(format);
    }
    if (QScreen* screen = Screens::find(services.displays, display)) setScreen(screen);
    setGeometry(kind == Kind::windowed ? windowedFrame.translated(screenFrame().topLeft()) : screenFrame());
    create();
    waitForServer();
    services.windowManager.prepare(id(), kind == Kind::cover);
    desktopChanged_ = services.windowManager.changed().connect([this] { noteChange(); });
}

KeyWindow::~KeyWindow() {
    destroy();
}

ViewLayout KeyWindow::layout() const {
    // Points are whole numbers, so at a fractional scale only the display knows its exact pixels.
    const auto display = display_ ? services_.displays.find(*display_) : std::nullopt;
    if (display && isFullScreen() && Screens::hasPixels(services_.displays, display->id, display->frame.size()))
        return {display->frame.size(), devicePixelRatio()};
    const QSize pixels = QWindow::size() * devicePixelRatio();
    return {{pixels.width(), pixels.height()}, devicePixelRatio()};
}

QScreen* KeyWindow::filledScreen() const {
    const bool fills = kind_ != Kind::windowed && onActiveSpace_ && !windowStates().testFlag(Qt::WindowMinimized);
    return fills ? screen() : nullptr;
}

void KeyWindow::open() {
    if (kind_ == Kind::windowed)
        showNormal();
    else
        showFullScreen();
}

void KeyWindow::leave(platform::WindowManager::Direction direction) {
    waitForServer();
    if (kind_ == Kind::cover || !services_.windowManager.switchDesktop(direction))
        services_.windowManager.setAside(id());
}

bool KeyWindow::isKey() const {
    return QGuiApplication::focusWindow() == this;
}

/// The toolkit reports the state as soon as it has asked for it; only the frame tells that it was granted.
bool KeyWindow::isFullScreen() const {
    return hasAppeared_ && windowStates().testFlag(Qt::WindowFullScreen) && geometry() == screenFrame();
}

void KeyWindow::activate() {
    services_.windowManager.activate(id());
}

void KeyWindow::askForFullScreen() {
    setGeometry(screenFrame());
    setWindowStates(Qt::WindowFullScreen);
    waitForServer();
    services_.windowManager.makeFullScreen(id());
    noteChange();
}

PointF KeyWindow::pointerLocation() const {
    const QPointF location = mapFromGlobal(QPointF(QCursor::pos(screen())));
    return {location.x(), location.y()};
}

void KeyWindow::warpPointer(PointF location) {
    // A desktop that locks the pointer lets nobody move it, but puts it where it is told when the lock ends.
    if (pointerLock_) return pointerLock_->setReturn(location);
    motion_.warped(location, services_.main->now());
    QCursor::setPos(screen(), toScreen(location));
}

bool KeyWindow::holdPointer() {
    if (holdsPointer_) return true;
    pointerLock_ = services_.windowManager.lockPointer(id(), [this](PointF motion) { lockedMotion(motion); });
    if (pointerLock_) return holdsPointer_ = true;
    holdsPointer_ = setMouseGrabEnabled(true);
    if (holdsPointer_) centrePointer();
    return holdsPointer_;
}

void KeyWindow::releasePointer() {
    if (!std::exchange(holdsPointer_, false)) return;
    if (std::exchange(pointerLock_, nullptr)) return;
    setMouseGrabEnabled(false);
}

void KeyWindow::holdSystemKeys() {
    if (holdsKeys_) return;
    if (!shortcuts_) shortcuts_ = services_.windowManager.holdShortcuts(id());
    holdsKeys_ = shortcuts_ || setKeyboardGrabEnabled(true);
}

void KeyWindow::restoreSystemKeys() {
    if (!std::exchange(holdsKeys_, false)) return;
    if (!shortcuts_) {
        setKeyboardGrabEnabled(false);
        return;
    }
    // The desktop's hold acts only while the window has the keyboard, so one without it gives nothing back by letting
    // go; and the desktop may ask the user again for each new hold, with a dialog that itself takes the keyboard.
    if (isKey()) shortcuts_.reset();
}

bool KeyWindow::event(QEvent* event) {
    // A locked pointer is still, and the positions that the toolkit reports stand for no motion.
    if (pointerLock_ && event->type() == QEvent::MouseMove) return true;
    if (auto local = translator_.translate(*event)) {
        if (local->input.kind != InputEvent::Kind::move || trackMotion(*local)) handlers_.input(*local);
        return true;
    }
    switch (event->type()) {
    case QEvent::Close:
        event->ignore();
        handlers_.closeRequested();
        return true;
    case QEvent::Expose:
        if (isExposed()) {
            // Only a window that is on the screen can be given the keyboard.
            if (!std::exchange(hasAppeared_, true)) activate();
            handlers_.exposed();
        }
        noteChange();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange: noteChange(); break;
    default: break;
    }
    return QWindow::event(event);
}

/// Changes come in bursts, and some in the middle of a call that a handler made.
void KeyWindow::noteChange() {
    if (pendingChange_.pending()) return;
    pendingChange_ = services_.main->after(0s, [this] {
        pendingChange_ = {};
        onActiveSpace_ = services_.windowManager.isOnCurrentDesktop(id());
        handlers_.changed();
    });
}

bool KeyWindow::trackMotion(LocalEvent& move) {
    move.motion = motion_.motionTo(move.location);
    const bool warping = motion_.isWarping(services_.main->now());
    if (!holdsPointer_) return !warping;

    const double strayed = std::hypot(move.location.x - centre().x, move.location.y - centre().y);
    if (!warping && strayed > strayLimit * std::min(width(), height())) centrePointer();
    return move.motion != PointF{};
}

void KeyWindow::lockedMotion(PointF motion) {
    LocalEvent move = translator_.lockedMotion(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
    move.location = centre();
    move.motion = motion;
    if (move.motion != PointF{}) handlers_.input(move);
}

QRect KeyWindow::screenFrame() const {
    return Screens::frame(Screens::find(services_.displays, display_));
}

} // namespace lumivar::receiver
