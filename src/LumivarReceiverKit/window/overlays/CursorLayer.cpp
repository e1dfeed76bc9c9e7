/*
 * Turns the sender's cursor into an overlay for the renderer. setImage() strips and decodes the
 * PNG once, and overlay() places the result in the picture for the current position. A failed
 * decode leaves a null image, which overlay() treats as no cursor.
 */
#include "LumivarReceiverKit/window/overlays/CursorLayer.h"

#include "LumivarReceiverKit/window/overlays/OverlayPainting.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace lumivar::receiver {

namespace {

constexpr std::string_view pngSignature = "\x89PNG\r\n\x1a\n";
/// Length, name and checksum.
constexpr std::size_t chunkOverhead = 12;
constexpr std::array<std::string_view, 5> pictureChunks{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"};

/// Texts and colour profiles are compressed too, and the size of the picture puts no limit on them.
QByteArray withoutMetadata(std::string_view png) {
    if (!png.starts_with(pngSignature)) return {};
    QByteArray kept(pngSignature.data(), pngSignature.size());
    for (png.remove_prefix(pngSignature.size()); png.size() >= chunkOverhead;) {
        // A length of 13 gives a chunk of 25 bytes. One that reaches past the end is cut there by
        // substr(), which also ends the loop.
        const std::string_view chunk = png.substr(0, chunkOverhead + qFromBigEndian<quint32>(png.data()));
        if (std::ranges::count(pictureChunks, chunk.substr(4, 4)) > 0) kept.append(chunk.data(), std::ssize(chunk));
        png.remove_prefix(chunk.size());
    }
    return kept;
}

bool isSmallEnough(int width, int height) {
    return std::min(width, height) > 0 && std::max(width, height) <= CursorLayer::longestSide;
}

OverlayPainting::Image decode(const CursorImage& cursor) {
    if (!isSmallEnough(cursor.width, cursor.height)) return nullptr;
    QByteArray png = withoutMetadata(cursor.png.text());
    QBuffer buffer(&png);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    // The reader takes the size from the header, so a huge picture is turned down before its
    // pixels are decoded. An unreadable header gives a negative size and fails as well.
    if (!isSmallEnough(reader.size().width(), reader.size().height())) return nullptr;
    const QImage picture = reader.read();
    return picture.isNull() ? nullptr : OverlayPainting::image(picture);
}

} // namespace

void CursorLayer::setImage(const CursorImage& image) {
    image_ = decode(image);
    // The claimed size, not the decoded one, sets the bounds, so the image is stretched to it.
    bounds_ = {-image.hotX, -image.hotY, image.width, image.height};
}

std::optional<Overlay> CursorLayer::overlay(RectF picture, double streamWidth) const {
    if (!image_ || suppressed || !position.visible || streamWidth <= 0) return std::nullopt;
    // A stream 1920 wide shown 960 wide gives 0.5, so a hot spot at 8 shifts the image left by 4
    // pixels.
    const double scale = picture.width / streamWidth;
    return Overlay{image_,
                   {picture.x + picture.width * position.x + bounds_.x * scale,
                    picture.y + picture.height * position.y + bounds_.y * scale, bounds_.width * scale,
                    bounds_.height * scale}};
}

} // namespace lumivar::receiver
