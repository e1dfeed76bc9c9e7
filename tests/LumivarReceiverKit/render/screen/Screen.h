#pragma once

#include "LumivarReceiverKit/render/StreamRenderer.h"
#include "support/BareWindow.h"
#include "support/Eventually.h"
#include "support/TemporaryFolder.h"
#include "support/TileFrames.h"
#include "support/ValidatedGPU.h"

#include <QCoreApplication>

namespace lumivar::test {

using Pixels = std::vector<std::uint32_t>;

/// The most by which a channel of the two differs.
inline int distance(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
    return most;
}

/// A renderer that draws into a real window, under the validation layer, at a time that the test moves.
struct Screen {
    /// Edge tiles are cut short in both directions.
    static constexpr TileGeometry geometry{200, 140};
    static constexpr Size size{geometry.width, geometry.height};

    Screen(receiver::Kernels kernels, receiver::Presentation presentation)
        : application(qtOnThisThread()),
          renderer(receiver::StreamRenderer::make(validatedGPU(), queue, {kernels, presentation, folder.path()})) {
        renderer->setDebandRange(0);
        open(size);
    }

    /// Qt takes the first thread that uses it for the main one, as the app's own launch makes sure of. Without
    /// this that would be the snapshot writer's, which ends first and leaves Qt's image plugins with a freed owner.
    static const QCoreApplication* qtOnThisThread() {
        static int count = 0;
        static const auto* const application = new QCoreApplication(count, nullptr);
        return application;
    }

    void open(Size drawable, bool withAlpha = false) {
        renderer->setWindow(std::nullopt);
        window.reset();
        window.emplace(drawable, withAlpha);
        renderer->setDrawableSize(drawable);
        renderer->setWindow(platform::NativeWindow{platform::NativeWindow::X11{window->id()}});
    }

    /// Far enough after the frame before for every frame to be due.
    bool show(const TileFrame& frame, bool refinement = false) {
        queue->advance(20ms);
        return renderer->showTiles(frame, true, refinement);
    }

    void redrawAfter(Duration time) {
        queue->advance(time);
        renderer->redraw();
    }

    /// Whether that area of the window comes to hold those pixels.
    testing::AssertionResult shows(Rect area, const Pixels& expected, int tolerance = 0) const {
        Pixels actual;
        std::size_t wrong = 0;
        const auto close = [&](std::uint32_t a, std::uint32_t b) { return distance(a, b) <= tolerance; };
        if (eventually([&] {
                actual = window->pixels(area);
                wrong = std::ranges::mismatch(actual, expected, close).in1 - actual.begin();
                return wrong == actual.size();
            }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << (testing::Message() << "at " << area.x + wrong % area.width << ", " << area.y + wrong / area.width
                                      << std::hex << " is " << actual[wrong] << " in place of " << expected[wrong]);
    }

    testing::AssertionResult shows(Rect area, std::uint32_t color, int tolerance = 0) const {
        return shows(area, Pixels(area.width * area.height, color), tolerance);
    }

    /// What the window holds once everything drawn so far has arrived, which a mark in its last pixel tells.
    Pixels settled() {
        const Rect last{window->size().width - 1, window->size().height - 1, 1, 1};
        const std::uint32_t mark = 0xff00a000 + ++marks;
        renderer->setOverlays({{std::make_shared<receiver::OverlayImage>(receiver::OverlayImage{{1, 1}, {mark}}),
                                {double(last.x), double(last.y), 1, 1}}});
        queue->advance(20ms);
        EXPECT_TRUE(eventually([&] { return (window->pixel(last.x, last.y) | 0xff000000) == mark; }));
        Pixels pixels = window->pixels();
        pixels.back() = pixels[pixels.size() - 2];
        return pixels;
    }

    const QCoreApplication* application;
    TemporaryFolder folder;
    std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    std::optional<BareWindow> window;
    std::shared_ptr<receiver::StreamRenderer> renderer;
    std::uint32_t marks = 0;
};

/// Runs on both kernel backends with both presenters.
struct EveryPath : testing::TestWithParam<std::tuple<receiver::Kernels, receiver::Presentation>>, Screen {
    EveryPath() : Screen(std::get<0>(GetParam()), std::get<1>(GetParam())) {}
};

} // namespace lumivar::test
