/*
 * Takes a stream's tiles and video into one picture and presents it, with the overlays, in a
 * window. A frame runs from `showTiles` through `drawStream` and `drawFrame` to `present`, while
 * changes of size, overlays or exposure go through `changeSurface`, which posts a `refresh` to the
 * queue. Recorded GPU work goes through `withDrawing`, which holds the drawing lock, commits, and
 * turns failures into false. That lock is not recursive, so work inside it must not call a method
 * that locks again. Settings, surface and statistics have guards of their own, so changing them
 * does not wait for a frame.
 */
#include "LumivarReceiverKit/render/StreamRenderer.h"

#include "Base/Lifetime.h"
#include "Base/Log.h"
#include "Base/SerialQueue.h"
#include "LumivarCore/wire/FramingError.h"
#include "LumivarReceiverKit/render/Snapshot.h"
#include "LumivarReceiverKit/render/StageLog.h"
#include "LumivarReceiverKit/render/StreamPicture.h"
#include "LumivarReceiverKit/render/present/WindowOutput.h"
#include "Platform/gpu/DriverPages.h"

namespace lumivar::receiver {
namespace {

constexpr Duration redrawInterval = 8ms;

} // namespace

/// Everything that lives on one GPU, and goes with it.
struct StreamRenderer::Drawing {
    // The callback refers to the renderer's meter, so the device must not outlive it. It does not:
    // `drawing_` is declared after `gpuMeter_` and is destroyed before it.
    Drawing(const gpu::Adapter& adapter, StreamRenderer& renderer)
        : device(adapter, renderer.options_.kernels, [&meter = renderer.gpuMeter_](Duration busy) { meter.add(busy); }),
          flash(renderer.queue_->now()) {}

