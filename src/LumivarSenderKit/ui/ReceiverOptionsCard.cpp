/*
 * Shows the receiver's settings as pickers and switches, and turns each choice into a message that
 * changes one setting. The values come in through the options and are not altered here; a choice
 * goes out through the edit callback, so a control's new value has to come back in the options of
 * a later build. The field helper ties the two directions together for one setting, by pairing its
 * current value with the member of the change that carries it.
 */
#include "LumivarSenderKit/ui/ReceiverOptionsCard.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/ui/views/Cards.h"

namespace lumivar::sender::ui {
namespace {

using L10n::t;
using Presentation = ReceiverOptions::Presentation;
using Effect = ReceiverOptions::Effect;
using OnDisconnect = ReceiverOptions::OnDisconnect;
using Edit = std::function<void(ReceiverOptionsChange)>;

/// A binding that sends the change of one field.
template <class Value>
Binding<Value> field(Value value, std::optional<Value> ReceiverOptionsChange::*changed, const Edit& edit) {
    // The callback and the member pointer are captured by value, because the control calls this
    // after the card function has returned and its reference to the callback may be gone.
    return {std::move(value), [changed, edit](Value chosen) {
                // Starts from a change whose optional fields are empty, so the receiver can tell
                // the one edited setting from those to leave alone. Choosing the automatic screen
                // sends `screen` holding the empty text, which is not the same as `screen` without
                // a value.
                ReceiverOptionsChange change;
                change.*changed = std::move(chosen);
                edit(change);
            }};
}

View pickerRow(const std::string& label, Choices choices, std::string help) {
    return controlRow(label, menuPicker(std::move(choices))).help(std::move(help));
}

} // namespace

Options<std::string> screenChoices(const ReceiverOptions& options) {
    // The empty key must stay equal to the fallback that the card uses when no screen is chosen,
    // or the picker would have no item for that case.
    Options<std::string> items{{"", t("Automatic", "자동")}};
    // A screen called "Panel" with 5120 by 2880 pixels is listed as "Panel · 5120×2880", while its
    // key is what a choice sends.
    for (const ReceiverOptions::Screen& screen : options.screens)
        items.emplace_back(screen.key, screen.name + " · " + std::to_string(screen.pixels.width) + "×" +
                                           std::to_string(screen.pixels.height));
    // Needs both parts: the name to show and the key to select by. With two connected screens and
    // a chosen third one that is away, the list has four items, the automatic choice first and the
    // absent screen last.
    if (options.missingScreen && options.screen)
        items.emplace_back(*options.screen, L10n::s("%@ (not connected)", *options.missingScreen));
    return items;
}

View receiverOptionsCard(const ReceiverOptions& options, const std::string& receiver, const Edit& edit) {
    // Shared by the help of the three settings that restart the connection: presentation, screen
    // and panel resolution. The effect and the display with no sender have help of their own, as
    // they take hold at other times.
    const std::string reconnects = L10n::s("Applies by reconnecting at once");
    return card(
        L10n::s("%@ settings", receiver),
        {
            pickerRow(t("Show the stream", "스트림 표시 방식"),
                      choices<Presentation>(field(options.presentation, &ReceiverOptionsChange::presentation, edit),
                                            {{Presentation::space, t("A desktop of its own", "별도 데스크톱")},
                                             {Presentation::cover, t("Cover the whole screen", "화면 전체 덮기")}}),
                      reconnects),
            pickerRow(t("Show on", "표시할 화면"),
                      choices(field(options.screen.value_or(""), &ReceiverOptionsChange::screen, edit),
                              screenChoices(options)),
                      L10n::s("Automatic: %@'s own panel first. %@", receiver, reconnects)),
            switchRow(t("Switch to the panel's 1:1 resolution", "패널 1:1 해상도로 전환"),
                      field(options.matchPanelMode, &ReceiverOptionsChange::matchPanelMode, edit))
                .help(t("While streaming, a scaled resolution on " + receiver +
                            " switches to the panel's own, so the stream is not resampled twice. ",
                        "스트리밍하는 동안 " + receiver +
                            "의 스케일된 해상도를 패널 본래 해상도로 바꿔, 스트림을 두 번 리샘플링하지 않습니다. ") +
                      reconnects),
            pickerRow(
                t("Connection effect", "연결 효과"),
                choices<Effect>(field(options.effect, &ReceiverOptionsChange::effect, edit),
                                {{Effect::tiles, t("Tile wave", "타일 웨이브")}, {Effect::none, t("None", "없음")}}),
                t("Applies from the next connection", "다음 연결부터 적용됩니다")),
            pickerRow(t("Display with no sender", "송신기가 없을 때 화면"),
                      choices<OnDisconnect>(field(options.onDisconnect, &ReceiverOptionsChange::onDisconnect, edit),
                                            {{OnDisconnect::showDesktop, t("Show its desktop", "데스크톱 보기")},
                                             {OnDisconnect::sleepDisplay, t("Turn the display off", "화면 끄기")}}),
                      t("After a disconnect. A stop on " + receiver + " always shows its desktop",
                        "연결이 끊긴 뒤에 적용됩니다. " + receiver + "에서 중지하면 항상 데스크톱이 보입니다")),
            switchRow(t("Open at login", "로그인 시 열기"),
                      field(options.launchAtLogin, &ReceiverOptionsChange::launchAtLogin, edit)),
            note(t("Connections it accepts, pairings and permission to shut down are set on " + receiver + ".",
                   "허용할 연결, 페어링, 시스템 종료 권한은 " + receiver + "에서 설정합니다.")),
        });
}

} // namespace lumivar::sender::ui
