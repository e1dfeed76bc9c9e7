/*
 * Describes one frame as plain values: `of` takes over the wave's state and decides how opaque the
 * border is, `layOut` then places the picture in a drawable, and the predicates read the result.
 * `layOut` has to run before the predicates are asked, because only it sets the drawable and the
 * viewport that they compare.
 */
#include "LumivarReceiverKit/render/Scene.h"

#include "LumivarReceiverKit/render/RenderGeometry.h"

#include <cmath>

namespace lumivar::receiver {

Scene Scene::of(Picture picture, const std::optional<Wave>& wave, bool seeThrough, Instant now) {
    Scene scene{.picture = std::move(picture)};
    if (!scene.picture.tiles) {
        scene.clearAlpha = seeThrough ? 0 : 1;
        return scene;
    }
    WaveUniform& uniform = scene.wave;
    if (wave) uniform = wave->uniform(now);
    // Only breathing reads the clock; without it, equal frames compare equal.
    if (uniform.breathing == 0) uniform.time = 0;
    const TileGeometry& geometry = scene.picture.tiles->geometry();
    uniform.tilePixels = static_cast<float>(geometry.tilePixels());
    uniform.width = static_cast<float>(geometry.width);
    uniform.height = static_cast<float>(geometry.height);
    uniform.reveal = seeThrough;
    // Without an active wave the border stays opaque, even in a see-through window.
    if (seeThrough && uniform.active > 0) scene.clearAlpha = uniform.openness();
    return scene;
}

void Scene::layOut(Size pixels, double insetPixels) {
    drawable = pixels;
    // The inset comes off the top alone: a drawable of 1920 x 1080 with an inset of 30 leaves 1920
    // x 1050 from y = 30.
    viewport = RenderGeometry::aspectFit({double(picture.size().width), double(picture.size().height)},
                                         {0, insetPixels, double(pixels.width), pixels.height - insetPixels});
}

bool Scene::showsPicture() const {
    return picture.tiles && !viewport.empty() && (wave.active == 0 || wave.openness() > 0);
}

bool Scene::isOneToOne() const {
    // A matching size is not enough: at x = 10.5 the floor gives 10, and the comparison fails.
    return viewport == RectF{std::floor(viewport.x), std::floor(viewport.y), double(picture.size().width),
                             double(picture.size().height)};
}

bool Scene::matches(const Scene& other) const {
    return picture.tiles == other.picture.tiles && picture.video == other.picture.video && wave == other.wave &&
           clearAlpha == other.clearAlpha && drawable == other.drawable && viewport == other.viewport;
}

} // namespace lumivar::receiver
