#include "LumivarReceiverKit/ui/SettingsWindow.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/MachineFacts.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/install/RoleSwitch.h"
#include "LumivarCore/services/ui/AlertWindow.h"
#include "LumivarCore/services/ui/views/Cards.h"
#include "LumivarCore/services/ui/views/Scrolling.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <fmt/core.h>

namespace lumivar::receiver {
namespace {

using L10n::t;
using namespace lumivar::ui;
using Accept = ReceiverSettings::Accept;
using Presentation = ReceiverOptions::Presentation;
using Effect = ReceiverOptions::Effect;
using OnDisconnect = ReceiverOptions::OnDisconnect;

constexpr int width = 420;
constexpr int margin = 20;
/// Left to the window manager's frame.
constexpr int titleBar = 48;
constexpr int sectionGap = 16;
constexpr int lineGap = 4;

std::string windowTitle() {
    const std::string name = Product::receiverName();
    return t(name + " Settings", name + " 설정");
}

View heading(std::string title) {
    return oneLine(std::move(title), styles::headline);
}

View section(Views lines) {
    return column(lineGap, std::move(lines));
}

View nextConnection() {
    return note(t("Applies from the next connection.", "다음 연결부터 적용됩니다."));
}

} // namespace

SettingsWindow::SettingsWindow(ReceiverSettings& settings, Services services)
    : settings_(settings), main_(services.main), pairings_(services.pairings), displays_(services.displays),
      window_(std::make_unique<ViewHost>(main_, width, [this] { return body(); })),
      shutdown_(main_, std::move(services.background), services.power, [this] { window_->redrawSoon(); }) {
    window_->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    subscriptions_.push_back(settings_.willChange().connect([this] { window_->redrawSoon(); }));
    subscriptions_.push_back(displays_.changed().connect([this] {
        screens_ = ReceiverDisplay::connected(displays_);
        window_->redrawSoon();
    }));
    // A permission given in the system's own settings shows when the user comes back.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, window_.get(),
                     [this](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive && window_->isVisible()) shutdown_.check();
                     });
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::show(bool floating) {
    reload();
    // A short screen scrolls the window, rather than cutting off its last settings.
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) tallest_ = screen->availableGeometry().height() - titleBar;
    shutdown_.check();
    window_->setWindowFlag(Qt::WindowStaysOnTopHint, floating);
    window_->redraw();
    window_->present();
}

void SettingsWindow::reload() {
    paired_ = pairings_.pairs();
    screens_ = ReceiverDisplay::connected(displays_);
}

View SettingsWindow::body() {
    // A sender can change the language while the window is open.
    window_->setWindowTitle(QString::fromStdString(windowTitle()));
    const View openAtLogin =
        switchRow(t("Open at login", "로그인 시 열기"), {settings_.launchAtLogin(), [this](bool on) {
                                                             settings_.setLaunchAtLogin(on);
                                                             window_->redrawSoon();
                                                         }});
    const View sections = column(sectionGap, {Product::unified() ? roleSection() : View(), openAtLogin, accessSection(),
                                              displaySection(), streamSections()});
    return padded(0, margin, scrolling(tallest_ - 2 * margin, 0, "settings", padded(margin, 0, sections)));
}

View SettingsWindow::roleSection() {
    const bool runs = AppRoles::senderRuns();
    // The picker always shows this role; the other one is offered once its own update has returned.
    const auto choose = [this](AppRole role) {
        if (role != AppRole::sender) return;
        main_.post([] {
            if (AppRoles::offerSwitch(AppRole::sender, Installation::running(showAlert))) QCoreApplication::exit(0);
        });
    };
    return section({
        heading(AppRoles::sectionTitle()),
        menuPicker(choices<AppRole>({AppRole::receiver, choose}, std::array{AppRole::receiver, AppRole::sender},
                                    AppRoles::title))
            .named(AppRoles::sectionTitle())
            .enabled(runs),
        note(runs ? AppRoles::explanation()
                  : t("The computer's role needs macOS 14.2 or later.",
                      "컴퓨터 역할에는 macOS 14.2 이상이 필요합니다.")),
    });
}

View SettingsWindow::accessSection() {
    Views lines{heading(t("Accept connections over", "받을 연결"))};
    const bool beta = Product::identity().beta;
    lines.push_back(beta ? text(t("The Thunderbolt cable only", "Thunderbolt 케이블만"))
                         : switchRow(t("Thunderbolt cable only", "Thunderbolt 케이블만"), bind(settings_.cableOnly)));
    lines.push_back(note(t("Wi-Fi, Ethernet and USB network connections are closed at once, unanswered",
                           "Wi-Fi, 이더넷, USB 네트워크 연결은 응답 없이 바로 닫습니다")));
    if (beta) return section(std::move(lines));

    const bool open = !*settings_.cableOnly;
    lines.push_back(radioPicker(choices<Accept>(bind(settings_.accept),
                                                {{Accept::any, t("Any network: Thunderbolt, USB, Ethernet or Wi-Fi",
                                                                 "모든 연결: Thunderbolt, USB, 이더넷, Wi-Fi")},
                                                 {Accept::wired, t("Cables only: Thunderbolt, USB or Ethernet",
                                                                   "케이블만: Thunderbolt, USB, 이더넷")}}))
                        .named(t("Accept connections over", "받을 연결"))
                        .enabled(open));
    lines.push_back(switchRow(t("Ethernet, USB and Wi-Fi: paired Macs only", "이더넷·USB·Wi-Fi는 페어링한 Mac만"),
                              bind(settings_.pairedOnly))
                        .enabled(open));
    lines.push_back(note(t("A Mac connecting for the first time pairs with a code shown here. A Thunderbolt cable "
                           "connects without pairing.",
                           "처음 연결하는 Mac은 이 화면에 표시되는 코드로 페어링합니다. Thunderbolt 케이블은 페어링 "
                           "없이 연결됩니다.")));
    for (const PairedPeer& peer : paired_) {
        lines.push_back(line(defaultSpacing, {oneLine(peer.name, styles::label), spacer(),
                                              button(t("Remove", "해제"),
                                                     [this, id = peer.id] {
                                                         pairings_.remove(id);
                                                         paired_ = pairings_.pairs();
                                                         window_->redrawSoon();
                                                     })
                                                  .named(t("Remove", "해제") + " " + peer.name)})
                            .key("paired " + peer.id));
    }
    return section(std::move(lines));
}

