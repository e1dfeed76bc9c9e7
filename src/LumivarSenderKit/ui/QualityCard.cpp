/*
 * Draws a report of the quality test, finished or still running, as a card: a headline, the link,
 * a row for each measured stage and, during a test, a progress bar. The report is only read, so a
 * new drawing with a fuller report is all it takes to show progress. Bar lengths and colours come
 * from two functions that compare a stage's rate with the rate aimed for.
 */
#include "LumivarSenderKit/ui/QualityCard.h"

#include "Base/Saturate.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/ui/views/Cards.h"
#include "LumivarCore/services/ui/views/Levels.h"
#include "LumivarSenderKit/ui/SessionView.h"

#include <fmt/core.h>

#include <cmath>

namespace lumivar::sender::ui {
namespace {

using L10n::t;
using Stage = QualityTest::Stage;

constexpr Style figures{11, Ink::primary, Weight::regular, true};

View stageRow(const Stage& stage, const std::string& label, double frameRate) {
    // Ink and bar use the same pair of rates, so colour and length tell the same story. The fixed
    // widths line up the columns of all rows.
    const Ink ink = stageInk(stage.fps, frameRate);
    return line(8, {
                       oneLine(label, figures).width(52),
                       oneLine(fmt::format("{}×{}", stage.size.width, stage.size.height), figures.in(Ink::secondary)),
                       spacer(),
                       bar(barFraction(stage.fps, frameRate), ink).width(60),
                       text(fmt::format("{} fps", wholeRate(stage.fps)), figures,
                            {.lines = 1, .align = TextLayout::Align::trailing})
                           .width(48),
                       text(fmt::format("{:.1f} Gb/s", std::isfinite(stage.gbps) ? stage.gbps : 0),
                            figures.in(Ink::secondary), {.lines = 1, .align = TextLayout::Align::trailing})
                           .width(64),
                   });
}

View headline(const QualityTest::Report& report, bool testing) {
    // A verdict is shown as soon as there is one, even during a test.
    if (const auto verdict = report.verdict()) {
        // The size for motion is named only where it differs from the main one.
        const bool motion = verdict->motion && *verdict->motion != verdict->size;
        return line(6, {oneLine(fmt::format("{} · {} fps", QualityTest::label(verdict->size), wholeRate(verdict->fps)),
                                {24, Ink::primary, Weight::bold}),
                        motion ? oneLine(t("motion ", "움직임 ") + QualityTest::label(*verdict->motion),
                                         {13, Ink::secondary, Weight::semibold})
                               : View()});
    }
    // Without a verdict, silence is right while sizes are still being tested or when none was
    // measured; only a finished test may say that every size fell short.
    if (testing || report.stages.empty()) return {};
    const std::string smooth = std::to_string(saturate<int>(QualityTest::smoothFPS(report.frameRate)));
    return oneLine(t("Under " + smooth + " fps at every size", "모든 크기에서 " + smooth + "fps 미만"),
                   {15, Ink::primary, Weight::semibold});
}

std::string progressText(const QualityTest::Report& report) {
    // This has to come first: the size is dereferenced at the end, and typical use is looked at
    // only while something runs.
    if (!report.running) return t("Measuring the link…", "링크 측정 중…");
    if (report.runningTypical) return t("Testing typical use…", "실사용 측정 중…");
    const std::string size = QualityTest::label(*report.running);
    return t("Testing " + size + "…", size + " 측정 중…");
}

} // namespace

// The share of the aimed rate that a stage reached, from 0 to 1: 45 of 60 gives 0.75, and 70 of 60
// is cut to 1. The negated test also catches a rate that is not a number.
double barFraction(double fps, double frameRate) {
    // Both numbers come from the receiver's figures; a rate that aims at nothing is reached by any stage.
    if (!(frameRate > 0)) return 1;
    const double fraction = fps / frameRate;
    // An infinite or undefined share draws an empty bar; clamping alone would let an undefined one
    // through.
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0;
}

Ink stageInk(double fps, double frameRate) {
    // The smooth limit is tested first, then half the rate: at 120, a stage below that limit is
    // yellow from 60 up and red under it. A rate that is not a number fails both tests and turns
    // red.
    if (fps >= QualityTest::smoothFPS(frameRate)) return Ink::green;
    return fps >= frameRate * 0.5 ? Ink::yellow : Ink::red;
}

View qualityCard(const QualityTest::Report& report, bool testing) {
    Views content{headline(report, testing)};
    if (report.link) content.push_back(linkName(report.link, styles::caption, " · " + report.path));
    for (std::size_t index = 0; index < report.stages.size(); ++index) {
        const Stage& stage = report.stages[index];
        // Keyed by position, so two stages of the same size still have different keys.
        content.push_back(
            stageRow(stage, QualityTest::label(stage.size), report.frameRate).key("stage " + std::to_string(index)));
    }
    if (report.typical)
        content.push_back(padded(0, 2, stageRow(*report.typical, t("Typical", "실사용"), report.frameRate)));
    if (testing) {
        // At least 1, so a report without a total does not divide by zero. Being a double, it also
        // keeps the fraction: 3 of 4 gives 0.75.
        const double total = std::max(report.total, 1);
        content.push_back(line(defaultSpacing, {bar(report.done() / total, Ink::accent), note(progressText(report))}));
    }
    // A report that is still starting may not know its receiver yet.
    const std::string title = t("Quality test", "품질 테스트");
    return card(report.receiver.empty() ? title : title + " · " + report.receiver, std::move(content));
}

} // namespace lumivar::sender::ui