    // Declared first and so destroyed last, after the textures and the output that were made on
    // it.
    RenderDevice device;
    StreamPicture stream;
    FlashMarks flash;
    std::optional<WindowOutput> output;
    StageLog stages;
    /// The GPU has failed, perhaps for good: the next stream opens it anew.
    bool suspect = false;
};

std::shared_ptr<StreamRenderer> StreamRenderer::make(const gpu::Adapter& gpu, QueueRef queue, RenderOptions options) {
    const std::shared_ptr<StreamRenderer> renderer(new StreamRenderer(std::move(queue), std::move(options)));
    return renderer->open(gpu) ? renderer : nullptr;
}

StreamRenderer::StreamRenderer(QueueRef queue, RenderOptions options)
    : queue_(std::move(queue)), options_(std::move(options)),
      snapshotQueue_(std::make_shared<SerialQueue>("lumivar.snapshot")), gpuMeter_(queue_->now()) {}

// Defined here, where `Drawing` is complete, as its `unique_ptr` needs to delete it.
StreamRenderer::~StreamRenderer() = default;

bool StreamRenderer::open(const gpu::Adapter& gpu) {
    std::unique_ptr<Drawing> drawing;
    try {
        // Built before the lock is taken and before anything is replaced, so a GPU that fails here
        // leaves the present drawing in use.
        drawing = std::make_unique<Drawing>(gpu, *this);
    } catch (const gpu::Error& error) {
        logLine("[receiver] Cannot draw on " + gpu.name + ": " + error.what());
        return false;
    }
    const std::lock_guard lock(drawingMutex_);
    if (drawing_ && drawing_->output)
        drawing->output.emplace(drawing->device, drawing_->output->window(), options_.presentation);
    drawing_ = std::move(drawing);
    // The farewell's picture lives on the device that has just been given up.
    dropFarewell();
    gpu_.set(gpu);
    return true;
}

bool StreamRenderer::use(const gpu::Adapter& gpu) {
    // Staying on the same GPU must not cost the stream its picture.
    if (gpu.id == this->gpu().id) return true;
    if (!open(gpu)) return false;
    // The new drawing starts empty, but the video decoder and the statistics belong to the
    // renderer and still hold the old stream's state.
    resetStream();
    return true;
}

template <class Work>
bool StreamRenderer::withDrawing(Work work) {
    const std::lock_guard lock(drawingMutex_);
    try {
        // A throw skips the commit below. `drawing_` is never null here, since `make` hands out
        // only renderers whose `open` succeeded.
        work(*drawing_);
        drawing_->device.commands().commit();
        return true;
    } catch (const gpu::Error& error) {
        // Only the first failure on a device is logged; the flag stays set until `resetStream`
        // opens the GPU anew.
        if (!std::exchange(drawing_->suspect, true)) logLine(std::string("[receiver] GPU failure: ") + error.what());
    } catch (const FramingError&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
}

bool StreamRenderer::showTiles(const TileFrame& frame, bool present, bool refinement) {
    return withDrawing([&](Drawing& drawing) {
        const bool shows = present && settings_.with(std::mem_fn(&Settings::isVisible));
        // Comes before `take`, whose upload is what fills the mirrored memory.
        if (shows) mirror(drawing, frame.geometry());
        const Instant began = Clock::now();
        const Duration unpacking = drawing.stream.take(frame, drawing.device);
        statistics_.with([&](Statistics& statistics) {
            statistics.decodeMs = toMilliseconds(unpacking);
            // Uploading is what remains of the whole: 5 ms in `take` with 3 ms of unpacking leave
            // 2 ms.
            statistics.uploadMs = toMilliseconds(Clock::now() - began - unpacking);
        });
        // Marked before the draw, so that this very frame shows the flash.
        if (flashOn()) drawing.flash.mark(frame.geometry(), frame.runs(), refinement, noteFlash());
        if (shows) drawStream(drawing);
    });
}

void StreamRenderer::noteWaiting(Duration waiting) {
    // Leaves before the lock, so that without the log a frame in progress is not waited for.
    if (!options_.logStages) return;
    const std::lock_guard lock(drawingMutex_);
    drawing_->stages.addWaiting(waiting, Clock::now());
}

/// A picture shown 1:1 from main memory is expanded into the window's memory as well, which saves copying it there.
void StreamRenderer::mirror(Drawing& drawing, const TileGeometry& geometry) {
    StreamPicture& stream = drawing.stream;
    // With another geometry `take` is about to replace the texture, so mirroring the old one would
    // be of no use.
    HostPicture* host = stream.exists() && stream.tiles().geometry() == geometry ? stream.tiles().host() : nullptr;
    if (!host || !drawing.output) return;
    if (const auto window = drawing.output->mirror(queue_->now())) host->mirror(*window);
}

bool StreamRenderer::makeVideoDecoder(VideoCodec codec, bool tenBit, const std::vector<Bytes>& parameterSets) {
    return video_.open(codec, tenBit, parameterSets);
}

bool StreamRenderer::decodeVideo(const Bytes& avcc) {
    // Outside the lock, so that the cursor moves on meanwhile.
    auto video = video_.decode(avcc);
    // When decoding yields nothing, the answer is false and the lock is not taken. Otherwise the
    // picture is only stored, and its tiles are marked unshown for the next draw.
    return video && withDrawing([&](Drawing& drawing) {
               drawing.stream.take(std::move(*video));
               if (drawing.stream.exists() && flashOn())
                   drawing.flash.markVideo(drawing.stream.videoMask(), noteFlash());
           });
}

Instant StreamRenderer::noteFlash() {
    // The assignment's value is returned, so the marks and the statistics carry the same instant.
    return statistics_.with([now = queue_->now()](Statistics& statistics) { return statistics.lastFlash = now; });
}

void StreamRenderer::redraw() {
    // After a frame at 100 ms, a call at 105 ms does nothing and one at 108 ms draws. Only
    // `drawFrame` sets `lastDraw`, so a `refresh` that shows the last scene again does not push
    // this back.
    if (queue_->now() - statistics().lastDraw < redrawInterval) return;
    withDrawing([&](Drawing& drawing) {
        if (drawing.stream.exists()) drawStream(drawing);
    });
}

void StreamRenderer::restAfterWave() {
    redraw();
    // A software device has compiled what the wave needed; drawing runs that, and its compiler is wanted again only
    // for a new pipeline, while its pages would stay resident.
    if (gpu().isCPU()) gpu::DriverPages::release();
}

void StreamRenderer::drawStream(Drawing& drawing) {
    // One copy serves the whole frame, so a setter called meanwhile cannot change half of it.
    const Settings settings = settings_.get();
    const Instant now = queue_->now();
    StreamPicture& stream = drawing.stream;
    const Debanding debanding{settings.debandRange, drawing.output && drawing.output->isTenBit()};
    const Instant began = Clock::now();
    // Works on the tiles themselves, and so has to precede the scene that shows them.
    stream.tiles().deband(debanding, drawing.device.commands(), stream.unshown());
    const Instant debanded = Clock::now();

    Scene scene = Scene::of(stream.picture(), settings.wave, settings.seeThrough, now);
    if (const auto times = drawing.flash.times(stream.tiles().geometry()); settings.flashOn && !times.empty()) {
        scene.flashTimes.assign(times.begin(), times.end());
        scene.wave.flash = 1;
        scene.wave.flashNow = drawing.flash.secondsAt(now);
    }
    drawFrame(drawing, std::move(scene), stream.unshown().rects(), settings, now);
    // Only after the rectangles have been handed over; tiles taken from now on belong to the next
    // frame.
    stream.unshown().clear();
    scheduleSettling(drawing);
    if (!options_.logStages) return;
    const Instant presented = Clock::now();
    drawing.stages.add(debanded - began, presented - debanded, presented);
}

void StreamRenderer::drawFrame(Drawing& drawing, Scene scene, std::vector<Rect> changed, const Settings& settings,
                               Instant now) {
    if (!present(drawing, std::move(scene), std::move(changed), now)) {
        statistics_.with([](Statistics& statistics) { ++statistics.late; });
    } else {
        statistics_.with([&](Statistics& statistics) { statistics.lastDraw = now; });
        displayed_.tick(now);
        // The exchange makes one request yield one snapshot, and a late frame leaves the request
        // standing for the next. A presented frame implies an output, whose scene already has the
        // window's layout.
        if (snapshotRequested_.exchange(false))
            saveSnapshot(*drawing.output->scene(), settings.color, drawing.device, options_.snapshotFolder,
                         *snapshotQueue_);
    }
    if (settings.wave && settings.wave->isFinished(now)) {
        settings_.with([&](Settings& current) {
            // `settings` is a copy from before the draw. If a new wave has been set since, the two
            // differ and the new one stays.
            if (current.wave == settings.wave) current.wave.reset();
        });
        // The wave's last frame was shaded, and what shading holds, several pictures' worth, goes only with a frame
        // drawn without it: on a desktop at rest that would not come until the desktop changed.
        afterWave_ = queue_->after(redrawInterval, weakly(weak_from_this(), [this] { restAfterWave(); }));
    }
}

bool StreamRenderer::present(Drawing& drawing, Scene scene, std::vector<Rect> changed, Instant now) {
    // Taken as late as can be, so that the frame carries the cursor's newest position.
    const Surface surface = surface_.with([](Surface& current) {
        const Surface taken = current;
        // Cleared in the same step as the copy, so a later change sets them again and is not lost.
        // `refreshPosted` stays: the refresh already on its way then finds nothing changed and
        // does nothing.
        current.changed = current.exposed = false;
        return taken;
    });
    // No retry is needed without a window, since `setWindow` marks the next one as exposed.
    if (!drawing.output) return false;
    // Has to come before presenting, as the window no longer holds what was last drawn into it.
    if (surface.exposed) drawing.output->invalidate();
    scene.layOut(surface.drawable, surface.insetPixels);
    busy_ = true;
    const bool presented = drawing.output->present(std::move(scene), std::move(changed), surface.overlays, now);
    busy_ = false;
    // On a desktop at rest no further frame would make up for this one.
    if (!presented && !surface.drawable.empty())
        retry_ = queue_->after(WindowOutput::retryDelay, weakly(weak_from_this(), [this] { exposed(); }));
    return presented;
}

void StreamRenderer::scheduleSettling(Drawing& drawing) {
    const auto delay = drawing.stream.tiles().settleDelay();
    if (!delay) return;
    // A typed word's debanding is due at once, also when a large change's is due only later.
    const Instant due = queue_->now() + *delay;
    // With a timer due at 500 ms, a new need at 800 ms keeps it, while one at 200 ms replaces it.
    // What the earlier timer leaves over is scheduled again at the end of `settle`.
    if (settling_.pending() && settlingDue_ <= due) return;
    settlingDue_ = due;
    settling_ = queue_->after(*delay, weakly(weak_from_this(), [this] { settle(); }));
}

void StreamRenderer::settle() {
    withDrawing([&](Drawing& drawing) {
        // Emptied first, so that `scheduleSettling` below does not compare against the timer that
        // has just run.
        settling_ = {};
        if (!drawing.stream.exists()) return;
        TileTexture& tiles = drawing.stream.tiles();
        TileSet changed(tiles.geometry());
        // Collects the tiles it altered, and just their rectangles are presented. This goes past
        // `drawFrame`, so settling counts neither as a displayed frame nor as a late one.
        tiles.settle(changed);
        if (!changed.empty() && drawing.output && drawing.output->scene())
            present(drawing, *drawing.output->scene(), changed.rects(), queue_->now());
        scheduleSettling(drawing);
    });
}

template <class Change>
void StreamRenderer::changeSurface(Change change) {
    const bool alreadyDue = surface_.with([&](Surface& surface) {
        change(surface);
        surface.changed = true;
        // Several changes before the queue gets round to them share one refresh: the first finds
        // false and posts, the others find true.
        return std::exchange(surface.refreshPosted, true);
    });
    if (!alreadyDue) queue_->post(weakly(weak_from_this(), [this] { refresh(); }));
}

/// Shows the last frame again under the surface as it is now, unless a frame has done so since it changed.
void StreamRenderer::refresh() {
    withDrawing([&](Drawing& drawing) {
        const Instant now = queue_->now();
        // Too early for another overlay frame, it posts itself again. `refreshPosted` is still
        // true, so changes made in the meantime join this refresh and post none of their own.
        if (drawing.output && now < drawing.output->nextOverlayFrame())
            return queue_->postAfter(drawing.output->nextOverlayFrame() - now,
                                     weakly(weak_from_this(), [this] { refresh(); }));

        const bool changed = surface_.with([](Surface& surface) {
            // Reset together with reading `changed`, so a change from here on posts a refresh of
            // its own.
            surface.refreshPosted = false;
            return surface.changed;
        });
        if (!changed || !drawing.output) return;

        const std::optional<Scene>& last = drawing.output->scene();
        // The last scene is preferred, with no changed rectangles, as its picture is the same. A
        // window that has shown no picture yet gets the stream's, and without a stream only the
        // background and the overlays are drawn.
        if (last && last->picture.tiles) {
            present(drawing, *last, {}, now);
        } else if (drawing.stream.exists()) {
            drawStream(drawing);
        } else {
            present(drawing, Scene::of({}, std::nullopt, settings_.with(std::mem_fn(&Settings::seeThrough)), now), {},
                    now);
        }
    });
}

void StreamRenderer::setWindow(std::optional<platform::NativeWindow> window) {
    // Waiting for the lock means that no frame is still being drawn into the old window when this
    // returns.
    withDrawing([&](Drawing& drawing) {
        if (window)
            drawing.output.emplace(drawing.device, *window, options_.presentation);
        else
            drawing.output.reset();
    });
    // A new window gets its contents without waiting for the next frame of the stream.
    if (window) exposed();
}

void StreamRenderer::clear() {
    withDrawing([&](Drawing& drawing) {
        // A scene without tiles has nothing but the clearing to draw, here with alpha 0.
        present(drawing, Scene{.clearAlpha = 0}, {}, queue_->now());
        drawing.device.commands().finish();
    });
}

void StreamRenderer::keepFarewell() {
    withDrawing([&](Drawing& drawing) {
        // The copy shares the texture. `releaseResources` then drops the stream's own reference,
        // so a later stream makes a new texture and does not write into the farewell.
        if (drawing.stream.exists()) farewell_.set(std::make_shared<Picture>(drawing.stream.picture()));
    });
}

void StreamRenderer::drawFarewell() {
    withDrawing([&](Drawing& drawing) {
        // Holds a reference of its own, so `dropFarewell` on another queue cannot free the picture
        // during the draw.
        const auto farewell = farewell_.get();
        if (!farewell) return;
        const Settings settings = settings_.get();
        const Instant now = queue_->now();
        drawFrame(drawing, Scene::of(*farewell, settings.wave, settings.seeThrough, now), {}, settings, now);
    });
}

void StreamRenderer::resetStream() {
    video_.reset();
    bool suspect = false;
    withDrawing([&](Drawing& drawing) {
        suspect = drawing.suspect;
        drawing.stream.reset();
        drawing.flash = FlashMarks(queue_->now());
    });
    // Outside `withDrawing`, because `open` takes the same lock.
    if (suspect) open(gpu());
    statistics_.with([](Statistics& statistics) {
        // The counts and times start again at zero, but the two instants stay, so `redraw` keeps
        // its distance from the previous stream's last frame.
        statistics = {.lastDraw = statistics.lastDraw, .lastFlash = statistics.lastFlash};
    });
}

void StreamRenderer::releaseResources() {
    resetStream();
    withDrawing([](Drawing& drawing) {
        // `resetStream` keeps the tiles for a successor; assigning an empty picture lets go of
        // them too, before the trim.
        drawing.stream = {};
        drawing.device.commands().trim();
    });
}

void StreamRenderer::setDrawableSize(Size pixels, double insetPixels) {
    changeSurface([&](Surface& surface) {
        surface.drawable = pixels;
        surface.insetPixels = insetPixels;
    });
}

void StreamRenderer::setOverlays(Overlays overlays) {
    // Equal overlays end here, without a refresh that would present the same frame again.
    if (surface_.with([&](const Surface& surface) { return surface.overlays == overlays; })) return;
    changeSurface([&](Surface& surface) { surface.overlays = std::move(overlays); });
}

void StreamRenderer::exposed() {
    // The flag stays set until the next `present`, which invalidates the output.
    changeSurface([](Surface& surface) { surface.exposed = true; });
}

} // namespace lumivar::receiver
