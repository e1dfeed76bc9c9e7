/*
 * Builds the sound card from the `sound` setting, the sender's snapshot and this computer's
 * volume. The switch writes the setting, while the snapshot tells where the sound really goes, so
 * the headphone note and the slider's name need both.
 */
#include "LumivarSenderKit/ui/SoundCard.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/ui/views/Cards.h"
#include "LumivarCore/services/ui/views/Levels.h"

namespace lumivar::sender::ui {

using L10n::t;

View soundCard(AppModel& model) {
    SenderSettings& settings = model.settings();
    const std::string receiver = model.receiverName();
    const std::string mac = model.macName();
    const SenderSnapshot& snapshot = *model.snapshot;
    const bool sound = *settings.sound;

    Views content{
        switchRow(t("Play on " + receiver, receiver + "에서 재생"), bind(settings.sound))
            .help(t(mac + " stays silent while " + receiver + " plays; " + receiver + " follows " + mac +
                        "'s volume and mute. Headphones and Bluetooth outputs like AirPods keep the sound. About 1.5 "
                        "Mbps",
                    receiver + "에서 재생하는 동안 " + mac + "에서는 소리가 나지 않고, " + receiver +
                        " 음량과 음소거는 " + mac +
                        " 설정을 따릅니다. 헤드폰이나 AirPods 같은 블루투스 출력으로 들을 때는 넘기지 않습니다. 약 "
                        "1.5Mbps를 씁니다")),
        sound && snapshot.soundOnHeadphones
            ? note(t("Headphones in use: sound stays on " + mac, "헤드폰 사용 중이라 " + mac + "에서 소리가 납니다"))
            : View(),
    };
    // The level is optional, and without one the card has no slider.
    if (const auto& level = *model.macVolume) {
        // The slider is named after the place where sound is heard, yet it sets this computer's
        // volume in both cases; the receiver follows that volume. With the switch on but
        // headphones in use, `soundOnReceiver` decides the name.
        content.push_back(levelSlider({
            .name = sound && snapshot.soundOnReceiver ? receiver : mac,
            .value = {level->volume, [&model](double volume) { model.setMacVolume(volume); }},
            .low = level->muted ? "speaker.slash.fill" : "speaker.fill",
            .high = "speaker.wave.3.fill",
        }));
    }
    return card(t("Sound", "소리"), std::move(content));
}

} // namespace lumivar::sender::ui
