/*
 * Draws a checklist window out of the rows and facts of a ReceiverSetup, which it reads but does
 * not change. Each draw runs body() afresh, and body() calls row() for one item after another, so
 * title, names, notes and links follow the current state without a copy kept here. Changes to the
 * rows or the settings request a new draw through two subscriptions. The one thing the user can
 * change in the window itself is the openAtLogin switch; the other rows explain their state and
 * may link to a settings page.
 */
#include "LumivarReceiverKit/ui/SetupWindow.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/MachineFacts.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/ui/views/Cards.h"

#include <QEvent>

namespace lumivar::receiver {
namespace {

using L10n::t;
using namespace lumivar::ui;
using Item = ReceiverSetup::Item;
using Network = ReceiverSetup::Network;

constexpr int width = 440;
constexpr int margin = 20;
constexpr int rowGap = 14;

/// Tells the owner when the user closes the window, which then never opens by itself again.
class CloseWatch final : public QObject {
public:
    // The window becomes the QObject parent, so Qt deletes this filter together with it and nobody
    // else has to hold the pointer.
    CloseWatch(QObject* window, std::function<void()> closed) : QObject(window), closed_(std::move(closed)) {}

private:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) closed_();
        // False passes the event on, so the window still handles its own closing after the owner
        // has heard of it.
        return false;
    }

    const std::function<void()> closed_;
};

// Chooses the note under a row. The localNetwork text follows facts.network alone, not row.done,
// while the microphone and camera texts follow the row's flags.
std::string detail(const ReceiverSetup::Row& row, const ReceiverSetup::Facts& facts) {
    const std::string name = Product::receiverName();
    switch (row.item) {
    case Item::localNetwork:
        switch (facts.network) {
        case Network::up: return t("Macs on the cable find this one", "케이블로 연결된 Mac이 이 Mac을 찾습니다");
        case Network::notAdvertised:
            return t("Macs find this one once the Thunderbolt cable is in",
                     "Thunderbolt 케이블을 연결하면 Mac이 이 Mac을 찾습니다");
        case Network::unanswered:
            return t("avahi-daemon does not answer, so Macs on the cable cannot find this one: start it with sudo "
                     "systemctl enable --now avahi-daemon",
                     "avahi-daemon이 응답하지 않아 케이블로 연결된 Mac이 이 Mac을 찾지 못합니다. sudo systemctl enable "
                     "--now avahi-daemon으로 시작하세요");
        case Network::denied:
            return t("Refused: a firewall, a security module or a sandbox keeps " + name +
                         " off the local network, so the sender cannot find this Mac. Let it send multicast DNS (UDP "
                         "port 5353).",
                     "거부됨: 방화벽, 보안 모듈 또는 샌드박스가 " + name +
                         "을(를) 로컬 네트워크에서 막고 있어 송신기가 이 Mac을 찾지 못합니다. 멀티캐스트 DNS(UDP 포트 "
                         "5353)를 허용하세요.");
        }
        // A network value that none of the cases names leaves the note empty.
        return {};
    case Item::microphone:
    case Item::camera:
        // The order matters: done wins over required. A row with done false and required true is
        // still waiting for the user's answer, and one with both false has been turned down.
        if (row.done) return t("Used only while the sender asks for it", "송신기가 요청할 때만 사용합니다");
        if (row.required)
            return t("macOS asks once; until then the sender cannot use it",
                     "macOS가 한 번 묻습니다. 그 전에는 송신기가 사용할 수 없습니다");
        return t("Not allowed: the sender cannot use it", "허용되지 않아 송신기가 사용할 수 없습니다");
    case Item::openAtLogin:
        return t("Like a monitor: there whenever this Mac is on, and started again after a crash",
                 "모니터처럼 이 Mac이 켜져 있으면 늘 동작하고, 충돌 후 다시 시작됩니다");
    case Item::automaticLogin:
        return t(name + " starts once someone is logged in. The login manager (GDM or LightDM) can log in by itself.",
                 name + "은(는) 누군가 로그인해야 시작됩니다. 로그인 관리자(GDM 또는 LightDM)가 자동으로 로그인하게 할 "
                        "수 있습니다.");
    }
    return {};
}

