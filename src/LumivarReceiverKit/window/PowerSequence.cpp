/*
 * Moves one stream from its window opening to power-on through two waits, first for the panel and
 * then for the picture. Each wait has a time limit that lets the sequence go on regardless, so
 * power-on comes at most about 9 s (6 + 3) after `checkPanelPower`.
 */
#include "LumivarReceiverKit/window/PowerSequence.h"

#include "LumivarReceiverKit/session/display/ReceiverLog.h"

namespace lumivar::receiver {

namespace {

constexpr Duration longestPanelWait = 6s;
constexpr Duration longestPictureWait = 3s;
/// A panel counts as awake before its backlight is up.
constexpr Duration lightingTime = 400ms;

} // namespace

PowerSequence::PowerSequence(Queue& main, platform::Power& power, std::function<void()> onPowerOn)
    : main_(main), power_(power), onPowerOn_(std::move(onPowerOn)) {}

void PowerSequence::checkPanelPower() {
    if (!power_.displaysAsleep()) return awaitPicture();

    receiverLog("Screen asleep: power-on waits for it");
    stage_ = Stage::awaitingPanel;
    patience_ = main_.after(longestPanelWait, [this] { panelLit(); });
    woke_ = power_.displaysAsleepChanged().connect([this](bool asleep) {
        if (!asleep) lighting_ = main_.after(lightingTime, [this] { panelLit(); });
    });
}

void PowerSequence::pictureArrived() {
    // Remembered at every stage: a picture that comes while the panel is still dark skips the
    // second wait later.
    hasPicture_ = true;
    if (stage_ == Stage::awaitingPicture) powerOn();
}

void PowerSequence::panelLit() {
    // Both the time limit and the lighting delay lead here, and later wake-ups do too; whichever
    // comes after the first finds the stage moved on.
    if (stage_ != Stage::awaitingPanel) return;
    receiverLog("Screen lit: power-on");
    awaitPicture();
}

void PowerSequence::awaitPicture() {
    if (hasPicture_) return powerOn();
    stage_ = Stage::awaitingPicture;
    patience_ = main_.after(longestPictureWait, [this] { powerOn(); });
}

void PowerSequence::powerOn() {
    stage_ = Stage::on;
    patience_.cancel();
    onPowerOn_();
}

} // namespace lumivar::receiver