View SettingsWindow::displaySection() {
    const std::string computer = ComputerName::current();
    const auto& saved = *settings_.display;
    const bool missing =
        saved && std::ranges::none_of(screens_, [&](const ReceiverDisplay& each) { return each.key == saved->key; });

    Options<std::string> entries{
        {"", t("Automatic: " + computer + "'s own screen first", "자동: " + computer + " 자체 화면 우선")}};
    for (const ReceiverDisplay& screen : screens_)
        entries.emplace_back(screen.key,
                             fmt::format("{} · {}×{}", screen.name, screen.pixels.width, screen.pixels.height));
    if (missing) entries.emplace_back(saved->key, t(saved->name + " (not connected)", saved->name + " (연결 안 됨)"));

    const auto choose = [this](const std::string& key) {
        if (key.empty()) return settings_.display.set(std::nullopt);
        const auto found = std::ranges::find(screens_, key, &ReceiverDisplay::key);
        if (found != screens_.end()) settings_.display.set(ReceiverSettings::ChosenDisplay{found->key, found->name});
    };
    return section({
        heading(t("Show on", "표시할 화면")),
        menuPicker(choices<std::string>({saved ? saved->key : "", choose}, entries))
            .named(t("Show on", "표시할 화면"))
            .width(340),
        missing ? note(t(saved->name + " is not connected, so the screen is picked automatically.",
                         saved->name + "이(가) 연결돼 있지 않아 자동으로 고릅니다."),
                       Ink::orange)
                : View(),
        switchRow(t("Switch the screen to its 1:1 resolution while streaming",
                    "스트리밍 중에는 화면을 패널 1:1 해상도로 전환"),
                  bind(settings_.matchPanelMode)),
        note(t("A scaled resolution resamples the stream twice and blurs it. Windows on " + computer +
                   " may move when it switches back. Applies from the next connection.",
               "스케일된 해상도에서는 스트림이 두 번 리샘플링돼 흐려집니다. 되돌릴 때 " + computer +
                   "의 창 위치가 바뀔 수 있습니다. 다음 연결부터 적용됩니다.")),
    });
}

View SettingsWindow::streamSections() {
    const std::string computer = ComputerName::current();
    const auto picker = [](auto choices, const std::string& name) {
        return radioPicker(std::move(choices)).named(name);
    };
    const std::string shows = t("Show the stream", "스트림 표시 방식");
    const std::string effect = t("Connection effect", "연결 효과");
    const std::string idle = t("Display with no sender", "송신기가 없을 때 화면");
    return column(
        sectionGap,
        {
            section({heading(shows),
                     picker(choices<Presentation>(
                                bind(settings_.presentation),
                                {{Presentation::space,
                                  t("A desktop of its own (Control-arrow switches to " + computer + "'s)",
                                    "별도 데스크톱 (Control + 화살표로 " + computer + " 데스크톱과 전환)")},
                                 {Presentation::cover, t("Cover the whole screen, menu bar and Dock included",
                                                         "화면 전체 덮기 (메뉴 막대와 Dock 포함)")}}),
                            shows),
                     nextConnection()}),
            section({heading(effect),
                     picker(choices<Effect>(bind(settings_.effect), {{Effect::tiles, t("Tile wave", "타일 웨이브")},
                                                                     {Effect::none, t("None", "없음")}}),
                            effect),
                     nextConnection()}),
            section(
                {heading(idle),
                 picker(choices<OnDisconnect>(bind(settings_.onDisconnect),
                                              {{OnDisconnect::showDesktop,
                                                t("Show " + computer + "'s desktop", computer + " 데스크톱 보기")},
                                               {OnDisconnect::sleepDisplay, t("Turn the display off", "화면 끄기")}}),
                        idle),
                 note(t("Stopping on " + computer + " always shows the desktop.",
                        computer + "에서 중지하면 항상 데스크톱이 보입니다.")),
                 note(t("To sleep or shut down the receiver, choose it in the sender's settings. That setting "
                        "comes first.",
                        "수신기를 잠자기로 전환하거나 종료하려면 송신기 설정에서 고르세요. 그 설정이 우선합니다.")),
                 padded(0, 2, shutdown_.view())}),
        });
}

} // namespace lumivar::receiver
