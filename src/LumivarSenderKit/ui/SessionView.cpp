#include "LumivarSenderKit/ui/SessionView.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/statistics/LinkLabel.h"
#include "LumivarCore/services/statistics/StatName.h"
#include "LumivarCore/services/statistics/StatValue.h"
#include "LumivarCore/services/statistics/StreamLabels.h"
#include "LumivarCore/services/ui/views/Cards.h"
#include "LumivarCore/services/ui/views/Levels.h"
#include "LumivarSenderKit/capture/HighRefresh.h"
#include "LumivarSenderKit/ui/LinkPicker.h"
#include "LumivarSenderKit/ui/RoleRows.h"

#include <fmt/core.h>

#include <array>
#include <cmath>

namespace lumivar::sender::ui {
namespace {

using L10n::t;

/// Far beyond any panel, and well inside an integer.
constexpr double highestRate = 100'000;

/// Such as "940 Mbps" or "2.3 Gbps".
std::string throughputText(double bitsPerSecond) {
    if (!std::isfinite(bitsPerSecond) || bitsPerSecond < 0) return StatValue::dash;
    if (bitsPerSecond >= 1e9) return fmt::format("{:.1f} Gbps", bitsPerSecond / 1e9);
    return fmt::format("{:.0f} Mbps", bitsPerSecond / 1e6);
}

Ink tintOf(std::optional<int> score) {
    switch (scoreBand(score)) {
    case ScoreBand::good: return Ink::green;
    case ScoreBand::fair: return Ink::yellow;
    case ScoreBand::poor: return Ink::red;
    }
    return Ink::green;
}

std::string receiverOf(const AppModel& model) {
    return model.receiverName();
}

} // namespace

std::int64_t wholeRate(double perSecond) {
    if (!(perSecond > 0)) return 0;
    return std::llround(std::min(perSecond, highestRate));
}

View sessionHeader(const AppModel& model) {
    const SenderSnapshot& snapshot = *model.snapshot;
    // A receiver that cannot name its model says nothing.
    const std::string title = snapshot.peer && !snapshot.peer->marketingName.empty() ? snapshot.peer->marketingName
                              : *model.activeReceiver                                ? **model.activeReceiver
                                                                                     : t("Receiver", "수신기");
    const View status = snapshot.isStreaming ? oneLine("● " + t("Streaming", "스트리밍 중"), {11, Ink::green})
                                             : oneLine(snapshot.state, styles::caption);
    return line(defaultSpacing, {oneLine(title, styles::headline), spacer(), status});
}

View connectionSection(AppModel& model, Binding<bool> expanded) {
    const SenderSnapshot& snapshot = *model.snapshot;
    const bool open = expanded.value;
    const std::string computer = model.macName();

    Views figures{
        line(defaultSpacing, {linkName(snapshot.link, {13, Ink::primary, Weight::medium}), spacer(),
                              *model.activeReceiver ? linkPicker(model, **model.activeReceiver) : View(),
                              oneLine(StatValue::quality(snapshot.cableScore),
                                      {13, tintOf(snapshot.cableScore), Weight::semibold, true})
                                  .named(StatName::quality())}),
        row(StatName::throughput(), throughputText(snapshot.throughputBitsPerSecond), true),
        row(StatName::latency(), StatValue::latency(snapshot.latencyMs), true),
        // A link not yet measured has no bar, rather than a full one.
        snapshot.cableScore ? bar(std::clamp(*snapshot.cableScore, 0, 100) / 100.0, tintOf(snapshot.cableScore))
                            : View(),
    };
    Views content{sectionTitle(StatName::connection(), std::move(expanded)), box(4, std::move(figures))};

    const auto warn = [&content](std::string note) { content.push_back(ui::note(std::move(note), Ink::orange)); };
    if (snapshot.missingLink) {
        const std::string name = LinkLabel::name(snapshot.missingLink);
        warn(t(name + " does not reach the receiver; using the fastest link",
               name + "(으)로는 수신기에 닿지 않아 가장 빠른 링크를 씁니다"));
    }
    if (const auto notice = HighRefresh::usbNotice(snapshot.link)) warn(*notice);
    if (snapshot.qualityLowered && snapshot.videoBitrate && snapshot.videoStartBitrate) {
        const std::string now = std::to_string(*snapshot.videoBitrate / 1'000'000);
        const std::string start = std::to_string(*snapshot.videoStartBitrate / 1'000'000);
        warn(t("The network is busy: sending at lower quality (video " + now + " of " + start + " Mbps)",
               "네트워크가 혼잡해 화질을 낮춰 보내는 중입니다(영상 " + now + "/" + start + " Mbps)"));
    }
    if (open) {
        content.push_back(box(
            4, {
                   row(t("Interface", "인터페이스"), snapshot.interface.value_or(StatValue::dash), true)
                       .help(t(computer + "'s network interface on that link",
                               "그 링크에 쓰이는 " + computer + "의 네트워크 인터페이스")),
                   row(StatName::capacity(), StatValue::capacity(snapshot.capacityGbps), true)
                       .help(t("Measured once at connect by sending data for 0.3 s; not the cable's rated speed",
                               "연결할 때 한 번, 0.3초 동안 실제로 보내 본 속도입니다. 케이블 규격 속도(예: "
                               "Thunderbolt 40Gbps)가 아닙니다")),
                   row(StatName::jitter(), StatValue::latency(snapshot.jitterMs), true)
                       .help(t("How much the latency varies", "지연 시간이 흔들리는 정도")),
                   row(StatName::retransmits(), StatValue::retransmits(snapshot.retransmitPercent), true)
                       .help(t("Packets sent again after a loss in the last second; high values point at the cable "
                               "or Wi-Fi",
                               "최근 1초 동안 손실로 다시 보낸 패킷 비율. 높으면 케이블이나 Wi-Fi 상태를 의심하세요")),
               }));
    }
    return column(4, std::move(content));
}

View pictureCard(AppModel& model, Binding<bool> expanded) {
    const SenderSnapshot& snapshot = *model.snapshot;
    const bool open = expanded.value;
    const std::string computer = model.macName();
    const std::string receiver = receiverOf(model);

    const double shownFPS = snapshot.receiver ? snapshot.receiver->displayedFPS : 0;
    const std::string frames =
        fmt::format("{} · {} · {}", wholeRate(snapshot.captureFPS), wholeRate(snapshot.sentFPS), wholeRate(shownFPS));
    Views content = roleRows(model.settings(), computer, receiver, RowControls::overhanging);
    content.push_back(row(StatName::frames(), frames, true)
                          .help(t("Per second: frames " + computer + " drew, sent, and " + receiver +
                                      " showed; shown counts redraws too, so it can pass sent",
                                  "초당 프레임: " + computer + "에서 그린 것, 보낸 것, " + receiver +
                                      "에서 표시한 것. 표시에는 다시 그린 것도 들어가 보낸 것보다 많을 수 있습니다")));
    if (open && snapshot.config) {
        content.push_back(row(StatName::resolution(), StatValue::resolution(snapshot.config->streamPixels), true)
                              .help(t("The screen is drawn and sent at this size; still areas arrive at it as BC7",
                                      "이 크기로 화면을 그려 보냅니다. 멈춘 영역은 이 크기 그대로 BC7로 보냅니다")));
        if (const auto& options = snapshot.receiverOptions; options && options->editable) {
            content.push_back(
                switchRow(t("Show the HUD on " + receiver, receiver + "에 HUD 표시"),
                          {options->hud, [&model](bool on) { model.changeReceiver({.hud = on}); }})
                    .help(t("Link and frame figures over the picture. ⌥⌘I on " + receiver + " also shows or hides them",
                            "화면 위에 링크와 프레임 정보를 띄웁니다. " + receiver + "에서 ⌥⌘I로도 켜고 끕니다")));
        }
        content.push_back(row(StatName::compression(), StatValue::compression(snapshot.compressionRatio), true)
                              .help(t("Tile data size before and after LZ4; 1.0× when the link has room and LZ4 is "
                                      "skipped. Video not included",
                                      "타일 데이터에 LZ4를 건 전후 크기 비율입니다. 링크에 여유가 있으면 LZ4를 쓰지 "
                                      "않아 1.0×입니다. 비디오는 빠집니다")));
    }

    constexpr std::array levels{Deband::off, Deband::weak, Deband::normal, Deband::strong};
    content.push_back(
        controlRow(StatName::deband(),
                   segmentedPicker(
                       choices<Deband>({*model.settings().deband, [&model](Deband level) { model.setDeband(level); }},
                                       levels, DebandLabel::name)))
            .help(t("Fills 8-bit steps in dark gradients on " + receiver +
                        ", in tile areas only, not in video. Higher reaches wider and uses more of its GPU",
                    "어두운 그라데이션의 8비트 계단을 " + receiver +
                        "에서 부드럽게 메웁니다. 타일로 보낸 영역에만 적용되고 비디오에는 적용되지 "
                        "않습니다. 강할수록 넓게 메우고 " +
                        receiver + " GPU를 더 씁니다")));
    return denseCard(StatName::picture(), std::move(content), std::move(expanded));
}

} // namespace lumivar::sender::ui
