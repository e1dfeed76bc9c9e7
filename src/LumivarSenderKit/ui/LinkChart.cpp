/*
 * Draws the recent throughput and latency as two curves behind the cable score and rows of
 * figures. linkChart builds the figures and wraps both histories as series; ChartWidget hosts the
 * figures as a child and paints the curves itself, so the child lies on top. seriesPoints turns a
 * series into points, pinned to the right edge and scaled to its own peak or floor. The two curves
 * therefore share the time axis but not the vertical scale.
 */
#include "LumivarSenderKit/ui/LinkChart.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/statistics/StatName.h"
#include "LumivarCore/services/statistics/StatValue.h"
#include "LumivarCore/services/ui/views/Cards.h"
#include "LumivarCore/services/ui/views/Stack.h"
#include "LumivarCore/services/ui/views/Text.h"
#include "LumivarCore/services/ui/views/Theme.h"
#include "LumivarCore/transport/Format.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace lumivar::sender::ui {
namespace {

using L10n::t;

constexpr int chartHeight = 92;
constexpr int inset = 8;
constexpr double radius = 8;
constexpr double lineWidth = 1.2;
/// The last minute, at one sample a second.
constexpr int minute = 60;
// The least top of each scale: without it, a nearly idle link would fill the chart with its small
// ups and downs. A steady 1 Mbit/s is drawn at a tenth of the full curve height.
constexpr double leastThroughput = 10'000'000; // bits a second
constexpr double leastLatency = 5;             // milliseconds

// NaN, infinity and negative values become 0, so that one odd sample neither spoils the peak nor
// sends a point off the chart.
double drawable(double value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

/// The curves behind, and the figures over them. The curves end at the rounded edge, as the ground does.
class ChartWidget final : public QWidget, public Container {
public:
    struct Content {
        Series throughput;
        Series latency;
        View figures;
    };

    void apply(const Content& content, const Surroundings& around) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        figures_.show(content.figures, *this, around);
        if (std::exchange(throughput_, content.throughput) != content.throughput ||
            std::exchange(latency_, content.latency) != content.latency)
            update();
    }

    QSize sizeHint() const override { return {0, chartHeight}; }
    bool hasHeightForWidth() const override { return true; }
    /// Taller only where a language's figures need it.
    int heightForWidth(int width) const override {
        const QWidget* figures = figures_.widget();
        if (!figures || !figures->hasHeightForWidth()) return chartHeight;
        // The inset counts at the top and the bottom: figures 80 high need 96, while figures of up
        // to 76 fit the usual 92.
        return std::max(chartHeight, figures->heightForWidth(width - 2 * inset) + 2 * inset);
    }

    void arrange() override {
        // The same inset as in heightForWidth; if the two differed, the figures would get another
        // height than they asked for.
        if (QWidget* figures = figures_.widget()) place(*figures, rect().adjusted(inset, inset, -inset, -inset));
    }

private:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath ground;
        ground.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(ground, colorOf(Ink::primary, 0.06));
        // Set after the ground is filled and before the curves, which run to the side edges and
        // would stick out at the rounded corners.
        painter.setClipPath(ground);

        const QRectF box(rect());
        const std::vector<QPointF> throughput = seriesPoints(throughput_, box);
        if (!throughput.empty()) {
            QPainterPath area(throughput.front());
            for (const QPointF& point : throughput)
                area.lineTo(point);
            // Closes the area along the bottom, from the right edge back to below the first point;
            // a history shorter than the window leaves the part to its left unfilled.
            area.lineTo(box.right(), box.bottom());
            area.lineTo(throughput.front().x(), box.bottom());
            area.closeSubpath();
            painter.fillPath(area, colorOf(Ink::green, 0.12));
        }
        stroke(painter, throughput, colorOf(Ink::green, 0.5));
        stroke(painter, seriesPoints(latency_, box), colorOf(Ink::blue, 0.5));
    }

    static void stroke(QPainter& painter, const std::vector<QPointF>& points, const QColor& color) {
        if (points.empty()) return;
        painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    }

    Slot figures_;
    Series throughput_;
    Series latency_;
};

/// A name and its value, in the colour of its curve.
View figure(std::string name, std::string value, Ink ink, std::string help) {
    return line(6, {oneLine(std::move(name), {10}), oneLine(std::move(value), {12, ink, Weight::regular, true})})
        .help(std::move(help));
}

} // namespace

