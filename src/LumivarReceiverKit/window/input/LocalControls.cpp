/*
 * Splits the stream window's events between the sender and the receiver's own controls. Keys are
 * tried as local shortcuts first and go to the capture if none fits; pointer events go to the
 * capture first, and to the heads-up display or the context menu if it declines them. After a
 * pointer event, an update or the end of the idle time, the pointer's shape is worked out anew. An
 * open context menu suspends the capture.
 */
#include "LumivarReceiverKit/window/input/LocalControls.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarReceiverKit/window/KeyWindow.h"
#include "LumivarReceiverKit/window/overlays/OverlayPainting.h"
#include "LumivarReceiverKit/window/overlays/StreamOverlays.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QStyleHints>

namespace lumivar::receiver {

namespace {

using Kind = InputEvent::Kind;
using Direction = platform::WindowManager::Direction;
namespace Key = platform::Key;
namespace Modifier = platform::Modifier;

constexpr Duration idleTime = 1500ms;
constexpr std::int64_t primaryButton = 0;
constexpr std::int64_t secondaryButton = 1;

/// Unlike any pointer of the sender's, so that nobody mistakes the one for the other.
QCursor ringCursor(double scale) {
    // The ring is 16 points wide in a picture of 24, so the pen's width stays inside. At scale 2
    // the picture is 48 pixels wide and the hot spot lies at 24, 24.
    constexpr int side = 24;
    QPixmap picture(QSize(side, side) * scale);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        for (const QPen& pen : {QPen(OverlayPainting::grey(0, 0.5), 3), QPen(OverlayPainting::grey(1, 0.9), 1.5)}) {
            painter.setPen(pen);
            painter.drawEllipse(QRectF(4, 4, side - 8, side - 8));
        }
    }
    // The window system takes a cursor's picture and hot spot as pixels.
    return QCursor(picture, picture.width() / 2, picture.height() / 2);
}

} // namespace

LocalControls::LocalControls(Queue& main, KeyWindow& window, StreamOverlays& overlays,
                             const StreamWindowCallbacks& callbacks, std::function<void()> toggleHUD)
    : main_(main), window_(window), overlays_(overlays), callbacks_(callbacks), toggleHUD_(std::move(toggleHUD)),
      capture_(
          main, window, callbacks,
          [&overlays] {
              // Read afresh at each call. The reference to the overlays is kept, so they must
              // outlive this object.
              return InputCapture::Scene{overlays.pictureRect(), overlays.hud().frame(), overlays.hud().isGrabbed(),
                                         overlays.cursor()};
          },
          std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval())) {}

LocalControls::~LocalControls() {
    // Destroying a menu that is still open hides it, and the handler for that sets menuClosed_,
    // which is declared after menu_ and so is destroyed before it.
    if (menu_) menu_->disconnect();
}

void LocalControls::handle(const LocalEvent& event) {
    if (event.isKey()) {
        if (!handleShortcut(event)) capture_.handle(event);
        return;
    }
    pointer_ = event.location;
    idleTimer_ = main_.after(idleTime, [this] {
        idleTimer_ = {};
        updateShape();
    });
    if (!capture_.handle(event)) handlePointer(event);
    updateShape();
}

void LocalControls::update() {
    capture_.update();
    updateShape();
}

// True means that the event is used up and the sender does not get it. Repeats of a held shortcut
// are swallowed too, without acting again.
bool LocalControls::handleShortcut(const LocalEvent& event) {
    const InputEvent& key = event.input;
    if (key.kind != Kind::keyDown) return false;
    if (DeveloperTools::shown() && key.flags == (Modifier::option | Modifier::command) && event.letter == 'i') {
        if (!key.isRepeat) toggleHUD_();
        return true;
    }

    // While the keys are held no shortcut of the desktop works, so the way out has to be ours.
    const bool isArrow = key.keyCode == Key::leftArrow || key.keyCode == Key::rightArrow;
    // Caps Lock does not count, but any further modifier leaves the key to the capture, as does a
    // stream in an ordinary window.
    if (!isArrow || (key.flags & ~Modifier::capsLock) != Modifier::control ||
        window_.kind() == StreamSurface::Kind::windowed)
        return false;
    if (!key.isRepeat) {
        // Comes before leaving: the Control key was offered to the sender ahead of the arrow and
        // may still be held there.
        capture_.letGo();
        window_.leave(key.keyCode == Key::leftArrow ? Direction::left : Direction::right);
    }
    return true;
}

