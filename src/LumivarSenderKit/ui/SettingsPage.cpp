/*
 * Builds the settings page as one column of cards, each made by its own function from the current
 * state of `AppModel`. Values are read while the page is built, and changes travel back through
 * bindings on `SenderSettings` or through lambdas that call the model. Those lambdas hold
 * references to the model and its settings, so both must outlive the page. A card or row that does
 * not apply is replaced by an empty `View`, which keeps the layout one plain list. Actions that
 * may open a modal window are posted to the main loop, so they run after the control's own handler
 * has returned.
 */
#include "LumivarSenderKit/ui/SettingsPage.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/install/RoleSwitch.h"
#include "LumivarCore/services/install/Uninstaller.h"
#include "LumivarCore/services/ui/AlertWindow.h"
#include "LumivarCore/services/ui/views/Cards.h"
#include "LumivarSenderKit/app/settings/EndPower.h"
#include "LumivarSenderKit/common/DisplaySize.h"
#include "LumivarSenderKit/common/StreamResolution.h"
#include "LumivarSenderKit/ui/AboutCard.h"
#include "LumivarSenderKit/ui/ReceiverDevicesCard.h"
#include "LumivarSenderKit/ui/ReceiverOptionsCard.h"
#include "LumivarSenderKit/ui/RoleRows.h"
#include "LumivarSenderKit/ui/SetupCard.h"
#include "LumivarSenderKit/ui/UpdateViews.h"

#include <array>

