/*
 * Builds the brightness card from the settings and the snapshot as they are at the call. Two facts
 * choose the rows below the switch: whether the snapshot has a level for this computer's screen,
 * and whether following is on. With a level and following on, a known receiver also gets the
 * offset slider; with following on but no level, a note stands in; with following off, the
 * receiver's own slider comes last. The controls keep references to the model and its settings, so
 * both must outlive the card.
 */
#include "LumivarSenderKit/ui/BrightnessCard.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/ui/views/Cards.h"
#include "LumivarCore/services/ui/views/Levels.h"
#include "LumivarSenderKit/common/BrightnessOffset.h"

namespace lumivar::sender::ui {

using L10n::t;

View brightnessCard(AppModel& model) {
    SenderSettings& settings = model.settings();
    const std::string mac = model.macName();
    const std::string receiver = model.receiverName();
    const SenderSnapshot& snapshot = *model.snapshot;
    const bool follows = *settings.brightnessFollows;

    Views content{
        switchRow(t("Follow " + mac + "'s brightness", mac + " 밝기 따르기"),
                  {follows, [&model](bool on) { model.setBrightnessFollows(on); }})
            .help(t("On: " + receiver + " follows " + mac +
                        "'s brightness keys, the desktop's brightness control and auto-brightness. "
                        "Off: set " +
                        receiver + " on its own, and dim " + mac + " freely. " + receiver +
                        " stays as it is after you disconnect",
                    "켜면 " + receiver + "이(가) " + mac +
                        "의 밝기 키, 데스크톱의 밝기 조절, 자동 밝기를 따릅니다. 끄면 " + receiver +
                        "을(를) 따로 맞추고 " + mac + "은(는) 마음대로 어둡게 할 수 있습니다. 연결을 끊은 뒤 " +
                        receiver + "은(는) 그대로 둡니다")),
    };
    if (const auto level = snapshot.macBrightness) {
        content.push_back(levelSlider({
            .name = mac,
            .value = {*level, [&model](double value) { model.setMacBrightness(value); }},
            .low = "sun.min",
            .high = "sun.max",
        }));
        // Offsets are kept per receiver, so without a peer that has given its ID there is nothing
        // to read or write one under, and the slider is left out.
        const auto id = snapshot.peer ? snapshot.peer->receiverID : std::nullopt;
        if (follows && id) {
            const double offset = settings.brightnessOffset(*id);
            // The ID is copied into the handler, since the local one is gone when the slider
            // moves; the change is then written for the receiver that the slider was built for.
            content.push_back(
                levelSlider({
                                .name = t(receiver + " brightness offset", receiver + " 밝기 차이"),
                                .value = {offset, [&settings, id = *id](
                                                      double stops) { settings.setBrightnessOffset(stops, id); }},
                                .low = "sun.min",
                                .high = "sun.max",
                                .lowest = BrightnessOffset::range.lowest,
                                .highest = BrightnessOffset::range.highest,
                                .detail = BrightnessOffset::label(offset),
                            })
                    .help(t("Keeps " + receiver + " brighter or dimmer than " + mac +
                                " while following. At 0% both screens give the same nits. Once " + receiver +
                                " reaches its maximum, it gets no brighter",
                            "따르는 동안 " + receiver + "을(를) " + mac + "보다 밝거나 어둡게 유지합니다. 0%이면 두 " +
                                "화면의 밝기(nit)가 같습니다. " + receiver + "이(가) 최대 밝기에 이르면 더 밝아지지 " +
                                "않습니다")));
        }
    } else if (follows) {
        content.push_back(note(t(mac + " has no built-in screen on; " + receiver + " keeps its brightness",
                                 mac + "의 내장 화면이 꺼져 있어 " + receiver + "은(는) 지금 밝기를 유지합니다")));
    }
    // Independent of the branch above: with following off and a level known, the card shows two
    // sliders, one for each screen.
    if (!follows) {
        content.push_back(levelSlider({
            .name = receiver,
            .value = bind(settings.receiverBrightness),
            .low = "sun.min",
            .high = "sun.max",
        }));
    }
    return card(t("Brightness", "밝기"), std::move(content));
}

} // namespace lumivar::sender::ui
