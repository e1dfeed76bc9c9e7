/*
 * Builds the tray menu afresh each time it is about to open, so its lines show the state of that
 * moment and need no upkeep in between. Facts from the model become disabled lines, while commands
 * go to the session host or to the callbacks in Actions, which the delegate supplies. The titles
 * of both kinds pass through plain.
 */
#include "LumivarReceiverKit/app/ReceiverMenu.h"

#include "LumivarCore/services/AppVersion.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/MachineFacts.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/ui/views/Theme.h"

#include <QDesktopServices>
#include <QUrl>
#include <fmt/core.h>

namespace lumivar::receiver {
namespace {

using L10n::t;

/// A peer's name goes into these titles, and a menu takes "&" for the mark of a shortcut and a tab for the start of
/// one.
QString plain(const std::string& text) {
    // "Tom & Co" becomes "Tom && Co", which the menu draws with a single "&".
    return ui::shown(text).replace('&', "&&").replace('\t', ' ');
}

/// A fact that the receiver cannot tell leaves no empty line.
void addInformation(QMenu& menu, const std::string& text) {
    if (text.empty()) return;
    menu.addAction(plain(text))->setEnabled(false);
}

} // namespace

ReceiverMenu::ReceiverMenu(ReceiverModel& model, SessionHost& host, Actions actions)
    : model_(model), host_(host), actions_(std::move(actions)) {
    menu_.setAccessibleName(QString::fromStdString(Product::receiverName()));
    // The menu is a member, so this connection ends with it and the captured this stays valid.
    QObject::connect(&menu_, &QMenu::aboutToShow, [this] { rebuild(); });
}

void ReceiverMenu::popUp(QPoint at) {
    // popup returns at once, unlike exec, so the caller's queue is not held while the menu is
    // open.
    menu_.popup(at);
}

void ReceiverMenu::rebuild() {
    // Deletes the actions that the menu owns, so no pointer to one may be kept from one opening to
    // the next.
    menu_.clear();
    const std::string name = Product::receiverName();
    const Welcome welcome = model_.profile.currentWelcome();
    // May be empty when no display is chosen; the line below then shows a dash for the name.
    const auto display = model_.profile.chosenDisplay();

    addInformation(menu_, name + ": " + model_.status.stateLine().shown());
    menu_.addSeparator();
    addInformation(menu_, welcome.marketingName);
    // The welcome's system version is the one that peers' gates read, not this system's.
    addInformation(menu_, fmt::format("{} {} · {}×{} · {}", t("Screen", "화면"), display ? display->name : "—",
                                      welcome.panelPixels.width, welcome.panelPixels.height, SystemName::current()));
    const bool developer = DeveloperTools::shown();
    if (developer) {
        const auto yes = [](bool supported) { return supported ? t("yes", "지원") : t("no", "미지원"); };
        std::string gpus;
        // The separator goes before each name but the first: "A", then "A, B".
        for (const std::string& gpu : welcome.gpuNames)
            gpus += (gpus.empty() ? "" : ", ") + gpu;
        addInformation(menu_, "GPU " + gpus);
        addInformation(menu_, t("Hardware decode", "하드웨어 디코딩") + ": BC7 · HEVC " + yes(welcome.hevcDecode) +
                                  " · Main10 " + yes(welcome.hevcMain10Decode) + " · H.264 " + yes(welcome.h264Decode));
        // Port 0 here means that nothing is listening.
        const std::string port = std::to_string(actions_.port());
        addInformation(menu_, t("Listening on port " + port, "포트 " + port + "에서 대기 중"));
    }
    menu_.addSeparator();
    addInformation(menu_, model_.status.lastSummary().shown());
    addInformation(menu_, developer ? t("While streaming: Alt+Super+I toggles the HUD, Control + ← → switches desktops",
                                        "스트리밍 중: Alt+Super+I로 HUD 켜기/끄기, Control + ← →로 데스크톱 전환")
                                    : t("While streaming: Control + ← → switches desktops",
                                        "스트리밍 중: Control + ← →로 데스크톱 전환"));
    menu_.addSeparator();

    // Offered only if a session stands when the menu opens.
    if (host_.session())
        menu_.addAction(plain(t("Stop Streaming", "스트리밍 중지")), [this] { host_.stopStreaming(); });
    // Strangers who guess can lock pairing for hours; whoever stands here can always let a computer pair.
    if (actions_.pairingLocked())
        menu_.addAction(plain(t("Allow Pairing Again", "페어링 다시 허용")), [this] { actions_.allowPairing(); });
    menu_.addAction(
        plain(actions_.setupMissing() ? t("Finish Setup…", "설정 준비 마치기…") : t("Setup…", "설정 준비…")),
        [this] { actions_.showSetup(); });
    menu_.addAction(plain(t("Settings…", "설정…")), [this] { actions_.showSettings(); })
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    if (const auto acknowledgements = AppVersion::acknowledgements()) {
        // The path is copied into the callback, which runs long after this function has returned.
        menu_.addAction(plain(t("Acknowledgements", "감사의 말")), [path = *acknowledgements] {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
        });
    }
    addInformation(menu_, AppVersion::label());
    // The delegate leaves this callback empty where uninstalling is not offered, and calling an
    // empty std::function would throw.
    if (actions_.uninstall)
        menu_.addAction(plain(t("Uninstall " + name + "…", name + " 제거…")), [this] { actions_.uninstall(); });
    menu_.addAction(plain(t("Quit " + name, name + " 종료")), [this] { actions_.quit(); })
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
}

} // namespace lumivar::receiver
