#include "LumivarCore/services/ui/Symbols.h"

#include <QPainterPathStroker>

#include <sstream>

namespace lumivar::Symbols {
namespace {

/// `strokes` are drawn with a round pen, `fills` are solid. Each is a list of commands:
///
///     M x y   move        L x y   line        Z   close        C x1 y1 x2 y2 x y   curve
///     O x y r   circle    R x y w h r   rounded rectangle      A x y r from sweep   arc, in degrees anticlockwise
struct Design {
    std::string_view name;
    const char* strokes;
    const char* fills = "";
};

constexpr Design designs[] = {
    {"arrow.down.left", "M 15 5 L 5 15 M 5 7 L 5 15 L 13 15"},
    {"arrow.left.arrow.right",
     "M 17 5.5 L 3 5.5 M 6.5 2 L 3 5.5 L 6.5 9 M 3 14.5 L 17 14.5 M 13.5 11 L 17 14.5 L 13.5 18"},
    {"arrow.triangle.2.circlepath", "A 10 10 7 150 -135 A 10 10 7 330 -135",
     "M 13.5 8 L 20 8 L 17 12 Z M 6.5 12 L 0 12 L 3 8 Z"},
    {"arrow.up.right", "M 5 15 L 15 5 M 7 5 L 15 5 L 15 13"},
    {"bolt.fill", "", "M 12.5 1 L 4 11.5 L 9.3 11.5 L 7.5 19 L 16 8.5 L 10.7 8.5 Z"},
    {"cable.connector", "M 10 13 L 10 19", "R 7.5 1 5 3.5 0.8 R 6 5.5 8 8.5 1.8"},
    {"questionmark", "M 6 6.2 C 6.3 1.2 14 1.2 14 6.2 C 14 9.3 10 9.3 10 12.5", "O 10 17 1.6"},
    {"wifi", "A 10 16 12.5 46 88 A 10 16 7.3 46 88", "O 10 15 2.1"},
};

QPainterPath trace(const char* commands) {
    std::istringstream words(commands);
    words.imbue(std::locale::classic());
    const auto number = [&] {
        double value = 0;
        words >> value;
        return value;
    };
    const auto point = [&] { return QPointF{number(), number()}; };
    const auto circle = [&] {
        const QPointF centre = point();
        const double radius = number();
        return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    };

    QPainterPath path;
    for (char command = 0; words >> command;) {
        switch (command) {
        case 'M': path.moveTo(point()); break;
        case 'L': path.lineTo(point()); break;
        case 'Z': path.closeSubpath(); break;
        case 'O': path.addEllipse(circle()); break;
        case 'C': {
            const QPointF points[] = {point(), point(), point()};
            path.cubicTo(points[0], points[1], points[2]);
            break;
        }
        case 'R': {
            const QRectF box{number(), number(), number(), number()};
            const double radius = number();
            path.addRoundedRect(box, radius, radius);
            break;
        }
        case 'A': {
            const QRectF box = circle();
            const double from = number();
            path.arcMoveTo(box, from);
            path.arcTo(box, from, number());
            break;
        }
        }
    }
    return path;
}

double penWidth(Weight weight) {
    return weight == Weight::regular ? 1.7 : weight == Weight::bold ? 2.6 : 3.4;
}

} // namespace

QPainterPath path(std::string_view name, Weight weight) {
    // Qt flattens curves when it unites shapes, to a tolerance that suits pixels; so that is done at a larger size.
    constexpr double magnification = 32;
    const QTransform larger = QTransform::fromScale(magnification, magnification);

    for (const Design& design : designs) {
        if (design.name != name) continue;
        QPainterPathStroker pen;
        pen.setWidth(penWidth(weight) * magnification);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        const QPainterPath ink = pen.createStroke(larger.map(trace(design.strokes))) | larger.map(trace(design.fills));
        return larger.inverted().map(ink);
    }
    return {};
}

} // namespace lumivar::Symbols
