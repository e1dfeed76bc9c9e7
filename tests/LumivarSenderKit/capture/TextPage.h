/*
 * Draws a repeatable page of text for tests that need realistic detail and scrolling.
 */
#pragma once

#include "Base/PixelBuffer.h"
#include "support/Fonts.h"

#include <QImage>
#include <QPainter>

namespace lumivar::test {

/// Small antialiased type in three inks, scrolled up by that many pixels.
inline PixelBuffer textPage(Size size, int scroll = 0) {
    constexpr int lineHeight = 18;
    needFonts();
    QImage page(size.width, size.height, QImage::Format_RGB32);
    page.fill(QColor(250, 250, 248));
    QPainter painter(&page);
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    painter.setFont(font);
    const QColor inks[] = {{20, 20, 20}, {20, 70, 200}, {170, 30, 30}};
    // Ink and indent follow the line number, not the position on the page, so scrolling moves the
    // same content. One line beyond the bottom is included.
    for (int line = 0; line * lineHeight - scroll < size.height + lineHeight; ++line) {
        painter.setPen(inks[line % 3]);
        painter.drawText(-line % 7, line * lineHeight - scroll,
                         QString("%1 The quick brown fox jumps over the lazy dog. ").arg(line).repeated(8));
    }
    painter.end();
    // The pixels are copied because the image is destroyed on return.
    return {Bytes::copy(ByteSpan(page.constBits(), page.sizeInBytes())), size, std::size_t(page.bytesPerLine())};
}

} // namespace lumivar::test
