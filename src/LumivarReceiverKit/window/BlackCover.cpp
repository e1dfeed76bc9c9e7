#include "LumivarReceiverKit/window/BlackCover.h"

#include "LumivarReceiverKit/session/display/InputUse.h"
#include "LumivarReceiverKit/window/Screens.h"

#include <QPainter>
#include <QRasterWindow>
#include <fmt/core.h>

#include <algorithm>

namespace lumivar::receiver {

namespace {

constexpr Duration checkInterval = 200ms;
/// The hand that ended a stream is still on the mouse.
constexpr Duration pointerGrace = 1s;
constexpr Duration wakingInput = 2s;

struct Rule {
    const char* name;
    std::chrono::seconds longestLit;
    bool yieldsToInput;
};

constexpr Rule ruleOf(BlackCover::Mode mode) {
    switch (mode) {
    case BlackCover::Mode::opening: return {"opening", 8s, false};
    case BlackCover::Mode::afterSession: return {"afterSession", 4s, true};
    case BlackCover::Mode::abandoned: return {"abandoned", 1s, true};
    case BlackCover::Mode::restart: return {"restart", 10s, false};
    case BlackCover::Mode::afterRestart: break;
    }
    return {"afterRestart", 20s, true};
}

} // namespace

/// Outside the window manager's reach, and so above its windows and on every desktop.
class BlackCover::Window final : public QRasterWindow {
public:
    Window() {
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    }

    void cover(QScreen* screen) {
        if (screen) setScreen(screen);
        setGeometry(Screens::frame(screen));
    }

private:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect({}, size()), Qt::black); }
};

BlackCover::BlackCover(const ScreenServices& services, Log log) : services_(services), log_(std::move(log)) {}

BlackCover::~BlackCover() = default;

void BlackCover::up(Mode mode, std::optional<platform::DisplayID> display, std::optional<Instant> keysSince) {
    const Instant now = services_.main->now();
    mode_ = mode;
    display_ = display;
    inputAfter_ = now + pointerGrace;
    keysAfter_ = std::min(now, keysSince.value_or(now));
    litSince_.reset();
    wasAsleep_ = false;

    if (!window_) {
        window_ = std::make_unique<Window>();
        timer_ = services_.main->every(checkInterval, [this] { check(); });
        log_(fmt::format("Black cover up ({})", ruleOf(mode).name));
    }
    window_->cover(Screens::find(services_.displays, display_));
    window_->setVisible(true);
}

void BlackCover::down(const std::string& reason) {
    if (!window_) return;
    timer_.cancel();
    window_.reset();
    mode_.reset();
    log_("Black cover down: " + reason);
}

void BlackCover::check() {
    // The panel's mode is switched, and switched back, under the cover.
    window_->cover(Screens::find(services_.displays, display_));

    const Instant now = services_.main->now();
    const Rule rule = ruleOf(*mode_);
    if (rule.yieldsToInput && inputUsedSince(services_.inputIdle, keysAfter_, inputAfter_, now))
        return down("a key or the pointer on this Mac");

    if (services_.power.displaysAsleep()) {
        litSince_.reset();
        wasAsleep_ = true;
        return;
    }
    const bool justWoke = std::exchange(wasAsleep_, false);
    if (justWoke && rule.yieldsToInput && services_.inputIdle.sinceAnyInput().value_or(wakingInput) < wakingInput)
        return down("a key or the pointer woke the panel");

    litSince_ = litSince_.value_or(now);
    if (now - *litSince_ > rule.longestLit)
        down(fmt::format("{} s with the panel on ({})", rule.longestLit.count(), rule.name));
}

} // namespace lumivar::receiver