namespace lumivar::sender::ui {
namespace {

using L10n::t;

constexpr int pageSpacing = 10;

View header(Action back) {
    return line(defaultSpacing,
                {button(t("Back", "뒤로"), std::move(back),
                        {.look = ButtonOptions::Look::link, .symbol = "chevron.left", .shortcut = "Ctrl+["}),
                 spacer(), oneLine(t("Settings", "설정"), styles::headline), spacer(),
                 // As wide as the button, so that the title stands in the middle.
                 View().width(48)});
}

/// The picker shows the role that runs; choosing the other offers the switch, which quits this copy.
View roleCard(AppModel& model, const Action& relaunch) {
    constexpr std::array roles{AppRole::sender, AppRole::receiver};
    // `relaunch` arrives by reference but is captured by copy, as is `main`, because the lambda
    // runs long after this function has returned.
    const auto choose = [main = model.environment().system.main, relaunch](AppRole role) {
        // Only a change to the receiver role has an effect. The binding below always reads
        // `sender`, so picking that role again has nothing to do.
        if (role != AppRole::receiver) return;
        // Not within the picker's own change, which the question would hold open.
        main->post([relaunch] {
            // The app ends only when the offer reports that the switch goes ahead; otherwise
            // `relaunch` is not called and this copy keeps running as the sender.
            if (AppRoles::offerSwitch(AppRole::receiver, Installation::running(showAlert))) relaunch();
        });
    };
    return card(AppRoles::sectionTitle(),
                {controlRow(t("Role", "역할"),
                            menuPicker(choices(Binding<AppRole>{AppRole::sender, choose}, roles, AppRoles::title)))
                     .help(AppRoles::explanation())});
}

// Starts with the rows from `roleRows` and appends size, transfer resolution, the developer switch
// if shown, and the link to the system's display page. The order of insertion is the order on
// screen.
View displayCard(AppModel& model) {
    SenderSettings& settings = model.settings();
    const std::string mac = model.macName();
    // Optional: without a known panel the size picker still works, but its entries carry no
    // figures.
    const auto panel = model.panelPoints();
    constexpr std::array sizes{DisplaySize::largest, DisplaySize::larger, DisplaySize::standard, DisplaySize::more,
                               DisplaySize::most};
    // Captures `panel` by value, so the title function depends on nothing local to this card. For
    // a size that comes to 2560 × 1440 points, the entry reads as the size's title followed by " ·
    // 2560 × 1440".
    const auto sizeTitle = [panel](DisplaySize size) {
        if (!panel) return title(size);
        // The full qualification is needed: the variable being declared is also called `points`
        // and already hides the function inside its own initializer.
        const PixelSize points = lumivar::sender::points(size, *panel);
        return title(size) + " · " + std::to_string(points.width) + " × " + std::to_string(points.height);
    };
    // Both settings must hold, since `mirrorFit` can stay at `mac` while another role is chosen.
    // When they do, the size picker is disabled and its help says why, but the stored
    // `displaySize` is left alone and applies again once the role or the fit changes.
    const bool fitsMac = *settings.displayRole == DisplayRole::mirror && *settings.mirrorFit == MirrorFit::mac;
    constexpr std::array resolutions{StreamResolution::automatic, StreamResolution::panel, StreamResolution::reduced};
    Views rows = roleRows(settings, mac, model.receiverName(), RowControls::regular);
    rows.insert(rows.end(),
                {
                    controlRow(t("Size", "크기"), menuPicker(choices(bind(settings.displaySize), sizes, sizeTitle)))
                        .enabled(!fitsMac)
                        .help(fitsMac ? t("Mirroring for " + mac + " shows its main display at its own size",
                                          mac + "에 맞춘 복제는 주 디스플레이를 그 크기 그대로 보여 줍니다")
                                      : t("Applies while streaming. The desktop's display settings list the same sizes",
                                          "스트리밍 중에 적용됩니다. 데스크톱의 디스플레이 설정에도 같은 크기가 "
                                          "있습니다")),
                    controlRow(t("Transfer resolution", "전송 해상도"),
                               menuPicker(choices(bind(settings.streamResolution), resolutions,
                                                  [](StreamResolution each) { return title(each); })))
                        .help(t("Automatic: the panel's resolution when the measured link is fast enough, four fifths "
                                "otherwise (5K iMac: 5120 × 2880 from about 0.5 Gbps, else 4096 × 2304). At four "
                                "fifths the desktop switches to half that size, the sharpest there (5K iMac: looks "
                                "like 2048 × 1152); at the panel's resolution it returns to the size above",
                                "자동: 측정한 링크가 충분히 빠르면 패널 해상도, 아니면 4/5 해상도로 보냅니다(5K iMac: "
                                "약 0.5Gbps부터 5120 × 2880, 그 아래는 4096 × 2304). 4/5 해상도에서는 데스크톱이 그 "
                                "절반 크기로 바뀌어 가장 선명하게 보이고(5K iMac: 2048 × 1152처럼 보임), 패널 "
                                "해상도에서는 위의 크기로 돌아갑니다")),
                });
    // Hiding the row does not touch `highRefresh`: a value that was switched on stays stored while
    // the developer tools are hidden.
    if (DeveloperTools::shown()) {
        rows.push_back(switchRow(t("120 fps (experimental)", "120fps (실험)"), bind(settings.highRefresh))
                           .help(t("For receivers at 120 Hz or more over Thunderbolt: " + mac +
                                       "'s encoder is timed when connecting, and the stream goes at 120 fps when it "
                                       "takes under half a frame. Off: up to 60 fps. Applies from the next connection",
                                   "120Hz 이상인 수신 화면에 Thunderbolt로 연결할 때, 연결하면서 " + mac +
                                       "의 인코딩 시간을 재서 한 프레임의 절반 안에 끝나면 120fps로 보냅니다. 끄면 "
                                       "최대 60fps입니다. 다음 연결부터 적용됩니다")));
    }
    rows.push_back(settingsLink(t("Arrange Displays…", "디스플레이 배치…"), SystemSettings::Page::displays));
    return card(t("Display", "디스플레이"), std::move(rows));
}

// One row for each paired receiver, or a note on how pairing works when there is none.
View pairedCard(AppModel& model) {
    Views lines;
    if (model.pairedReceivers->empty()) {
        lines.push_back(note(L10n::s("None yet. Over Ethernet, USB or Wi-Fi a receiver asks once for a code shown on "
                                     "its screen; a Thunderbolt cable needs none.")));
    }
    // Rows are keyed by the peer's id rather than its name, so two receivers with the same name
    // remain separate rows.
    for (const PairedPeer& peer : *model.pairedReceivers) {
        // The id is copied into the lambda because `peer` refers to an entry of the list, which
        // the removal itself may change. The button's name includes the peer's, as the visible
        // label is the same in every row.
        lines.push_back(
            line(defaultSpacing, {oneLine(peer.name, styles::label), spacer(),
                                  button(L10n::s("Remove"), [&model, id = peer.id] { model.removePairing(id); })
                                      .named(L10n::s("Remove") + " " + peer.name)})
                .key("paired " + peer.id));
    }
    return card(L10n::s("Paired receivers"), std::move(lines));
}

// Settings for how a session starts, what it may run over and what happens to the receiver
// afterwards. In a beta the cable-only row is left out, and so is the sentence about Wi-Fi in the
// help for automatic connection.
View connectionCard(AppModel& model) {
    SenderSettings& settings = model.settings();
    const std::string mac = model.macName();
    const bool beta = Product::beta();
    const auto last = settings.lastReceiver();
    // Names the last receiver if there is one. With "Studio" as the last receiver outside a beta,
    // the text begins "Connects to Studio when its Thunderbolt cable is plugged in" and ends with
    // the Wi-Fi sentence; without a last receiver it falls back to a general line.
    const std::string autoHelp =
        last ? t("Connects to " + *last + " when its Thunderbolt cable is plugged in, as a monitor, and after sleep" +
                     (beta ? "" : ". Wi-Fi connects from this menu only"),
                 *last + "의 Thunderbolt 케이블을 연결하면 모니터처럼 연결되고, 잠자기에서 깨어나도 연결됩니다" +
                     (beta ? "" : ". Wi-Fi는 이 메뉴에서만 연결합니다"))
             : t("Connects to the receiver you last connected to, over a cable",
                 "마지막으로 연결한 수신기에 케이블로 연결합니다");
    constexpr std::array powers{ReceiverPower::keepOn, ReceiverPower::sleep, ReceiverPower::shutDown};
    // Most rows bind a setting directly. Open at login instead pairs a value read now with a
    // setter, because it is reached through `launchAtLogin()` and `setLaunchAtLogin()` rather than
    // a bindable field.
    return card(t("Connection", "연결"),
                {
                    switchRow(t("Connect automatically over a cable", "케이블로 자동 연결"), bind(settings.autoConnect))
                        .help(autoHelp),
                    beta ? View()
                         : switchRow(t("Thunderbolt cable only", "Thunderbolt 케이블만"), bind(settings.cableOnly))
                               .help(t("Sessions run over the Thunderbolt cable only, never over Wi-Fi, Ethernet or a "
                                       "USB network, where another machine could answer as the receiver",
                                       "Thunderbolt 케이블로만 연결합니다. 다른 기기가 수신기인 척 응답할 수 있는 "
                                       "Wi-Fi, 이더넷, USB 네트워크로는 연결하지 않습니다")),
                    switchRow(t("Open at login", "로그인 시 열기"),
                              {settings.launchAtLogin(), [&settings](bool on) { settings.setLaunchAtLogin(on); }})
                        .help(t("Also opens " + Product::name() +
                                    " again if it crashes, so a Mac with its lid closed gets its screen back. Quit "
                                    "keeps it closed",
                                Product::name() +
                                    "이 비정상 종료되면 다시 열어, 덮개를 닫은 Mac도 화면을 되찾습니다. 종료를 누르면 "
                                    "닫힌 채로 둡니다")),
                    controlRow(t("Receiver power after disconnecting", "연결 끊은 뒤 수신기 전원"),
                               menuPicker(choices(bind(settings.endPower), powers,
                                                  [](ReceiverPower each) { return title(each); })))
                        .help(receiverPowerHelp(mac)),
                });
}

/// Both open modal windows, which must not hold the button down.
Action later(AppModel& model, void (AppModel::*action)()) {
    // Two lambdas are nested: the outer one runs on the click and only posts, the inner one calls
    // the member function from the main loop once the click is finished. The pointer to member
    // lets one helper serve both `saveReceiver` and `uninstall`.
    return [&model, action] { model.environment().system.main->post([&model, action] { (model.*action)(); }); };
}

} // namespace

/// Only while the receiver streams and takes changes from here.
View optionsCard(AppModel& model) {
    // The reference is used only while the card is built. The callback captures the model instead,
    // so a later change goes through `changeReceiver` and not through an old snapshot.
    const SenderSnapshot& snapshot = *model.snapshot;
    // The order matters: `receiverOptions` is tested for a value before `editable` is read through
    // it.
    if (!snapshot.isStreaming || !snapshot.receiverOptions || !snapshot.receiverOptions->editable) return View();
    return receiverOptionsCard(*snapshot.receiverOptions, model.receiverName(),
                               [&model](const ReceiverOptionsChange& change) { model.changeReceiver(change); });
}

// Takes `back` by value and moves it into the header, its only user, while `relaunch` is passed on
// to both the role card and the setup card. The setup card is asked for with `always`, so it
// appears here even when nothing required is missing. The about card receives an empty `Action`
// for saving the receiver or uninstalling when that is not on offer.
View settingsPage(AppModel& model, Updates& updates, Action back, const Action& relaunch) {
    SenderSettings& settings = model.settings();
    constexpr std::array languages{Language::system, Language::english, Language::korean};
    return column(
        pageSpacing,
        {
            header(std::move(back)),
            Product::unified() ? roleCard(model, relaunch) : View(),
            setupCard(model, /*always=*/true, relaunch),
            displayCard(model),
            pairedCard(model),
            connectionCard(model),
            receiverDevicesCard(model),
            optionsCard(model),
            card(L10n::s("Menu bar"), {switchRow(L10n::s("Show frame rate and throughput"), bind(settings.menuBarStats))
                                           .help(L10n::s("Off: the icon only"))}),
            Product::beta()
                ? View()
                : card(t("Language", "언어"), {menuPicker(choices(bind(settings.language), languages, L10n::name))
                                                   .named(t("Language", "언어"))}),
            updates.offered() ? updatesSettingsCard(updates) : View(),
            aboutCard(model.carriesReceiver() ? later(model, &AppModel::saveReceiver) : Action(),
                      Uninstaller::offered() ? later(model, &AppModel::uninstall) : Action()),
        });
}

} // namespace lumivar::sender::ui
