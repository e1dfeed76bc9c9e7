/*
 * Draws a scene into images of its own and turns them into PNG files. The drawing happens at once
 * on the caller's thread, under its lock, and only the finished pixel buffer goes to the writer
 * queue, where encoding and file access cannot hold up a frame. One request gives two images, and
 * the first may come with a file of the video tiles' mask.
 */
#include "LumivarReceiverKit/render/Snapshot.h"

#include "Base/Log.h"
#include "Platform/posix/Files.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDateTime>
#include <QImage>

namespace lumivar::receiver {
namespace {

using platform::Path;

/// Red in the low ten bits. The one ten-bit format that every device can draw into.
constexpr VkFormat format = VK_FORMAT_A2B10G10R10_UNORM_PACK32;

gpu::BufferRef draw(const Scene& scene, RenderDevice& device) {
    gpu::CommandQueue& commands = device.commands();
    const auto target = commands.makeImage(format, scene.drawable, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT);
    const auto pixels = gpu::Buffer::make(device.device(), pixelCount(scene.drawable) * sizeof(std::uint32_t),
                                          gpu::Buffer::Access::shared);
    const gpu::Region whole{Rect::of(scene.drawable)};
    commands.render(target, {&whole.area, 1}, 1, device.shader().draws(scene, format, commands));
    commands.copy(target, pixels, {&whole, 1});
    // The buffer is read on another queue without further synchronisation, so the copy has to be
    // complete before it is returned.
    commands.finish();
    return pixels;
}

QByteArray encodePNG(const gpu::Buffer& pixels, Size size, StreamColor color) {
    QImage image(size.width, size.height, QImage::Format_RGBX64);
    if (image.isNull()) return {};
    image.setColorSpace(color == StreamColor::displayP3 ? QColorSpace::DisplayP3 : QColorSpace::SRgb);
    const PixelView source{reinterpret_cast<std::uint32_t*>(pixels.data()), size.width};
    for (int y = 0; y < size.height; ++y) {
        // Source rows follow each other without gaps, while the image decides its own row stride,
        // so each row is addressed through `scanLine`.
        std::transform(source.row(y), source.row(y + 1), reinterpret_cast<QRgba64*>(image.scanLine(y)), [](auto pixel) {
            // Scales ten bits to sixteen, rounded to nearest by the added 511: 0 stays 0, 512
            // becomes 32800 and 1023 becomes 65535. The largest product, 1023 * 65535, still fits
            // 32 bits.
            const auto widened = [&](int shift) { return quint16(((pixel >> shift & 1023) * 65535 + 511) / 1023); };
            return QRgba64::fromRgba64(widened(0), widened(10), widened(20), 65535);
        });
    }
    QBuffer file;
    return image.save(&file, "PNG") ? file.data() : QByteArray();
}

bool write(const Path& path, ByteSpan contents) {
    try {
        platform::writePrivateFile(path, contents);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// The function's try block covers `draw`, which runs while the lambda's captures are made, not the
// posted work, which runs later.
void save(const Scene& scene, StreamColor color, RenderDevice& device, Path path, Bytes mask, Queue& writer) try {
    writer.post([pixels = draw(scene, device), size = scene.drawable, color, path, mask] {
        const QByteArray png = encodePNG(*pixels, size, color);
        const bool written = !png.isEmpty() && write(path, bytesOf({png.data(), static_cast<std::size_t>(png.size())}));
        // The mask does not depend on the PNG's success, and takes its name with the extension
        // replaced.
        if (!mask.empty()) write(Path(path).replace_extension("mask"), mask.span());
        logLine("[receiver] Snapshot: " + (written ? path.string() : "failed"));
    });
} catch (const gpu::Error&) {
    // The frame itself has been shown, and the other image may still fit.
}

} // namespace

void saveSnapshot(const Scene& scene, StreamColor color, RenderDevice& device, const Path& folder, Queue& writer) {
    // The colons go, so that a time such as 12:30:05.123 stands in the file name as 123005.123.
    const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).remove(':');
    const std::string base = folder / ("lumivar-receiver-" + time.toStdString());

    Scene alone = scene;
    // Laid out in a drawable of the picture's own size and without an inset, the picture is saved
    // unscaled.
    alone.layOut(scene.picture.size(), 0);
    const TileSet& mask = scene.picture.videoMask;
    save(alone, color, device, base + ".png", mask.empty() ? Bytes() : Bytes::copy(mask.bytes()), writer);
    save(scene, color, device, base + "-screen.png", {}, writer);
}

} // namespace lumivar::receiver
