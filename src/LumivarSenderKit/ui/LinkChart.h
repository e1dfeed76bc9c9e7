#pragma once

#include "LumivarCore/services/ui/views/Style.h"
#include "LumivarCore/services/ui/views/View.h"
#include "LumivarSenderKit/session/SenderSnapshot.h"

#include <QPointF>
#include <QRectF>

#include <vector>

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// How one history is drawn across the chart.
struct Series {
    std::vector<double> values;
    /// The newest samples drawn, and how many fit across the width.
    int window = 60;
    /// The least that the top of the scale stands for, so that a quiet link draws a low curve, not a full one.
    double floor = 0;

    bool operator==(const Series&) const = default;
};

/// The corners of the curve, oldest first. The newest sample sits on the right edge, so a short history grows from
/// there, and the largest reaches 80 % of the height. Empty with fewer than two samples or nothing above zero. A
/// sample that is not a finite, positive number counts as zero, so the curve never leaves the box.
std::vector<QPointF> seriesPoints(const Series& series, const QRectF& in);

/// The link of the last minute: throughput in green, latency in blue, the cable score, and beside the link's name the
/// control that `picker` gives. Main queue.
View linkChart(const SenderSnapshot& s, const std::string& receiver, Ink scoreInk, View picker);

} // namespace lumivar::sender::ui
