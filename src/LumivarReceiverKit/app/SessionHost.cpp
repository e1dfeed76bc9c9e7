#include "LumivarReceiverKit/app/SessionHost.h"

#include "LumivarCore/services/MachineFacts.h"
#include "LumivarCore/services/statistics/LinkLabel.h"
#include "LumivarReceiverKit/session/ReceiverSession.h"
#include "LumivarReceiverKit/session/display/ReceiverLog.h"
#include "LumivarReceiverKit/window/ReceiverScreen.h"
#include "Platform/posix/FreeMemory.h"

#include <fmt/core.h>

#include <algorithm>

namespace lumivar::receiver {

namespace {

/// Several settings often change together, and each announces itself before it has changed.
constexpr Duration optionsDelay = 50ms;
/// A display that is changing its mode may be gone for a moment.
constexpr Duration screenSettleTime = 1500ms;
constexpr Duration reopenWait = 8s;
/// Long enough for the queues of an ended session to have freed its frames and textures.
constexpr Duration freeingTime = 2s;

} // namespace

SessionHost::SessionHost(const ScreenServices& services, ReceiverModel& model, ReceiverScreen* screen, bool windowed)
    : queue_(services.main), model_(model), screen_(screen),
      afterwards_({
          .mainQueue = queue_,
          .power = services.power,
          .idle = services.inputIdle,
          .windowed = windowed,
          .hasSession = [this] { return session_ != nullptr; },
          .endedInFront = [this] { return screen_->endedInFront(); },
          .coverUntilAsleep = [this](Instant keysSince) { screen_->coverUntilAsleep(keysSince); },
      }) {
    if (!screen_) return;
    connectScreen();
    subscriptions_.push_back(services.displays.changed().connect([this] { screensChanged(); }));
    subscriptions_.push_back(services.power.displaysAsleepChanged().connect([this](bool asleep) {
        if (session_ && !asleep) session_->panelWoke();
    }));
    subscriptions_.push_back(model_.settings.willChange().connect(
        [this] { optionsDelay_ = queue_->after(optionsDelay, [this] { sendOptions(); }); }));
}

void SessionHost::connectScreen() {
    screen_->onExitRequest = lifetime_.guard([this] { stopStreaming(); });
    screen_->onRelinkTimeout = lifetime_.guard([this] { senderStayedAway(); });
    screen_->onInput = lifetime_.guard([this](const InputEvent& event) {
        if (session_) session_->send(event);
    });
    screen_->onVolume = lifetime_.guard([this](OutputLevel level) {
        if (session_) session_->sendVolume(level);
    });
    subscriptions_.push_back(screen_->frontChanged().connect([this] {
        if (session_) session_->activeDesktopChanged();
    }));

    ReceiverSettings& settings = model_.settings;
    screen_->placeHUD(*settings.hudCorner, *settings.hudCollapsed);
    screen_->onHUDChange = lifetime_.guard([&settings](HUDCorner corner, bool collapsed) {
        settings.hudCorner.set(corner);
        settings.hudCollapsed.set(collapsed);
    });
    screen_->onHUDToggle = lifetime_.guard([this](bool) { sendOptions(); });
    screen_->hudContent = [this]() -> std::optional<HUDContent> {
        const SessionFacts facts = session_ ? session_->facts() : SessionFacts{};
        if (!facts.config) return std::nullopt;
        return HUDContent::make(facts.peerName(), *facts.config, session_->telemetry());
    };
}

void SessionHost::run(std::shared_ptr<ReceiverSession> session, LinkKind link) {
    prepareScreen();
    session_ = std::move(session);
    session_->onPeer = lifetime_.guard([this, link](const Hello& hello) { peerAdmitted(hello, link); });
    session_->onHandover = lifetime_.guard([this](LinkKind next) { handedOver(next); });
    session_->onOptionsChange = lifetime_.guard([this](const auto& change) { settingsFromSender(change); });
    session_->onLanguage = lifetime_.guard([this](Language language) { model_.settings.language.update(language); });
    session_->onEnd = lifetime_.guard([this](const std::string& reason) { ended(reason); });
    startedAt_ = queue_->now();
    sessionBegan_.emit();
    model_.status.setStateLine({"Connecting…", "연결하는 중…"});
    session_->start();
}

// A session keeps the screen as it found it; what is changed meanwhile holds from the next one on.
void SessionHost::prepareScreen() {
    screen_->setPresentation(*model_.settings.presentation);
    screen_->setEffect(*model_.settings.effect);
    screen_->setDisplay(model_.profile.chosenDisplayID());
    screen_->setMatchPanelMode(*model_.settings.matchPanelMode);
}

bool SessionHost::screenDiffersFromSettings() const {
    return screen_->presentation() != *model_.settings.presentation ||
           screen_->display() != model_.profile.chosenDisplayID() ||
           screen_->matchPanelMode() != *model_.settings.matchPanelMode;
}

void SessionHost::sendOptions() const {
    if (!session_) return;
    const SessionFacts facts = session_->facts();
    if (facts.peer)
        session_->send(model_.settings.options(model_.profile.screens(), screen_->isHUDShown(), facts.trusted()));
}

void SessionHost::peerAdmitted(const Hello& hello, LinkKind link) {
    const bool takesInput = hello.takesInput == true;
    screen_->setForwardsInput(takesInput);
    if (takesInput) receiverLog("Keyboard and mouse go to " + hello.name);
    model_.status.setStateLine({"Streaming from " + hello.name, hello.name + "에서 스트리밍 중"});
    model_.status.link.set(link);
    sendOptions();
}

void SessionHost::handedOver(LinkKind link) {
    model_.status.link.set(link);
    sendOptions();
    receiverLog("Handed over to " + LinkLabel::name(link));
}

void SessionHost::settingsFromSender(const ReceiverOptionsChange& change) {
    model_.settings.apply(change, model_.profile.screens());
    if (change.hud && *change.hud != screen_->isHUDShown()) screen_->setHUDShown(*change.hud);

    const SessionFacts facts = session_->facts();
    const bool touchesScreen = change.presentation || change.screen || change.matchPanelMode;
    const bool reopen = touchesScreen && screenDiffersFromSettings() && !stoppedHere_ && facts.config;
    receiverLog(fmt::format("Settings from {}: {}{}", facts.peerName().value_or("the sender"),
                            JSONWire::encode(change).text(), reopen ? ", reopening" : ""));
    if (!reopen) return;
    reopening_ = true;
    session_->reopen(L10n::t("Applying the new settings", "새 설정을 적용하는 중"));
}

void SessionHost::stopStreaming() {
    const std::string& name = ComputerName::current();
    const std::string reason = L10n::t("Stopped on " + name, name + "에서 연결을 끊었습니다");
    if (session_) {
        stoppedHere_ = true;
        const std::weak_ptr session = session_;
        screen_->powerOff([session, reason] {
            if (const auto running = session.lock()) running->stop(reason, true);
        });
    } else if (screen_) {
        // The last picture may still be up, waiting for a sender that has promised to come back.
        screen_->end(reason, false);
    }
}

void SessionHost::stopHere(const std::string& reason, bool pause) {
    if (!session_) return;
    stoppedHere_ = true;
    session_->stop(reason, pause);
}

void SessionHost::ended(const std::string& reason) {
    const SessionFacts facts = std::exchange(session_, nullptr)->facts();
    screen_->setForwardsInput(false);
    receiverLog("Session ended: " + reason);
    if (facts.askedPower() && !facts.powerRequest())
        receiverLog(fmt::format("Ignored {} request: no pairing key or cable", rawValue(*facts.askedPower())));
    model_.status.summarize(facts.peerName(), queue_->now() - startedAt_, reason);

    afterwards_.afterSessionDisplay(afterSession(facts, stoppedHere_ || reopening_, *model_.settings.onDisconnect));
    if (reopening_) reopenFallback_ = queue_->after(reopenWait, [this] { senderStayedAway(); });
    stoppedHere_ = reopening_ = false;
    memoryReturn_ = queue_->after(freeingTime, [] { platform::giveBackFreeMemory(); });

    model_.status.setWaiting();
    sessionEnded_.emit();
}

void SessionHost::senderStayedAway() {
    if (!session_) afterwards_.afterSessionDisplay(withoutSender(*model_.settings.onDisconnect));
}

void SessionHost::screensChanged() {
    sendOptions();
    screenCheck_ = queue_->after(screenSettleTime, [this] {
        if (std::ranges::count(model_.profile.screens(), screen_->display(), &ReceiverDisplay::id) == 0)
            stopHere(L10n::t("The screen was disconnected", "화면 연결이 끊겼습니다"), false);
    });
}

} // namespace lumivar::receiver
