/*
 * Draws a running session from the model's latest snapshot: a header, the connection with its
 * chart and warnings, the resource use on both computers, and the receiver's hardware. The
 * functions keep no state; what is open lives in the binding that the caller passes, and each
 * section reads it before handing it to its title. Figures that have not come yet are optional,
 * and become a dash, a waiting text or a row left out. The small helpers at the top serve the
 * sections, for colours, dashes and folding.
 */
#include "LumivarSenderKit/ui/SessionView.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/statistics/LinkLabel.h"
#include "LumivarCore/services/statistics/StatName.h"
#include "LumivarCore/services/statistics/StatValue.h"
#include "LumivarCore/services/statistics/StreamLabels.h"
#include "LumivarCore/services/ui/views/Cards.h"
#include "LumivarSenderKit/capture/HighRefresh.h"
#include "LumivarSenderKit/ui/LinkChart.h"
#include "LumivarSenderKit/ui/LinkPicker.h"
#include "Platform/machine/Machine.h"

#include <fmt/format.h>

#include <cmath>

namespace lumivar::sender::ui {
namespace {

using L10n::t;

/// The system version that every display of ours sends, for peers' version gates: the same whatever it runs on.
std::string gateVersion() {
    constexpr auto system = platform::SystemVersion::current();
    // Must have the same form as the version a receiver sends, major, minor and patch with dots,
    // since hardwareSection compares the two as text.
    return fmt::format("{}.{}.{}", system.major, system.minor, system.patch);
}

/// Far beyond any panel, and well inside an integer.
constexpr double highestRate = 100'000;

Ink tintOf(std::optional<std::int64_t> score) {
    switch (scoreBand(score)) {
    case ScoreBand::good: return Ink::green;
    case ScoreBand::fair: return Ink::yellow;
    case ScoreBand::poor: return Ink::red;
    }
    return Ink::green;
}

/// A receiver that cannot tell what it is says nothing, which would look like a gap.
std::string orDash(const std::string& text) {
    return text.empty() ? StatValue::dash : text;
}

/// A title that opens the section, and the rows under it only while it is open.
View section(std::string title, Binding<bool> expanded, Views rows) {
    // Read first, because a braced list is evaluated from left to right: the title would have
    // taken the binding before the second element could look at it.
    const bool open = expanded.value;
    return column(4, {sectionTitle(std::move(title), std::move(expanded)), open ? box(4, std::move(rows)) : View()});
}

} // namespace

std::int64_t wholeRate(double perSecond) {
    // Written as a negated comparison so that NaN, for which every comparison is false, ends here
    // too, along with zero and negative rates.
    if (!(perSecond > 0)) return 0;
    // The cap comes before the rounding, as a value too large for the integer type has no defined
    // result there. So 59.94 gives 60, 0.4 gives 0, and infinity gives 100,000.
    return std::llround(std::min(perSecond, highestRate));
}

// Falls back in steps for the title: the model name that the receiver reported, then the name of
// the active receiver, then a general word. The first step needs a peer and a name that is not
// empty, or the header would be blank.
View sessionHeader(const AppModel& model) {
    const SenderSnapshot& snapshot = *model.snapshot;
    // A receiver that cannot name its model says nothing.
    const std::string title = snapshot.peer && !snapshot.peer->marketingName.empty() ? snapshot.peer->marketingName
                              : *model.activeReceiver                                ? **model.activeReceiver
                                                                                     : t("Receiver", "수신기");
    // While no stream runs, the session's own state text takes the place of the green mark, so
    // connecting and failing can be told apart.
    const View status = snapshot.isStreaming ? oneLine("● " + t("Streaming", "스트리밍 중"), {11, Ink::green})
                                             : oneLine(snapshot.state, styles::caption);
    return line(defaultSpacing, {oneLine(title, styles::headline), spacer(), status});
}

// The chart and the warnings show even while the section is closed; only the box of figures
// depends on it. A folded section thus cannot hide that the link is worse than expected.
View connectionSection(AppModel& model, Binding<bool> expanded) {
    const SenderSnapshot& snapshot = *model.snapshot;
    // Kept aside because the title takes the binding just below, long before the figures are
    // decided on.
    const bool open = expanded.value;
    const std::string computer = model.macName();

    // The link picker needs a receiver's name, so without an active receiver the chart gets an
    // empty view in its place.
    Views content{
        sectionTitle(StatName::connection(), std::move(expanded)),
        linkChart(snapshot, model.receiverName(), tintOf(snapshot.stats.cableScore),
                  *model.activeReceiver ? linkPicker(model, **model.activeReceiver) : View()),
    };
    // Appends to the content, so the warnings stand between the chart and the figures in the order
    // of the checks below. The parameter hides the function of the same name, hence the qualified
    // call.
    const auto warn = [&content](std::string note) { content.push_back(ui::note(std::move(note), Ink::orange)); };
    if (snapshot.missingLink) {
        const std::string name = LinkLabel::name(snapshot.missingLink);
        warn(t(name + " does not reach the receiver; using the fastest link",
               name + "(으)로는 수신기에 닿지 않아 가장 빠른 링크를 씁니다"));
    }
    if (const auto notice = HighRefresh::usbNotice(snapshot.link)) warn(*notice);
    // Both bitrates are needed as well as the flag, because the sentence quotes the current one
    // against the one at the start.
    if (snapshot.qualityLowered && snapshot.stats.videoBitrate && snapshot.videoStartBitrate) {
        // Whole-number division cuts the fraction off: 18,900,000 bits per second out of
        // 40,000,000 reads as "18 of 40 Mbps", and less than a million reads as 0.
        const std::string now = std::to_string(*snapshot.stats.videoBitrate / 1'000'000);
        const std::string start = std::to_string(*snapshot.videoStartBitrate / 1'000'000);
        warn(t("The network is busy: sending at lower quality (video " + now + " of " + start + " Mbps)",
               "네트워크가 혼잡해 화질을 낮춰 보내는 중입니다(영상 " + now + "/" + start + " Mbps)"));
    }
    // Figures that can be absent are passed on as they are, and the interface name falls back to a
    // dash, so the rows stay in place whatever has been measured.
    if (open) {
        content.push_back(box(
            4, {
                   row(t("Interface", "인터페이스"), snapshot.stats.interface.value_or(StatValue::dash), true)
                       .help(t(computer + "'s network interface on that link",
                               "그 링크에 쓰이는 " + computer + "의 네트워크 인터페이스")),
                   row(StatName::capacity(), StatValue::capacity(snapshot.stats.capacityGbps), true)
                       .help(t("Measured once at connect by sending data for 0.3 s; not the cable's rated speed",
                               "연결할 때 한 번, 0.3초 동안 실제로 보내 본 속도입니다. 케이블 규격 속도(예: "
                               "Thunderbolt 40Gbps)가 아닙니다")),
                   row(StatName::jitter(), StatValue::latency(snapshot.stats.jitterMs), true)
                       .help(t("How much the latency varies", "지연 시간이 흔들리는 정도")),
                   row(StatName::retransmits(), StatValue::retransmits(snapshot.stats.retransmitPercent), true)
                       .help(t("Packets sent again after a loss in the last second; high values point at the cable "
                               "or Wi-Fi",
                               "최근 1초 동안 손실로 다시 보낸 패킷 비율. 높으면 케이블이나 Wi-Fi 상태를 의심하세요")),
               }));
    }
    return column(4, std::move(content));
}

View resourcesSection(const AppModel& model, Binding<bool> expanded) {
    const SenderSnapshot& snapshot = *model.snapshot;
    const std::string computer = model.macName();
    const std::string receiver = model.receiverName();
    // Leaves before any row is built. The section helper would drop the rows anyway, but the work
    // of formatting them would be done for nothing.
    if (!expanded.value) return section(StatName::resources(), std::move(expanded), {});

    Views rows{
        row(computer,
            StatValue::usage(snapshot.stats.cpuPercent, snapshot.stats.memoryBytes, snapshot.stats.gpuPercent), true)
            .help(t("This app only. CPU: one core is 100%. GPU: tile encoding; video encoding not included",
                    "이 앱만 셉니다. CPU는 코어 하나가 100%입니다. GPU는 타일 인코딩 시간이며 비디오 인코딩은 "
                    "빠집니다")),
    };
    // The receiver's figures arrive separately from this computer's and may not be there yet.
    // Until then one row says so, which keeps the receiver visible in the list.
    if (const auto& stats = snapshot.receiver) {
        rows.push_back(row(receiver, StatValue::usage(stats->cpuPercent, stats->memoryBytes, stats->gpuPercent), true)
                           .help(t("This app only. CPU: one core is 100%. GPU: drawing the screen; video decoding not "
                                   "included",
                                   "이 앱만 셉니다. CPU는 코어 하나가 100%입니다. GPU는 화면을 그리는 시간이며 비디오 "
                                   "디코딩은 빠집니다")));
        rows.push_back(row(StatName::upload(receiver), StatValue::upload(stats->uploadMs, stats->decompressMs), true)
                           .help(t("Latest tile frame on " + receiver +
                                       ": preparing the upload · LZ4 decompression. Video decoding not included",
                                   receiver + "에서 마지막 타일 프레임을 처리한 시간: 업로드 준비 · LZ4 해제. 비디오 "
                                              "디코딩은 빠집니다")));
    } else {
        rows.push_back(row(receiver, t("waiting for stats", "통계 기다리는 중"), true));
    }
    return section(StatName::resources(), std::move(expanded), std::move(rows));
}

View hardwareSection(const AppModel& model, const Welcome& welcome, Binding<bool> expanded) {
    const std::string title = t(model.receiverName() + " hardware", model.receiverName() + " 하드웨어");
    // The title is made before this check since the closed section needs it too; the rest of the
    // work waits until the section is open.
    if (!expanded.value) return section(title, std::move(expanded), {});

    const bool developer = DeveloperTools::shown();
    // Joins the names with a comma between them, so "A" and "B" give "A, B" and a single name
    // stands alone.
    std::string gpus;
    for (const std::string& gpu : welcome.gpuNames)
        gpus += (gpus.empty() ? "" : ", ") + gpu;
    // Rows that do not apply become empty views inside the fixed list, which keeps the order of
    // the others. The graphics and video decoding rows need developer tools; the system version
    // shows whenever it differs from the gate version.
    return section(title, std::move(expanded),
                   {
                       row(t("Model", "모델"), orDash(welcome.marketingName)),
                       row(t("Model identifier", "모델 식별자"), orDash(welcome.modelID), true),
                       row(t("Panel", "패널"), StatValue::resolution(welcome.panelPixels), true),
                       developer ? row("GPU", gpus) : View(),
                       // Our own displays send the version that the gates read, which says nothing of their system.
                       welcome.osVersion != gateVersion() ? row("macOS", welcome.osVersion, true) : View(),
                       developer
                           ? row(t("Hardware video decode", "하드웨어 영상 디코딩"), HardwareDecodeLabel::text(welcome))
                           : View(),
                   });
}

} // namespace lumivar::sender::ui