std::vector<QPointF> seriesPoints(const Series& series, const QRectF& in) {
    const auto& values = series.values;
    // At least 2, so that the step below does not divide by zero.
    const std::size_t window = static_cast<std::size_t>(std::max(series.window, 2));
    // Only the last window of samples counts. The comparison comes first because the sizes are
    // unsigned, and the difference would wrap around for a shorter history.
    const std::size_t start = values.size() < window ? 0 : values.size() - window;
    const std::size_t count = values.size() - start;
    if (count < 2) return {};

    double top = 0;
    // The peak is taken over the window alone, so a spike stops flattening the curve once it has
    // scrolled out.
    for (std::size_t index = start; index < values.size(); ++index)
        top = std::max(top, drawable(values[index]));
    top = std::max(top, drawable(series.floor));
    if (!(top > 0)) return {};

    const double step = in.width() / static_cast<double>(window - 1);
    // With a window of 60 across 590 points the step is 10; three samples then start 20 left of
    // the right edge, and the newest sits on it.
    const double first = in.right() - static_cast<double>(count - 1) * step;
    // The top value reaches 80% of the height, 73.6 of 92. At a top of 10 Mbit/s, a sample of 5
    // Mbit/s stands 36.8 above the bottom.
    const double scale = in.height() * 0.8 / top;
    std::vector<QPointF> points;
    points.reserve(count);
    for (std::size_t index = 0; index < count; ++index)
        points.emplace_back(first + static_cast<double>(index) * step,
                            in.bottom() - drawable(values[start + index]) * scale);
    return points;
}

View linkChart(const SenderSnapshot& s, const std::string& receiver, Ink scoreInk, View picker) {
    // A missing score shows as a dash and not as 0, which would read as a very bad link.
    const std::string score = s.stats.cableScore ? std::to_string(*s.stats.cableScore) : StatValue::dash;
    const View scoreColumn =
        stack({.align = Stack::Align::centre, .rigid = true},
              {oneLine(score, {26, scoreInk, Weight::semibold}), oneLine(StatName::quality(), {10})})
            .help(t("100 minus penalties for retransmits, jitter and a capacity below what the stream needs",
                    "100점에서 재전송, 지연 변동, 스트림에 모자란 링크 속도만큼 뺀 점수입니다"));

    const std::string throughputHelp =
        t("Screen data sent to " + receiver +
              " per second, without sound and cursor; it rises as more of the screen "
              "changes",
          receiver + "(으)로 1초에 보내는 화면 데이터입니다. 소리와 커서는 빠지며, 화면이 많이 바뀔수록 늘어납니다");
    const View rows = stack(
        {.align = Stack::Align::end, .spacing = 3},
        {
            line(6, {linkName(s.link, {12, Ink::primary}), std::move(picker)})
                .help(t("The link carrying the stream", "스트림을 나르는 링크")),
            figure(StatName::throughput(), Format::gbps(drawable(s.stats.throughputBitsPerSecond) / 8), Ink::green,
                   throughputHelp),
            figure(StatName::latency(), StatValue::latency(s.stats.latencyMs), Ink::blue,
                   t("Round trip to " + receiver + " and back over this link",
                     "이 링크로 " + receiver + "까지 갔다 돌아오는 시간")),
            figure(StatName::blocks(),
                   s.config ? StatValue::blocks(s.stats.dirtyPercent, s.config->streamPixels) : StatValue::dash,
                   Ink::primary,
                   t("64-pixel blocks that changed per frame, last second's average, of all on screen; video areas "
                     "included. A still-looking screen with blocks here has something moving, like a spinner",
                     "프레임마다 바뀐 64픽셀 블록 수(최근 1초 평균)와 화면 전체 블록 수입니다. 비디오 영역도 "
                     "들어갑니다. 멈춘 듯한 화면에 값이 있으면 로딩 표시처럼 움직이는 것이 있습니다")),
        });

    return View::of<ChartWidget>(ChartWidget::Content{
        .throughput = {s.throughputHistory, minute, leastThroughput},
        .latency = {s.latencyHistory, minute, leastLatency},
        .figures = stack({.axis = Stack::Axis::horizontal, .align = Stack::Align::centre, .spacing = defaultSpacing},
                         {scoreColumn, spacer(), rows}),
    });
}

} // namespace lumivar::sender::ui
