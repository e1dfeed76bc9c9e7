/*
 * Shows whether the system lets this app shut the computer down, and lets the user ask for it. The
 * last answer is kept in status_, and stateOf() turns it into the state from which view() picks
 * both the control and the caption. check() reads the answer on the calling queue; ask() puts the
 * question on the background queue and brings the answer back to the main queue, where status_ and
 * asking_ are written. Both report through changed_.
 */
#include "LumivarReceiverKit/ui/ShutdownPermission.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/MachineFacts.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/ui/views/Cards.h"

namespace lumivar::receiver {
namespace {

using L10n::t;
using namespace lumivar::ui;
using Permission = platform::Power::Permission;

} // namespace

ShutdownPermission::ShutdownPermission(Queue& main, QueueRef background, platform::Power& power,
                                       std::function<void()> changed)
    : main_(main), background_(std::move(background)), power_(power), changed_(std::move(changed)) {}

// No value means that nothing has been read yet, which is kept apart from needsAuthorization: the
// first shows no button, the second does.
ShutdownPermission::State ShutdownPermission::stateOf(std::optional<Permission> permission) {
    if (!permission) return State::unread;
    switch (*permission) {
    case Permission::allowed: return State::allowed;
    case Permission::refused: return State::refused;
    case Permission::needsAuthorization: return State::undecided;
    }
    return State::undecided;
}

std::string ShutdownPermission::caption(State state) {
    const std::string name = Product::receiverName();
    switch (state) {
    case State::allowed: return t("Chosen on the sender, in its settings.", "송신기 설정에서 선택합니다.");
    case State::refused:
        return t("polkit does not let " + name +
                     " shut this computer down: an administrator allows org.freedesktop.login1.power-off in a polkit "
                     "rule.",
                 "polkit이 " + name +
                     "의 시스템 종료를 허용하지 않습니다. 관리자가 polkit 규칙에서 org.freedesktop.login1.power-off를 "
                     "허용해야 합니다.");
    // In neither state has the system allowed anything, so both get the caption about sleep below.
    case State::unread:
    case State::undecided: break;
    }
    const std::string& computer = ComputerName::current();
    return t("Chosen on the sender, in its settings. Until allowed here, the request puts " + computer + " to sleep.",
             "송신기 설정에서 선택합니다. 여기서 허용하기 전에는 요청이 오면 " + computer +
                 "을(를) 잠자기로 전환합니다.");
}

void ShutdownPermission::check() {
    const auto status = power_.shutDownPermission();
    // The exchange stores the new answer and hands back the old one, so changed_ runs only on a
    // difference: from no value to allowed it does, from allowed to allowed it does not.
    if (std::exchange(status_, status) != status) changed_();
}

void ShutdownPermission::ask() {
    if (asking_) return;
    asking_ = true;
    changed_();
    // The queues outlive the window; the answer is dropped if it does not.
    background_->post([&main = main_, &power = power_, done = lifetime_.guard([this](Permission answer) {
        // Cleared before changed_ runs, or the new drawing would still show the button disabled.
        asking_ = false;
        status_ = answer;
        changed_();
    })] {
        // Runs on the background queue, so a slow answer does not hold up the main one. It uses
        // the captured references and never touches this object; only the guarded callback does,
        // back on the main queue.
        const Permission answer = power.askShutDownPermission();
        main.post([done, answer]() mutable { done(answer); });
    });
}

View ShutdownPermission::view() {
    const State state = stateOf(status_);
    View control;
    switch (state) {
    // The control stays an empty View, so the row shows its label and caption alone until check()
    // or ask() has an answer.
    case State::unread: break;
    case State::allowed: control = oneLine(t("Allowed", "허용됨"), styles::label.in(Ink::secondary)); break;
    case State::refused:
        // The system grants shutting down to administrators; their accounts are kept on the desktop's users page.
        control = settingsLink(t("Open Settings…", "설정 열기…"), SystemSettings::Page::users);
        break;
    case State::undecided: control = button(t("Allow…", "허용…"), [this] { ask(); }).enabled(!asking_); break;
    }
    return column(
        4, {line(defaultSpacing,
                 {oneLine(t("Shut down when the sender asks", "송신기가 요청하면 시스템 종료")), spacer(), control}),
            note(caption(state))});
}

} // namespace lumivar::receiver
