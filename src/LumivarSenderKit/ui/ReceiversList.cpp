/*
 * Lists the discovered receivers as rows, or a hint on how to get one found when there are none.
 * The list function sorts each receiver into a paired or an other group and has one row built for
 * it, with its name, details, link picker and buttons. Paired rows lead, and the others fold away
 * behind them; the buttons hand the receiver back to the model, which does the work.
 */
#include "LumivarSenderKit/ui/ReceiversList.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/ui/views/Cards.h"
#include "LumivarSenderKit/ui/LinkPicker.h"

namespace lumivar::sender::ui {
namespace {

using L10n::t;

// Joins the parts that are known, so a missing one leaves no stray separator: model "A" and panel
// "B" give "A · B", "A" alone gives "A", and neither gives an empty text.
std::string detailOf(const DiscoveredReceiver& receiver) {
    std::string detail;
    for (const std::string* part : {&receiver.model, &receiver.panel}) {
        if (part->empty()) continue;
        if (!detail.empty()) detail += " · ";
        detail += *part;
    }
    return detail;
}

// The button actions copy the receiver, because the reference points into the model's list, which
// may have changed by the time of a click. The model is held by reference and must outlive the
// row.
View receiverRow(AppModel& model, const DiscoveredReceiver& receiver) {
    const View name =
        line(4, {oneLine(receiver.name, {13, Ink::primary, Weight::medium}),
                 model.isPaired(receiver) ? symbol("lock.fill", {10, Ink::secondary})
                                                .named(t("Paired", "페어링됨"))
                                                .help(t("Paired: connects over Ethernet and Wi-Fi without a code",
                                                        "페어링됨: 이더넷·Wi-Fi에서도 코드 없이 연결합니다"))
                                          : View()});
    return column(
               8,
               {
                   column(2, {name, oneLine(detailOf(receiver), styles::caption)}),
                   line(defaultSpacing,
                        {
                            // The link is chosen before connecting, for this receiver's reachable kinds.
                            linkPicker(model, receiver.name),
                            spacer(),
                            button(t("Test", "테스트"), [&model, receiver] { model.runQualityTest(receiver); })
                                .help(t(
                                    "Measure the highest resolution and frame rate, then typical use, on this receiver "
                                    "and link",
                                    "이 수신기와 링크로 낼 수 있는 최대 해상도와 프레임, 실사용 프레임을 측정합니다")),
                            button(t("Connect", "연결"), [&model, receiver] { model.connect(receiver); }),
                        }),
               })
        .key("receiver " + receiver.name);
}

} // namespace

View receiversList(AppModel& model, Binding<bool> showOthers) {
    const std::vector<DiscoveredReceiver>& receivers = *model.receivers;
    if (receivers.empty()) {
        const std::string name = Product::receiverName();
        return text(t("Looking for " + name +
                          "… Start it on the Mac to use as a screen, then connect a Thunderbolt, USB or Ethernet "
                          "cable, or join the same network.",
                      name + "를 찾는 중… 화면으로 쓸 Mac에서 실행한 뒤 Thunderbolt, USB, 이더넷 케이블을 연결하거나 "
                             "같은 네트워크에 연결하세요."),
                    styles::label.in(Ink::secondary));
    }

    Views paired;
    Views others;
    // Within each group the order of discovery is kept.
    for (const DiscoveredReceiver& receiver : receivers)
        (model.isPaired(receiver) ? paired : others).push_back(receiverRow(model, receiver));
    // With nothing paired there is nothing to put first, so the others are shown directly, without
    // a fold that would hide the whole list.
    if (paired.empty()) return column(defaultSpacing, std::move(others));

    // Read before the binding is moved into the disclosure below.
    const bool expanded = showOthers.value;
    const std::size_t count = others.size();
    if (!others.empty()) {
        paired.push_back(disclosure(L10n::s("Other receivers (%lld)", count), styles::label, std::move(showOthers)));
        // The fold's title is already in place, so its rows land under it. Two paired and three
        // other receivers make three entries while folded and six while open.
        if (expanded) paired.insert(paired.end(), others.begin(), others.end());
    }
    return column(defaultSpacing, std::move(paired));
}

} // namespace lumivar::sender::ui
