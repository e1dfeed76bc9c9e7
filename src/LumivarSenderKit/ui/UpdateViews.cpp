/*
 * Renders the state of `Updates` as a button, a card, a line of status and the settings card. The
 * state is spread over several values that can be set together, so each function tests them in a
 * fixed order, with an update that waits to be installed ahead of the rest. The views change
 * nothing themselves: their buttons call `update()` or `check()` on `updates`, which must outlive
 * them.
 */
#include "LumivarSenderKit/ui/UpdateViews.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/ui/views/Cards.h"

#include <cmath>

namespace lumivar::sender::ui {
namespace {

using L10n::t;
using Step = Updates::Activity::Step;

} // namespace

std::string updateButtonTitle(const Updates::Activity& activity) {
    switch (activity.step) {
    // Settling keeps the resting title, but `updateButton` enables the button only when idle, so
    // it cannot be pressed yet.
    case Step::idle:
    case Step::settling: return t("Update", "업데이트");
    case Step::checking: return t("Updating…", "업데이트 중…");
    case Step::downloading: {
        if (!activity.fraction) return t("Updating…", "업데이트 중…");
        // Never 100 before it is done, and nothing odd from an engine that overshoots.
        const double fraction = std::isfinite(*activity.fraction) ? std::clamp(*activity.fraction, 0.0, 1.0) : 0;
        // The cast cuts off decimals instead of rounding: 0.996 gives 99%, where rounding would
        // already show 100%. A fraction that is not finite was turned into 0 above.
        const std::string percent = std::to_string(static_cast<int>(fraction * 100)) + "%";
        return t("Updating… " + percent, "업데이트 중… " + percent);
    }
    case Step::installing: return t("Installing…", "설치 중…");
    }
    return {};
}

View updateCard(const Updates& updates) {
    const std::string name = Product::name();
    if (const auto& version = *updates.waiting) {
        return card(
            t("Update", "업데이트"),
            {text(t(name + " " + *version + " installs when you open the lid or disconnect: " + name +
                        " quits for a moment to install it, and with the lid closed this Mac would then sleep.",
                    "덮개를 열거나 연결을 끊으면 " + name + " " + *version + "이(가) 설치됩니다. 설치하는 동안 " +
                        name + "이(가) 잠시 종료되는데, 덮개를 닫은 상태에서는 이 Mac이 잠자기에 들어갑니다."),
                  styles::label.in(Ink::secondary))});
    }
    // A failure is shown here only while an update is still available. The first `*` reads the
    // observed value and the second opens the optional, hence `**updates.failure`.
    if (*updates.failure && *updates.available) {
        return card(t("Update", "업데이트"), {text(t("The update did not install: " + **updates.failure,
                                                     "업데이트를 설치하지 못했습니다: " + **updates.failure),
                                                   styles::label.in(Ink::orange))});
    }
    return {};
}

View updateButton(Updates& updates) {
    const auto& version = *updates.available;
    // Once an update waits for its moment there is nothing left to press, so the button gives way
    // to the card above.
    if (!version || *updates.waiting) return {};
    const std::string name = Product::name();
    const bool idle = updates.activity->step == Step::idle;
    return button(updateButtonTitle(*updates.activity), [&updates] { updates.update(); },
                  {.look = ButtonOptions::Look::prominent})
        .enabled(idle)
        .help(t(name + " " + *version + " is available. It installs in a few seconds and " + name +
                    " opens again, still connected.",
                name + " " + *version + "을(를) 사용할 수 있습니다. 몇 초 만에 설치되고 " + name +
                    "이(가) 연결된 채로 다시 열립니다."));
}

// The first match wins: waiting, then work in progress, then failure, available and up to date.
// With both a failure and an available version, the failure is returned. `nullopt` means there is
// nothing to report, for example before any check.
std::optional<std::string> updateStatus(const Updates& updates) {
    const std::string name = Product::name();
    if (const auto& version = *updates.waiting)
        return t(name + " " + *version + " installs when you open the lid or disconnect.",
                 "덮개를 열거나 연결을 끊으면 " + name + " " + *version + "이(가) 설치됩니다.");
    switch (updates.activity->step) {
    case Step::downloading:
    case Step::installing: return t("Updating…", "업데이트 중…");
    case Step::checking: return t("Checking…", "확인 중…");
    case Step::idle:
    case Step::settling: break;
    }
    if (const auto& failure = *updates.failure) return *failure;
    if (const auto& version = *updates.available)
        return t(name + " " + *version + " is available.", name + " " + *version + "을(를) 사용할 수 있습니다.");
    if (*updates.upToDate) return t(name + " is up to date.", name + "이(가) 최신 버전입니다.");
    return std::nullopt;
}

View updatesSettingsCard(Updates& updates) {
    const std::string name = Product::name();
    const std::string host = updates.feedHost();
    const auto status = updateStatus(updates);
    // While an update is under way this is false even though a version is available, so the card
    // falls back to "Check Now", which is disabled as long as `updates` is busy.
    const bool offersUpdate = *updates.available && !*updates.waiting && updates.activity->step == Step::idle;
    return card(
        t("Updates", "업데이트"),
        {
            switchRow(t("Check for updates automatically", "자동으로 업데이트 확인"), bind(updates.automaticChecks))
                .help(t("Once a day " + name + " asks " + host +
                            " whether a newer version is out, and shows Update in its menu. It sends nothing else",
                        "하루에 한 번 " + name + "이(가) " + host +
                            "에 새 버전이 있는지 묻고 메뉴에 업데이트를 표시합니다. 다른 정보는 보내지 않습니다")),
            line(defaultSpacing,
                 {status ? note(*status, *updates.failure ? Ink::orange : Ink::secondary) : View(), spacer(),
                  offersUpdate
                      ? button(t("Update", "업데이트"), [&updates] { updates.update(); },
                               {.look = ButtonOptions::Look::prominent})
                      : button(t("Check Now", "지금 확인"), [&updates] { updates.check(); }).enabled(!updates.busy())}),
        });
}

} // namespace lumivar::sender::ui
