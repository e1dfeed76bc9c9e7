/*
 * Puts the pairing code on screen in a frameless panel with rounded corners, centred on the given
 * screen. Each show builds a new panel that takes the place of the one before, and hide destroys
 * it, so the panel pointer is the only state. The sender's name is cut to one line before it joins
 * the title.
 */
#include "LumivarReceiverKit/app/PairingCodeWindow.h"

#include "Base/Log.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/MachineFacts.h"
#include "LumivarReceiverKit/window/Screens.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainterPath>
#include <QVBoxLayout>

namespace lumivar::receiver {

namespace {

constexpr QSize panelSize{620, 290};
constexpr int textWidth = 564;
constexpr int spacing = 18;
constexpr int cornerRadius = 18;

QFont fontOf(int size, QFont::Weight weight) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

// The label has no parent yet. Adding it to the panel's column makes it a child of the panel,
// which then deletes it.
QLabel* label(const std::string& text, const QFont& font) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(text));
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Room for two lines and 2 pixels more; a longer text is clipped and cannot make the label
    // taller.
    label->setMaximumHeight(2 * QFontMetrics(font).lineSpacing() + 2);
    return label;
}

/// Anybody on the network can choose this name. Cut to one line, it cannot push our own words out of the panel.
std::string oneLine(const std::string& name, const QFont& font) {
    constexpr int moreThanFits = 200;
    // Cut before it is measured, so a huge name costs the layout no more than 200 characters.
    const QString text = QString::fromStdString(printable(name)).left(moreThanFits);
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, textWidth).toStdString();
}

// "123456" becomes "123 456"; a code of another length stays as it is.
std::string grouped(const std::string& code) {
    return code.size() == 6 ? code.substr(0, 3) + " " + code.substr(3) : code;
}

/// A shaped window has round corners with or without a compositor.
QRegion roundedShape() {
    QPainterPath outline;
    outline.addRoundedRect(QRect({}, panelSize), cornerRadius, cornerRadius);
    return outline.toFillPolygon().toPolygon();
}

} // namespace

// Defined here, where QWidget is a complete type, which unique_ptr needs to delete the panel.
PairingCodeWindow::PairingCodeWindow() = default;
PairingCodeWindow::~PairingCodeWindow() = default;

void PairingCodeWindow::show(const std::string& code, const std::string& sender, const QScreen* screen) {
    // Unmanaged, it stands on every desktop and over a full-screen stream.
    panel_ = std::make_unique<QWidget>(nullptr, Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    QPalette colors;
    colors.setColor(QPalette::Window, QColor(44, 44, 48));
    colors.setColor(QPalette::WindowText, QColor(245, 245, 247));
    panel_->setPalette(colors);
    panel_->setFixedSize(panelSize);
    panel_->setMask(roundedShape());

    const QFont titleFont = fontOf(20, QFont::DemiBold);
    const std::string name = oneLine(sender, titleFont);
    const std::string& here = ComputerName::current();
    auto* column = new QVBoxLayout(panel_.get());
    // (620 − 564) / 2 = 28 pixels on each side, so the column is as wide as the width to which
    // oneLine cuts.
    const int margin = (panelSize.width() - textWidth) / 2;
    column->setContentsMargins(margin, 0, margin, 0);
    column->setSpacing(spacing);
    column->addStretch();
    column->addWidget(
        label(L10n::t(name + " wants to use " + here, name + "에서 " + here + "에 연결하려고 합니다"), titleFont));
    column->addWidget(label(grouped(code), fontOf(72, QFont::Bold)));
    column->addWidget(label(
        L10n::t("Type this code into the boxes now open on that Mac", "그 Mac에 열려 있는 칸에 이 코드를 입력하세요"),
        fontOf(16, QFont::Normal)));
    column->addStretch();

    QRect place({}, panelSize);
    place.moveCenter(Screens::frame(screen).center());
    panel_->move(place.topLeft());
    panel_->show();
    panel_->raise();
}

void PairingCodeWindow::hide() {
    // Does nothing when no panel is up.
    panel_.reset();
}

} // namespace lumivar::receiver
