/*
 * Turns a symbol's name into one outline that can be filled. The name picks a row from a constant
 * table, whose command strings are traced into paths; the strokes are widened by a pen of the
 * asked weight, united with the solid parts, and the cuts are taken out last. Each call builds its
 * own paths and shares only the constant table, so calls need no order among themselves.
 */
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
    // The empty default keeps this from being null: trace builds a stream straight from the
    // pointer, and an empty string simply traces to an empty path.
    const char* fills = "";
    /// Strokes that are cut out of the rest.
    const char* cuts = "";
};

// Names are compared whole and the first match is used. Coordinates allow for the regular pen: the
// ring "circle" has radius 8.15, and half of 1.7 adds 0.85, so its outer edge is at 9, level with
// the filled circles of radius 9.
constexpr Design designs[] = {
    {"arrow.down.left", "M 15 5 L 5 15 M 5 7 L 5 15 L 13 15"},
    {"arrow.left.arrow.right",
     "M 17 5.5 L 3 5.5 M 6.5 2 L 3 5.5 L 6.5 9 M 3 14.5 L 17 14.5 M 13.5 11 L 17 14.5 L 13.5 18"},
    {"arrow.triangle.2.circlepath", "A 10 10 7 150 -135 A 10 10 7 330 -135",
     "M 13.5 8 L 20 8 L 17 12 Z M 6.5 12 L 0 12 L 3 8 Z"},
    {"arrow.up.right", "M 5 15 L 15 5 M 7 5 L 15 5 L 15 13"},
    {"bolt.fill", "", "M 12.5 1 L 4 11.5 L 9.3 11.5 L 7.5 19 L 16 8.5 L 10.7 8.5 Z"},
    {"cable.connector", "M 10 13 L 10 19", "R 7.5 1 5 3.5 0.8 R 6 5.5 8 8.5 1.8"},
    {"checkmark.circle.fill", "", "O 10 10 9", "M 6 10.3 L 8.9 13.3 L 14 7"},
    {"chevron.left", "M 13 3 L 6 10 L 13 17"},
    {"chevron.right", "M 7 3.5 L 13.5 10 L 7 16.5"},
    {"chevron.up.chevron.down", "M 5.5 7 L 10 2.5 L 14.5 7 M 5.5 13 L 10 17.5 L 14.5 13"},
    {"circle", "O 10 10 8.15"},
    {"exclamationmark.circle.fill", "", "O 10 10 9", "M 10 5.3 L 10 10.8 M 10 14.4 L 10 14.7"},
    {"lock.fill", "M 6.5 9 L 6.5 6 C 6.5 1.3 13.5 1.3 13.5 6 L 13.5 9", "R 3.5 8.5 13 10 2"},
    {"questionmark", "M 6 6.2 C 6.3 1.2 14 1.2 14 6.2 C 14 9.3 10 9.3 10 12.5", "O 10 17 1.6"},
    {"speaker.fill", "", "M 4 7 L 7.5 7 L 13 2.5 L 13 17.5 L 7.5 13 L 4 13 Z"},
    {"speaker.slash.fill", "M 13.5 7.5 L 18.5 12.5 M 18.5 7.5 L 13.5 12.5",
     "M 1 7 L 4.5 7 L 10 2.5 L 10 17.5 L 4.5 13 L 1 13 Z"},
    {"speaker.wave.3.fill", "A 8 10 4 -35 70 A 8 10 7.4 -38 76 A 8 10 10.8 -40 80",
     "M 0.5 7.5 L 3.5 7.5 L 8.3 3.5 L 8.3 16.5 L 3.5 12.5 L 0.5 12.5 Z"},
    {"sun.max", "O 10 10 3.4 M 16.6 10 L 18.8 10 M 14.7 14.7 L 16.2 16.2 M 10 16.6 L 10 18.8 M 5.33 14.7 L 3.78 16.2 M "
                "3.4 10 L 1.2 10 M 5.33 5.33 L 3.78 3.78 M 10 3.4 L 10 1.2 M 14.7 5.33 L 16.2 3.78"},
    {"sun.min", "O 10 10 3.2 M 16.5 10 L 16.9 10 M 14.6 14.6 L 14.9 14.9 M 10 16.5 L 10 16.9 M 5.4 14.6 L 5.12 14.9 M "
                "3.5 10 L 3.1 10 M 5.4 5.4 L 5.12 5.12 M 10 3.5 L 10 3.1 M 14.6 5.4 L 14.9 5.12"},
    {"wifi", "A 10 16 12.5 46 88 A 10 16 7.3 46 88", "O 10 15 2.1"},
};

// Reads one command letter, then as many numbers as that command takes, until the text ends. Too
// few or too many numbers would shift the reading of whatever follows.
QPainterPath trace(const char* commands) {
    std::istringstream words(commands);
    // A new stream takes the global locale, which may expect a decimal comma; then "5.5" would not
    // be read as one number.
    words.imbue(std::locale::classic());
    const auto number = [&] {
        double value = 0;
        words >> value;
        return value;
    };
    // The braces matter: a braced list is evaluated from left to right, so x is read before y.
    // Arguments in parentheses have no fixed order.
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
            // Read into an array first for the same reason, since the three points could otherwise
            // be taken in any order as arguments of cubicTo.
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
            // Starts a new subpath at the arc's first point, so that no line joins it to the
            // previous shape. For "A 10 10 7 150 -135" the box is 3 3 14 14, and the arc runs
            // clockwise from 150 to 15 degrees, ending near 16.8 8.2, at the base of the
            // arrowhead.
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
    // In canvas units and the same for every weight, so a tick inside a filled circle does not
    // thicken with the text around it.
    constexpr double cutWidth = 2.2;
    const QTransform larger = QTransform::fromScale(magnification, magnification);

    for (const Design& design : designs) {
        if (design.name != name) continue;
        QPainterPathStroker pen;
        pen.setWidth(penWidth(weight) * magnification);
        // Round caps also make dots: the cut from 10 14.4 to 10 14.7 is only 0.3 long, but comes
        // out 2.2 wide and 2.5 high.
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        // The paths are enlarged before they are stroked, so the pen is enlarged too: 1.7 becomes
        // 54.4. Only strokes follow the weight; fills keep their size.
        const QPainterPath ink = pen.createStroke(larger.map(trace(design.strokes))) | larger.map(trace(design.fills));
        pen.setWidth(cutWidth * magnification);
        return larger.inverted().map(ink - pen.createStroke(larger.map(trace(design.cuts))));
    }
    return {};
}

} // namespace lumivar::Symbols
