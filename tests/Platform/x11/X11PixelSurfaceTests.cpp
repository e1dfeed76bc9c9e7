#include "Platform/surface/PixelSurface.h"
#include "support/X11TestWindow.h"

#include <algorithm>

namespace lumivar::platform {
namespace {

using test::X11TestWindow;

constexpr Size windowSize{64, 48};

struct X11PixelSurfaceTest : testing::Test {
    std::uint32_t shownAt(Point point) {
        XImage* image = XGetImage(window.display(), window.id(), point.x, point.y, 1, 1, AllPlanes, ZPixmap);
        const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0));
        XDestroyImage(image);
        return pixel & 0xffffff;
    }

    /// Fills the area and shows it, from memory that the server may still be reading.
    void show(Rect area, std::uint32_t rgb) {
        std::uint32_t* const pixels = surface->pixels(windowSize);
        for (int y = area.y; y < area.bottom(); ++y)
            std::fill_n(pixels + y * windowSize.width + area.x, area.width, 0xff000000 | rgb);
        const std::vector areas{area};
        surface->show(areas);
    }

    X11TestWindow window{{0, 0, windowSize.width, windowSize.height}};
    std::unique_ptr<PixelSurface> surface = PixelSurface::open({NativeWindow::X11{std::uint32_t(window.id())}});
};

// Frames back to back, each shown while the server may be reading the one before, and each after it has been read.
TEST_F(X11PixelSurfaceTest, ShowsEachFrameWhetherOrNotTheLastHasBeenRead) {
    show(Rect::of(windowSize), 0x204060);
    show({8, 8, 16, 16}, 0xff0000);
    EXPECT_TRUE(test::eventually([&] { return surface->isRead(); }));
    show({32, 8, 16, 16}, 0x00ff00);
    EXPECT_TRUE(test::eventually([&] { return surface->isRead(); }));
    surface->pixels(windowSize);
    EXPECT_EQ(shownAt({2, 2}), 0x204060u);
    EXPECT_EQ(shownAt({10, 10}), 0xff0000u);
    EXPECT_EQ(shownAt({40, 10}), 0x00ff00u);
}

// A drawing that the server refuses sends no completion, so the next frame waits for the server and learns of it.
TEST_F(X11PixelSurfaceTest, ANextFrameLearnsThatTheWindowWentAway) {
    show(Rect::of(windowSize), 0x204060);
    EXPECT_TRUE(test::eventually([&] { return surface->isRead(); }));
    XDestroyWindow(window.display(), window.id());
    XSync(window.display(), False);
    show({8, 8, 16, 16}, 0xff0000);
    EXPECT_THROW(surface->pixels(windowSize), std::runtime_error);
}

} // namespace
} // namespace lumivar::platform
