/*
 * Keeps the digits typed for a receiver's code and draws them as a card. Typing changes the state
 * kept here and asks for a redraw, while submitting only hands the code to the model. A rise in
 * the model's count of wrong codes marks the boxes and starts a timer that empties them.
 */
#include "LumivarSenderKit/ui/PairingCard.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/ui/views/Cards.h"
#include "LumivarSenderKit/ui/CodeBoxes.h"

namespace lumivar::sender::ui {
namespace {

using L10n::t;

/// As long as the boxes shake: the user sees the refused code before it goes.
constexpr auto refusalShown = 450ms;

} // namespace

PairingCard::PairingCard(AppModel& model, Queue& main, Action changed)
    : model_(model), main_(main), changed_(std::move(changed)) {
    // The old count is known only before the change.
    subscriptions_.push_back(model_.wrongCodes.onWillSet([this](int after) { refused(*model_.wrongCodes, after); }));
}

View PairingCard::view() {
    const std::optional<std::string>& receiver = *model_.pairingWith;
    if (!receiver) return {};
    // The exchange stores the new attempt and yields the one before it, so the reset runs once for
    // each request. Cancelling the timer keeps a refusal of the last request from emptying the
    // boxes of this one.
    if (std::exchange(attempt_, *model_.pairingAttempt) != *model_.pairingAttempt) {
        code_.clear();
        wrong_ = false;
        clearing_.cancel();
    }

    const bool complete = code_.size() == pairingCodeLength;
    return card(t("Pair with " + *receiver, *receiver + " 페어링"),
                {
                    text(t("Type the 6-digit code shown on its screen.", "화면에 뜬 6자리 코드를 입력하세요."),
                         styles::caption),
                    padded(0, 4,
                           codeBoxes({{code_, [this](std::string code) { type(std::move(code)); }},
                                      wrong_,
                                      shakes_,
                                      [this] { submit(); }})),
                    line(defaultSpacing,
                         {
                             when(*model_.wrongCodes > 0 && code_.empty(),
                                  note(t("Wrong code; type it again", "코드가 맞지 않습니다. 다시 입력하세요"),
                                       Ink::red)),
                             spacer(),
                             button(t("Cancel", "취소"), [this] { model_.cancelPairing(); }),
                             button(t("Pair", "페어링"), [this] { submit(); }, {.look = ButtonOptions::Look::prominent})
                                 .enabled(complete),
                         }),
                })
        .key("pairing " + std::to_string(attempt_));
}

void PairingCard::type(std::string code) {
    code_ = pairingDigits(code);
    changed_();
}

void PairingCard::submit() {
    // Checked here too, because the boxes can submit as well as the button, which is disabled
    // while the code is short.
    if (code_.size() == pairingCodeLength) model_.submitPairingCode(code_);
}

/// A count that starts again at 0 for a new session is no refusal.
void PairingCard::refused(int before, int after) {
    if (after <= before) return;
    wrong_ = true;
    ++shakes_;
    const int attempt = attempt_;
    // Kept in a member so that view() can cancel it. The captured attempt is compared as well,
    // since `attempt_` moves on when another request is drawn.
    clearing_ = main_.after(refusalShown, [this, attempt] {
        if (attempt != attempt_) return;
        code_.clear();
        wrong_ = false;
        changed_();
    });
    // Redraws at once with the refused digits still in place; the note about a wrong code appears
    // only once they are gone.
    changed_();
}

} // namespace lumivar::sender::ui