/// The desktop's own page for the item, where there is one to send the user to.
std::optional<SystemSettings::Page> pageOf(const ReceiverSetup::Row& row, const ReceiverSetup::Facts& facts) {
    // A finished row needs nothing from the user, so it gets no link whatever its item is.
    if (row.done) return std::nullopt;
    switch (row.item) {
    case Item::localNetwork:
        // Only a refusal has a page to go to. For unanswered the note from detail() gives a
        // command instead, and for notAdvertised it names the cable.
        return facts.network == Network::denied ? std::optional(SystemSettings::Page::network) : std::nullopt;
    case Item::microphone: return SystemSettings::Page::microphone;
    case Item::camera: return SystemSettings::Page::camera;
    case Item::automaticLogin: return SystemSettings::Page::users;
    // This item is changed by the switch in its own row, so it needs no page.
    case Item::openAtLogin: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// The members are declared in the order that this needs: setup_, settings_ and refresh_ are ready
// before window_ gets a callback into body(), and subscriptions_, declared last, is destroyed
// first, while the window that its callbacks use still exists.
SetupWindow::SetupWindow(Queue& main, const ReceiverSetup& setup, ReceiverSettings& settings,
                         std::function<void()> refresh, std::function<void()> closed)
    : setup_(setup), settings_(settings), refresh_(std::move(refresh)),
      window_(std::make_unique<ViewHost>(main, width, [this] { return body(); })) {
    // Naming the hints one by one leaves out the minimise and maximise buttons.
    window_->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window_->installEventFilter(new CloseWatch(window_.get(), std::move(closed)));
    subscriptions_.push_back(setup_.rows().onDidSet([this](const auto&) { window_->redrawSoon(); }));
    // row() reads launchAtLogin() straight from the settings, so a change there has to draw again
    // even when the rows stay the same.
    subscriptions_.push_back(settings_.willChange().connect([this] { window_->redrawSoon(); }));
}

SetupWindow::~SetupWindow() = default;

// The facts are asked for first, then drawn at once rather than with redrawSoon(), and only then
// is the window presented, so it does not come up with what it showed last time. Rows that change
// afterwards arrive through the subscription.
void SetupWindow::show() {
    refresh_();
    window_->redraw();
    window_->present();
}

// Hiding sends no close event, so CloseWatch stays quiet: the owner hears of the user's closing,
// not of its own call.
void SetupWindow::close() {
    window_->hide();
}

bool SetupWindow::isVisible() const {
    return window_->isVisible();
}

View SetupWindow::body() {
    // A sender can change the language while the window is open.
    const std::string name = Product::receiverName();
    window_->setWindowTitle(QString::fromStdString(t(name + " Setup", name + " 설정 준비")));
    const std::string computer = ComputerName::current();
    Views lines{
        text(t("What " + computer + " needs to work as a monitor", computer + "을(를) 모니터로 쓰는 데 필요한 것"),
             styles::headline)};
    // The key is made from the item and not from the position, so it stays with its item when
    // other rows come or go.
    for (const ReceiverSetup::Row& each : *setup_.rows())
        lines.push_back(row(each).key(std::string(ReceiverSetup::storedText(each.item))));
    return padded(margin, margin, column(rowGap, std::move(lines)));
}

View SetupWindow::row(const ReceiverSetup::Row& row) {
    // Before the facts have been read once there is no value; the default ones stand in, so the
    // row can be drawn anyway.
    const ReceiverSetup::Facts facts = setup_.facts().value_or(ReceiverSetup::Facts{});
    const std::string title = ReceiverSetup::title(row.item);
    const View heading = row.item == Item::openAtLogin ? switchRow(title, {settings_.launchAtLogin(),
                                                                           [this](bool on) {
                                                                               settings_.setLaunchAtLogin(on);
                                                                               // Comes after the setting is stored, so that the
                                                                               // facts are read with the new value in place.
                                                                               refresh_();
                                                                           }})
                                                       : text(title, styles::body);
    const auto page = pageOf(row, facts);
    // The second line has two places, and an empty View fills the link's place when pageOf() found
    // no page.
    return checklistRow(row.done, row.required, heading,
                        {note(detail(row, facts)), page ? settingsLink(*page) : View()}, ChecklistMarks::dots);
}

} // namespace lumivar::receiver