void LocalControls::handlePointer(const LocalEvent& event) {
    HUDHostView& hud = overlays_.hud();
    const InputEvent& mouse = event.input;
    if (mouse.kind == Kind::move) hud.mouseDragged(event.location);
    if (mouse.kind == Kind::down && mouse.button == primaryButton) hud.mouseDown(event.location);
    if (mouse.kind == Kind::up && mouse.button == primaryButton) hud.mouseUp(event.location);
    // While input is forwarded, a right click opens the menu only over the heads-up display;
    // otherwise it does so anywhere. A display that is being held blocks it in both cases.
    if (mouse.kind == Kind::down && mouse.button == secondaryButton && !hud.isGrabbed() &&
        (isOverHUD() || !capture_.forwards()))
        showContextMenu(event.location);
}

void LocalControls::showContextMenu(PointF location) {
    menu_ = std::make_unique<QMenu>();
    const auto add = [this](const std::string& title, const std::function<void()>& action) {
        // The entry is chosen after this function has returned, so it keeps its own copy of the
        // action.
        QObject::connect(menu_->addAction(QString::fromStdString(title)), &QAction::triggered, [this, action] {
            // The choice may end the stream, and this menu with it.
            if (action) main_.post(action);
        });
    };
    add(L10n::t("Stop the stream", "스트림 중지"), callbacks_.onExitRequest);
    if (DeveloperTools::shown())
        add(overlays_.hud().isShown() ? L10n::t("Hide the HUD", "HUD 숨기기") : L10n::t("Show the HUD", "HUD 보기"),
            toggleHUD_);
    menu_->addSeparator();
    add(L10n::t("Settings…", "설정…"), callbacks_.onSettingsRequest);

    // The menu takes the keyboard and the pointer for itself, and gives them back to nobody.
    capture_.setSuspended(true);
    // The signal comes while the menu is still up, so the capture resumes in a later turn of the
    // queue.
    QObject::connect(menu_.get(), &QMenu::aboutToHide,
                     [this] { menuClosed_ = main_.after(0s, [this] { capture_.setSuspended(false); }); });
    // A resume left over from the menu before would otherwise lift the suspension under this one.
    menuClosed_.cancel();
    menu_->popup(window_.toScreen(location));
}

bool LocalControls::isOverHUD() const {
    const auto frame = overlays_.hud().frame();
    return frame && pointer_ && frame->contains(*pointer_);
}

// The first rule that fits wins, so the order matters: outside windowed mode, a pointer at rest
// turns blank before the ring is even considered.
LocalControls::Shape LocalControls::wantedShape() const {
    if (capture_.isCaptured()) return Shape::blank;
    if (overlays_.hud().isDragging()) return Shape::closedHand;
    if (isOverHUD()) return Shape::openHand;
    if (window_.kind() == StreamSurface::Kind::windowed) return Shape::arrow;
    if (!idleTimer_.pending()) return Shape::blank;
    if (!capture_.forwards()) return Shape::ring;
    return window_.isKey() ? Shape::blank : Shape::arrow;
}

void LocalControls::updateShape() {
    const Shape shape = wantedShape();
    // shape_ starts empty, so the first call sets a shape whatever it is.
    if (shape == std::exchange(shape_, shape)) return;
    switch (shape) {
    case Shape::arrow: return window_.setPointerShape(Qt::ArrowCursor);
    case Shape::ring: return window_.setPointerShape(ringCursor(window_.layout().scale));
    case Shape::blank: return window_.setPointerShape(Qt::BlankCursor);
    case Shape::openHand: return window_.setPointerShape(Qt::OpenHandCursor);
    case Shape::closedHand: return window_.setPointerShape(Qt::ClosedHandCursor);
    }
}

} // namespace lumivar::receiver
