/*
 * Turns the model's current snapshot and settings into the rows of the picture card. Each drawing
 * builds the list anew from top to bottom, and two conditions decide what goes in: whether the
 * card is expanded and whether developer tools are shown. Switches and pickers write through the
 * model or a binding to it, so the card has no state of its own. The verdict on 120 frames a
 * second becomes a sentence in a function that the header offers to others too.
 */
#include "LumivarSenderKit/ui/PictureCard.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/statistics/StatName.h"
#include "LumivarCore/services/statistics/StatValue.h"
#include "LumivarCore/services/statistics/StreamLabels.h"
#include "LumivarCore/services/ui/views/Cards.h"
#include "LumivarSenderKit/ui/RoleRows.h"
#include "LumivarSenderKit/ui/SessionView.h"

#include <fmt/core.h>

#include <array>

namespace lumivar::sender::ui {
namespace {

using L10n::t;

// Joins several lambdas into one object whose call operator is overloaded by argument type, which
// is what std::visit needs to pick a handler for each alternative.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

// One decimal is enough for these notes: 7.26 becomes "7.3".
std::string figure(double value) {
    return fmt::format("{:.1f}", value);
}

/// How moving areas and the tiles around them travel, and the switches that show it on the receiver.
Views streamRows(AppModel& model, const StreamConfig& config, const std::string& receiver) {
    const SenderSnapshot& snapshot = *model.snapshot;
    // Holds a value when moving areas go out as video and is empty when they stay tiles. It
    // chooses the help of the first row and decides whether the row for the video target has
    // anything to show.
    const auto target = MotionLabel::target(config, snapshot.stats.videoBitrate);
    Views rows{
        row(StatName::motion(), MotionLabel::text(config, snapshot.stats.videoBitrate, snapshot.stats.lossyTiles), true)
            .help(target ? t("Moving areas go out as video: the whole screen scaled to this size, scaled back up on " +
                                 receiver + ". Once still, they return at full size as BC7",
                             "움직이는 영역은 비디오로 보냅니다. 화면 전체를 이 크기로 줄여 인코딩하고 " + receiver +
                                 "에서 원래 크기로 늘립니다. 멈추면 원래 크기의 BC7로 다시 보냅니다")
                         : t("BC7 while half the measured link covers it; past that, BC1: same size, half the data, "
                             "banded gradients",
                             "링크 실측 속도의 절반 안에서는 BC7로 선명하게, 넘으면 BC1로 보냅니다. BC1은 크기는 "
                             "같고 데이터는 절반이지만 그라데이션에 띠가 생깁니다")),
        target ? row(StatName::videoTarget(), *target, true)
                     .help(t("What the video encoder aims for; lowered while the network is busy, raised again after. "
                             "Data actually sent is the throughput",
                             "비디오 인코더가 맞추려는 비트레이트입니다. 네트워크가 혼잡하면 낮추고 풀리면 다시 "
                             "올립니다. 실제로 보낸 양은 전송량을 보세요"))
               : View(),
        switchRow(t("Show sent blocks on " + receiver, receiver + "에 보낸 블록 표시"), bind(model.flashBlocks))
            .help(t("For checking: changed blocks flash red, blocks sent again sharper yellow, video blue. Off when " +
                        Product::name() + " starts again",
                    "확인용: 바뀐 블록은 빨강, 선명하게 다시 보낸 블록은 노랑, 비디오는 파랑으로 잠깐 칠합니다. " +
                        Product::name() + "을 다시 실행하면 꺼집니다")),
    };
    // The switch appears only once the receiver has reported its options and lets them be changed.
    // It shows the reported value, not a local copy, and a flip goes out as a request through the
    // model.
    if (const auto& options = snapshot.receiverOptions; options && options->editable) {
        rows.push_back(
            switchRow(t("Show the HUD on " + receiver, receiver + "에 HUD 표시"),
                      {options->hud, [&model](bool on) { model.changeReceiver({.hud = on}); }})
                .help(t("Link and frame figures over the picture. Alt+Super+I on " + receiver +
                            " also shows or hides them",
                        "화면 위에 링크와 프레임 정보를 띄웁니다. " + receiver + "에서 Alt+Super+I로도 켜고 끕니다")));
    }
    // Added after the optional switch, so it closes the list whether or not the receiver's options
    // are known.
    rows.push_back(row(StatName::compression(), StatValue::compression(snapshot.stats.compressionRatio), true)
                       .help(t("Tile data size before and after LZ4; 1.0× when the link has room and LZ4 is skipped. "
                               "Video not included",
                               "타일 데이터에 LZ4를 건 전후 크기 비율입니다. 링크에 여유가 있으면 LZ4를 쓰지 않아 "
                               "1.0×입니다. 비디오는 빠집니다")));
    // The caller appends these rows to its own list, so their order here is their order on the
    // card.
    return rows;
}

View smoothingRow(AppModel& model, const std::string& receiver) {
    // The segments are offered in this order, from no smoothing to the strongest.
    constexpr std::array levels{Deband::off, Deband::weak, Deband::normal, Deband::strong};
    // The selected level is read from the settings, but a choice goes through the model's setter
    // and is not written to the settings here.
    return controlRow(StatName::deband(),
                      segmentedPicker(choices<Deband>(
                          {*model.settings().deband, [&model](Deband level) { model.setDeband(level); }}, levels,
                          DebandLabel::name)))
        .help(t("Fills 8-bit steps in dark gradients on " + receiver +
                    ", in tile areas only, not in video. Higher reaches wider and uses more of its GPU",
                "어두운 그라데이션의 8비트 계단을 " + receiver +
                    "에서 부드럽게 메웁니다. 타일로 보낸 영역에만 적용되고 비디오에는 적용되지 않습니다. 강할수록 "
                    "넓게 메우고 " +
                    receiver + " GPU를 더 씁니다"));
}

} // namespace

// Gives one sentence for each alternative of the verdict. There is no catch-all handler, so an
// alternative added to the variant does not compile until it has a sentence here. Numbers are
// formatted once, so both languages show the same figure.
std::string highRefreshNote(const HighRefresh::Verdict& verdict) {
    return std::visit(
        Overloaded{
            [](const HighRefresh::LinkTooSlow& slow) {
                const std::string gbps = figure(slow.gbps);
                return t("120 fps experiment: the link measured " + gbps +
                             " Gbps, too slow for lossless 120 fps; sending at 60 fps",
                         "120fps 실험: 링크 실측 " + gbps + "Gbps로 120fps 무손실에 부족해 60fps로 보냅니다");
            },
            [](const HighRefresh::EncoderBusy& busy) {
                // An empty time means that the encoder was not measured. This case has to return
                // first, because the text below it reads the value.
                if (!busy.ms)
                    return t("120 fps experiment: the encoder could not be timed; sending at 60 fps",
                             "120fps 실험: 인코더를 측정하지 못해 60fps로 보냅니다");
                const std::string ms = figure(*busy.ms);
                return t("120 fps experiment: encoding takes " + ms + " ms, too long for 120; sending at 60 fps",
                         "120fps 실험: 인코딩이 프레임당 " + ms + "ms라 여유가 없어 60fps로 보냅니다");
            },
            [](const HighRefresh::High& high) {
                const std::string ms = figure(high.ms);
                return t("120 fps experiment: encoding takes " + ms + " ms, sending at 120 fps",
                         "120fps 실험: 인코딩 " + ms + "ms로 여유가 있어 120fps로 보냅니다");
            },
            [](const HighRefresh::NeedsThunderbolt&) {
                // This verdict carries no figure to show: it rests on the kind of link, not on a
                // measurement.
                return t("120 fps experiment: Thunderbolt only; sending at 60 fps",
                         "120fps 실험: Thunderbolt 연결에서만 켜집니다. 지금은 60fps로 보냅니다");
            },
        },
        verdict);
}

// Rows are appended in the order they appear on the card. Those that depend on expansion or
// developer tools stand between rows that are always there, which is why the same conditions are
// tested more than once.
View pictureCard(AppModel& model, Binding<bool> expanded) {
    const SenderSnapshot& snapshot = *model.snapshot;
    // Read before the binding is moved into the card at the end. Both conditions are taken once,
    // so all the rows of one drawing agree on them.
    const bool open = expanded.value;
    const bool developer = DeveloperTools::shown();
    const std::string computer = model.macName();
    const std::string receiver = model.receiverName();

    // Until the receiver has sent figures, its share of the frame row reads as zero.
    const double shownFPS = snapshot.receiver ? snapshot.receiver->displayedFPS : 0;
    // The order is drawn, sent, shown, and the help text of the row explains the three figures in
    // that same order. Change one only together with the other.
    const std::string frames = fmt::format("{} · {} · {}", wholeRate(snapshot.stats.captureFPS),
                                           wholeRate(snapshot.stats.sentFPS), wholeRate(shownFPS));
    // The rows about the panel's role come first and everything else is appended to them.
    Views content = roleRows(model.settings(), computer, receiver, RowControls::overhanging);
    content.push_back(row(StatName::frames(), frames, true)
                          .help(t("Per second: frames " + computer + " drew, sent, and " + receiver +
                                      " showed; shown counts redraws too, so it can pass sent",
                                  "초당 프레임: " + computer + "에서 그린 것, 보낸 것, " + receiver +
                                      "에서 표시한 것. 표시에는 다시 그린 것도 들어가 보낸 것보다 많을 수 있습니다")));
    if (open && developer) {
        // Nothing is said until there is a verdict.
        if (const auto& verdict = snapshot.highRefresh) {
            // A link of the wrong kind is an ordinary state, so its note is drawn in the secondary
            // ink; the verdicts that come from measuring stand out in the primary one.
            const bool quiet = std::holds_alternative<HighRefresh::NeedsThunderbolt>(*verdict);
            content.push_back(note(highRefreshNote(*verdict), quiet ? Ink::secondary : Ink::primary));
        }
        content.push_back(row(StatName::dropped(), std::to_string(snapshot.stats.droppedPerMinute), true)
                              .help(t("Captures skipped while the link or encoder was busy; their changes go out with "
                                      "the next frame",
                                      "링크나 인코더가 바빠 건너뛴 캡처 프레임 수입니다. 바뀐 내용은 다음 프레임에 "
                                      "함께 보냅니다")));
    }
    // The configuration can be absent, and both the size and the rows on how the stream travels
    // read from it, so they share this check. The size needs only an expanded card, the others
    // developer tools as well.
    if (open && snapshot.config) {
        content.push_back(row(StatName::resolution(), StatValue::resolution(snapshot.config->streamPixels), true)
                              .help(t("The screen is drawn and sent at this size; still areas arrive at it as BC7",
                                      "이 크기로 화면을 그려 보냅니다. 멈춘 영역은 이 크기 그대로 BC7로 보냅니다")));
        if (developer) {
            // The list is a temporary that lives until the loop ends, so each row can be moved out
            // of it.
            for (View& each : streamRows(model, *snapshot.config, receiver))
                content.push_back(std::move(each));
        }
    }
    // Outside both conditions, so smoothing can be set from a folded card too.
    content.push_back(smoothingRow(model, receiver));
    if (open && developer) {
        content.push_back(row(StatName::encode(), StatValue::encode(snapshot.stats.encodeMs), true)
                              .help(t("Average per frame in the last second, from processing start until queued to "
                                      "send, video encoding included",
                                      "최근 1초 평균입니다. 프레임 처리를 시작해 송신 대기열에 넣기까지 걸린 시간이며 "
                                      "비디오 인코딩도 들어갑니다")));
    }
    // The binding goes to the card, which gets the means to fold and unfold itself. It must not be
    // read here after this move.
    return denseCard(StatName::picture(), std::move(content), std::move(expanded));
}

} // namespace lumivar::sender::ui
