#pragma once

#include "LumivarCore/services/ui/views/Style.h"
#include "LumivarCore/services/ui/views/View.h"

#include <QColor>
#include <QFont>
#include <QRectF>

class QAbstractButton;
class QPainter;

// What the widgets behind the views measure and paint with.
namespace lumivar::ui {

constexpr double controlRadius = 6;

QColor colorOf(Ink ink, double opacity = 1);
QFont fontOf(const Style& style);

/// Of one line of body text.
int standardLineHeight();
int controlHeight(RowControls controls);
/// The desktop has its animations turned off.
bool reducesMotion();

/// Any text may be a peer's, so it is cut to a length that can be laid out.
QString shown(const std::string& text);

/// Sets a painter up for a control: smooth, and faint while the control is disabled.
void prepare(QPainter& painter, const QWidget& control);
void fillRounded(QPainter& painter, const QRectF& box, double radius, const QColor& color);
/// The line lies inside the box.
void drawOutline(QPainter& painter, const QRectF& box, double radius, const QColor& color, double width = 1);
/// The raised face of a button, a picker or a chosen segment.
void drawFace(QPainter& painter, const QRectF& box, double radius = controlRadius);
void drawKnob(QPainter& painter, QPointF centre, double diameter);
void drawFocusRing(QPainter& painter, const QWidget& control, const QRectF& box, double radius = controlRadius);
/// `side` is that of the square in which the symbol is designed.
void drawSymbol(QPainter& painter, const std::string& name, QPointF centre, double side, const QColor& color,
                Weight weight = Weight::regular);

/// As it stands; Qt would take an ampersand for the mark of a shortcut.
void setTitle(QAbstractButton& button, QString title);
/// From the left of the box, centred in its height, and shortened to its width.
void drawTitle(QPainter& painter, const QRect& box, const QString& title, const QColor& color);

/// Gives a widget its place, and has it arrange what it holds even if its size has not changed.
void place(QWidget& widget, const QRect& frame);

/// A widget that holds views. It measures through `sizeHint` and `heightForWidth`, which answer at once; Qt's layouts
/// learn of a change one level at a time, and the window would jump through the steps.
class Container {
public:
    virtual ~Container() = default;
    virtual void arrange() = 0;
};

} // namespace lumivar::ui
