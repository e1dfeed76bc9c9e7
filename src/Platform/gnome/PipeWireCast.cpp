#include "Platform/gnome/PipeWireCast.h"

#include "Base/Log.h"
#include "Platform/gnome/CastBuffers.h"
#include "Platform/pipewire/PipeWireFormats.h"
#include "Platform/pipewire/PipeWireLoop.h"
#include "Platform/screen/CursorPNG.h"

#include <fmt/format.h>
#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <linux/dma-buf.h>
#include <sys/ioctl.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace lumivar::platform {
namespace {

/// The layouts that we read, four bytes a pixel; the first two need no reordering.
constexpr std::array<std::uint32_t, 4> offeredFormats{SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                                                      SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA};

/// The only DMA-BUF layout that the processor can read through a mapping: plain rows, no tiling or compression.
constexpr std::uint64_t linearModifier = 0;

/// The changes that PipeWire's thread keeps for the builder, at most.
constexpr std::size_t mostGathered = 256;

/// Without a minimum interval, as fast as the compositor composes.
constexpr int preferredFramesPerSecond = 60;
constexpr int mostFramesPerSecond = 1000;

/// How long after the last sign of life the buffers are looked at for pictures that came without a word: a cycle of
/// the compositor's that runs into the one before reaches no reader, and that happens only while pictures come fast.
constexpr Duration watchSpan = 1s;

constexpr int framesPerSecond(Duration interval) {
    if (interval <= Duration::zero()) return preferredFramesPerSecond;
    return std::clamp(static_cast<int>(std::lround(1.0 / toSeconds(interval))), 1, mostFramesPerSecond);
}

bool redFirst(std::uint32_t format) {
    return format == SPA_VIDEO_FORMAT_RGBx || format == SPA_VIDEO_FORMAT_RGBA;
}

/// One video format offer: the request's size and rate exactly, as a virtual monitor takes both from it, or any size
/// and rate, as a real monitor has its own. With `dmabuf`, only linear DMA-BUFs.
const spa_pod* videoFormat(spa_pod_builder& builder, std::optional<Size> size, int rate, bool dmabuf) {
    VideoOffer offer{.layouts = offeredFormats,
                     .size = {.preferred = {1920, 1080}, .smallest = {1, 1}, .largest = {16384, 16384}}};
    if (dmabuf) offer.modifier = linearModifier;
    if (size) offer.size = {{static_cast<std::uint32_t>(size->width), static_cast<std::uint32_t>(size->height)}};
    // A compositor that sends frames only on change says 0/1 here, and its pace in the maximum. A virtual monitor
    // takes its refresh rate from that maximum, but a compositor's own preference wins a choice: so the exact offers
    // name the rate alone, and the others leave it open.
    const VideoRate preferred{static_cast<std::uint32_t>(rate), 1};
    const VideoRate fastest{mostFramesPerSecond, 1};
    offer.rate = {.preferred = preferred, .smallest = {0, 1}, .largest = fastest};
    offer.maxRate = size ? Offered<VideoRate>{preferred} : Offered<VideoRate>{preferred, {1, 1}, fastest};
    return platform::videoFormat(builder, offer);
}

/// Bitmap layouts whose bytes we turn into straight RGBA: the offsets of red, green, blue and alpha.
std::optional<std::array<int, 4>> channelsOf(std::uint32_t format) {
    switch (format) {
    case SPA_VIDEO_FORMAT_RGBA: return std::array{0, 1, 2, 3};
    case SPA_VIDEO_FORMAT_BGRA: return std::array{2, 1, 0, 3};
    case SPA_VIDEO_FORMAT_ARGB: return std::array{1, 2, 3, 0};
    case SPA_VIDEO_FORMAT_ABGR: return std::array{3, 2, 1, 0};
    default: return std::nullopt;
    }
}

/// The cursor's picture from its metadata, which the compositor premultiplies. Absent when the metadata does not add
/// up.
std::optional<CastCursorRecord::Bitmap> bitmapOf(const spa_meta& meta, const spa_meta_cursor& cursor) {
    const std::size_t room = meta.size;
    if (cursor.bitmap_offset < sizeof cursor || room < cursor.bitmap_offset ||
        room - cursor.bitmap_offset < sizeof(spa_meta_bitmap))
        return std::nullopt;
    const auto* bitmap = SPA_PTROFF(&cursor, cursor.bitmap_offset, const spa_meta_bitmap);
    const Size size{static_cast<int>(bitmap->size.width), static_cast<int>(bitmap->size.height)};
    // An empty sprite: the pointer is there, but an application hid it.
    if (bitmap->size.width == 0 || bitmap->size.height == 0)
        return CastCursorRecord::Bitmap{{1, 1}, {0, 0}, {0, 0, 0, 0}};
    const auto channels = channelsOf(bitmap->format);
    const std::size_t width = bitmap->size.width, height = bitmap->size.height;
    const std::size_t stride = bitmap->stride;
    if (!channels || width > largestCastCursor || height > largestCastCursor || stride < width * 4) return std::nullopt;
    const std::size_t start = cursor.bitmap_offset + std::size_t{bitmap->offset};
    if (bitmap->offset < sizeof *bitmap || start > room || (room - start) / stride < height) return std::nullopt;

    CastCursorRecord::Bitmap picture{size, {cursor.hotspot.x, cursor.hotspot.y}, {}};
    picture.rgba.reserve(width * height * 4);
    const auto* pixels = SPA_PTROFF(&cursor, start, const std::uint8_t);
    for (std::size_t y = 0; y < height; ++y) {
        for (const std::uint8_t* pixel = pixels + y * stride; pixel < pixels + y * stride + width * 4; pixel += 4) {
            const unsigned alpha = pixel[(*channels)[3]];
            for (int channel = 0; channel < 3; ++channel)
                picture.rgba.push_back(unpremultiplied(pixel[(*channels)[channel]], alpha));
            picture.rgba.push_back(static_cast<std::uint8_t>(alpha));
        }
    }
    return picture;
}

const spa_meta_header* headerOf(const spa_buffer& buffer) {
    return static_cast<const spa_meta_header*>(
        spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)));
}

/// When the compositor recorded the buffer; absent without a header.
std::optional<std::uint64_t> recordedAt(const spa_buffer& buffer) {
    const spa_meta_header* header = headerOf(buffer);
    if (!header) return std::nullopt;
    // The compositor stamps a buffer last, so what it wrote before is read only after the stamp.
    auto& pts = const_cast<std::int64_t&>(header->pts);
    return static_cast<std::uint64_t>(std::atomic_ref(pts).load(std::memory_order_acquire));
}

bool carriesPicture(const spa_buffer& buffer) {
    const spa_meta_header* header = headerOf(buffer);
    const spa_chunk* chunk = buffer.n_datas > 0 ? buffer.datas[0].chunk : nullptr;
    return chunk && chunk->size > 0 && !(chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) &&
           !(header && header->flags & SPA_META_HEADER_FLAG_CORRUPTED);
}

} // namespace

/// A DMA-BUF of the cast: our own mapping of it, where PipeWire made none, and its descriptor for the sync that
/// brackets each read.
struct PipeWireCast::Mapping {
    void* address = MAP_FAILED;
    std::size_t length = 0;
    int descriptor = -1;

    ~Mapping() {
        if (address != MAP_FAILED) munmap(address, length);
    }

    /// Brackets a read, so that the processor sees what the device wrote.
    bool sync(std::uint64_t flags) const {
        dma_buf_sync sync{.flags = flags | DMA_BUF_SYNC_READ};
        return ioctl(descriptor, DMA_BUF_IOCTL_SYNC, &sync) == 0;
    }
};

PipeWireCast::PipeWireCast(CastStream cast, ScreenRequest request, QueueRef queue)
    : request_(std::move(request)), queue_(std::move(queue)), node_(cast.node), origin_(std::move(cast.origin)),
      watchInterval_(request_.minimumInterval > Duration::zero()
                         ? request_.minimumInterval
                         : std::chrono::duration_cast<Duration>(1s) / preferredFramesPerSecond),
      takeSoon_(lifetime_.guard([this] { take(); })), lookSoon_(lifetime_.guard([this] { look(); })),
      builder_(request_.size, request_.crop, [starved = starved_, queue = std::weak_ptr(queue_), retry = takeSoon_] {
          if (!starved->exchange(false)) return;
          if (const auto alive = queue.lock()) alive->post(retry);
      }) {
    if (request_.size.empty()) throw ScreenError("the stream has no size");
    loop_ = PipeWireLoop::connect("lumivar.cast", std::move(cast.remote));
    if (!loop_) throw ScreenError("the compositor's PipeWire connection cannot be used");
    const PipeWireLoop::Locked locked(*loop_);
    try {
        connect();
        // The registry has listed every node by the time the daemon answers; a stream aimed at none would wait forever.
        loop_->roundTrip();
        if (!nodeListed_) throw ScreenError(fmt::format("the screen cast has no node {}", node_));
    } catch (const ScreenError&) {
        release();
        throw;
    }
}

PipeWireCast::~PipeWireCast() {
    const PipeWireLoop::Locked locked(*loop_);
    release();
}

void PipeWireCast::release() {
    if (stream_) {
        spa_hook_remove(&streamHook_);
        pw_stream_destroy(stream_);
    }
    stream_ = nullptr;
    releaseProxy(registry_, registryHook_);
    registry_ = nullptr;
    spa_hook_remove(&coreHook_);
}

void PipeWireCast::connect() {
    static constexpr pw_core_events coreEvents = {.version = PW_VERSION_CORE_EVENTS, .error = coreError};
    pw_core_add_listener(loop_->core(), &coreHook_, &coreEvents, this);
    // The compositor lets this connection see its own nodes, so the registry tells when ours goes.
    registry_ = pw_core_get_registry(loop_->core(), PW_VERSION_REGISTRY, 0);
    static constexpr pw_registry_events registryEvents = {
        .version = PW_VERSION_REGISTRY_EVENTS, .global = globalAdded, .global_remove = globalRemoved};
    if (registry_) pw_registry_add_listener(registry_, &registryHook_, &registryEvents, this);

    stream_ = pw_stream_new(loop_->core(), "Lumivar screen",
                            pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                              PW_KEY_MEDIA_ROLE, "Screen", PW_KEY_APP_NAME, "Lumivar", nullptr));
    if (!stream_) throw ScreenError("PipeWire refused the screen cast's stream");
    static constexpr pw_stream_events events = {
        .version = PW_VERSION_STREAM_EVENTS,
        .state_changed = [](void* data, pw_stream_state old, pw_stream_state state,
                            const char* error) { stateChanged(data, old, state, error); },
        .param_changed = paramChanged,
        .add_buffer = addBuffer,
        .remove_buffer = removeBuffer,
        .process = process};
    pw_stream_add_listener(stream_, &streamHook_, &events, this);

    std::array<std::uint8_t, 4096> space{};
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(space.data(), space.size());
    const int rate = framesPerSecond(request_.minimumInterval);
    // The exact size first: a compositor that can give it, gives it.
    const spa_pod* formats[] = {
        videoFormat(builder, request_.size, rate, true), videoFormat(builder, request_.size, rate, false),
        videoFormat(builder, std::nullopt, rate, true), videoFormat(builder, std::nullopt, rate, false)};
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                    PW_STREAM_FLAG_DONT_RECONNECT);
    if (pw_stream_connect(stream_, PW_DIRECTION_INPUT, node_, flags, formats, std::size(formats)) != 0)
        throw ScreenError("PipeWire refused to connect to the screen cast");
}

void PipeWireCast::stateChanged(void* data, int, int state, const char* error) {
    auto& self = *static_cast<PipeWireCast*>(data);
    if (state == PW_STREAM_STATE_STREAMING) self.streamed_ = true;
    if (state == PW_STREAM_STATE_ERROR)
        self.stopSoon(fmt::format("the screen cast failed: {}", error ? error : "no reason given"));
    else if (state == PW_STREAM_STATE_UNCONNECTED && self.streamed_)
        self.stopSoon("the compositor ended the screen cast");
}

void PipeWireCast::paramChanged(void* data, std::uint32_t id, const spa_pod* parameter) {
    if (id == SPA_PARAM_Format && parameter) static_cast<PipeWireCast*>(data)->acceptFormat(parameter);
}

void PipeWireCast::acceptFormat(const spa_pod* parameter) {
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(parameter, &info) < 0 ||
        std::ranges::find(offeredFormats, info.format) == offeredFormats.end() || info.size.width == 0 ||
        info.size.height == 0) {
        stopSoon("the compositor offered no picture format that we read");
        return;
    }
    format_ = info.format;
    dmabuf_ = (info.flags & SPA_VIDEO_FLAG_MODIFIER) != 0;
    size_ = {static_cast<int>(info.size.width), static_cast<int>(info.size.height)};
    // Every picture changes, so what changed before counts no more.
    newSource_ = size_;
    changes_.clear();
    logLine(fmt::format("screen: the cast is {}x{} pixels{}, at most {}/{} frames a second, in {}", size_.width,
                        size_.height, redFirst(format_) ? ", red first" : "", info.max_framerate.num,
                        info.max_framerate.denom, dmabuf_ ? "DMA-BUFs" : "shared memory"));
    damageTold_.reset();

    std::array<std::uint8_t, 1024> space{};
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(space.data(), space.size());
    auto parameters = castBufferParameters(builder, dmabuf_);
    pw_stream_update_params(stream_, parameters.data(), parameters.size());
}

void PipeWireCast::addBuffer(void* data, pw_buffer* buffer) {
    static_cast<PipeWireCast*>(data)->buffers_.push_back(buffer);
    spa_data& plane = buffer->buffer->datas[0];
    if (plane.type != SPA_DATA_DmaBuf) return;
    auto mapping = std::make_unique<Mapping>();
    mapping->descriptor = static_cast<int>(plane.fd);
    // PipeWire maps only those that say they may be mapped; the others are ours to map.
    if (!plane.data) {
        mapping->length = plane.maxsize + plane.mapoffset;
        mapping->address = mmap(nullptr, mapping->length, PROT_READ, MAP_SHARED, mapping->descriptor, 0);
        if (mapping->address == MAP_FAILED) {
            logLine(fmt::format("screen: a DMA-BUF of the screen cast cannot be mapped: {}", std::strerror(errno)));
            return;
        }
        plane.data = SPA_PTROFF(mapping->address, plane.mapoffset, void);
    }
    buffer->user_data = mapping.release();
}

void PipeWireCast::removeBuffer(void* data, pw_buffer* buffer) {
    auto& self = *static_cast<PipeWireCast*>(data);
    if (self.pending_ == buffer) self.pending_ = nullptr;
    if (self.passed_ == buffer) self.passed_ = nullptr;
    std::erase(self.buffers_, buffer);
    {
#ifdef LUMIVAR_TEST_SEAMS
        if (self.reading_ && seams.lettingGoDuringCopy) seams.lettingGoDuringCopy();
#endif
        // Waits for a copy from it to end: PipeWire unmaps the buffer once we return.
        const std::lock_guard reading(self.readingMutex_);
        if (self.reading_ == buffer) self.readingRemoved_ = true;
    }
    if (auto* mapping = static_cast<Mapping*>(buffer->user_data)) {
        if (mapping->address != MAP_FAILED) buffer->buffer->datas[0].data = nullptr;
        delete mapping;
        buffer->user_data = nullptr;
    }
}

void PipeWireCast::process(void* data) {
    auto& self = *static_cast<PipeWireCast*>(data);
    self.arrived_.clear();
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(self.stream_))
        self.arrived_.push_back(buffer);
    if (self.arrived_.empty()) return;
    std::uint64_t newest = 0;
    for (const pw_buffer* buffer : self.arrived_)
        newest = std::max(newest, recordedAt(*buffer->buffer).value_or(0));
    self.noteRecorded(newest);
    for (pw_buffer* buffer : self.arrived_) {
        // A buffer with no picture only moves the cursor.
        if (!carriesPicture(*buffer->buffer)) {
            pw_stream_queue_buffer(self.stream_, buffer);
            continue;
        }
        if (self.pending_) pw_stream_queue_buffer(self.stream_, self.pending_);
        self.pending_ = buffer;
    }
    // A picture that passed us by is newer than any that came: it is the one to show.
    if (self.passed_ && self.pending_) pw_stream_queue_buffer(self.stream_, std::exchange(self.pending_, nullptr));
    // Also for a buffer that only moves the cursor: the queue keeps watching meanwhile.
    if (!std::exchange(self.takePosted_, true)) self.queue_->post(self.takeSoon_);
}

void PipeWireCast::noteRecorded(std::uint64_t newest) {
    // The compositor hands each buffer on once, and a later one takes its place in the link if we have not taken it by
    // then: on a busy machine a buffer can pass us by. Its cursor picture is sent once, when it changes, and its damage
    // only there, so both would be lost with it. It stays as the compositor wrote it until it comes round again, a few
    // buffers later: so every buffer recorded since the last one we read, up to the newest that arrived, is read in
    // the order of recording, whether it arrived or not.
    //
    // A picture can pass us by too, and then no later one may come: most often the compositor queues a buffer that only
    // moves the cursor right after a picture, and that takes the picture's place; now and then neither comes. Such a
    // picture is the newest there is until another comes, so it is read from where the compositor left it (see take),
    // and the buffers are watched for a while after each sign of life (see look).
    std::optional<std::uint64_t> newestPicture;
    for (const pw_buffer* buffer : arrived_) {
        const auto at = recordedAt(*buffer->buffer);
        if (carriesPicture(*buffer->buffer)) newestPicture = std::max(newestPicture.value_or(0), at.value_or(0));
        if (buffer == passed_ || (carriesPicture(*buffer->buffer) && (!at || *at >= passedAt_))) passed_ = nullptr;
        // Without a stamp that moves on there is no telling what passed us by: each buffer counts as it comes.
        if (!at || *at <= lastRecorded_) noteMetadata(*buffer->buffer);
    }
    if (newest <= lastRecorded_) return;
    unread_.clear();
    for (pw_buffer* buffer : buffers_) {
        const auto at = recordedAt(*buffer->buffer);
        if (at && *at > lastRecorded_ && *at <= newest) unread_.emplace_back(*at, buffer);
    }
    std::ranges::sort(unread_, {}, &std::pair<std::uint64_t, pw_buffer*>::first);
    for (const auto& [at, buffer] : unread_) {
        noteMetadata(*buffer->buffer);
        if (carriesPicture(*buffer->buffer) && at > newestPicture.value_or(0) &&
            std::ranges::find(arrived_, buffer) == arrived_.end()) {
            passed_ = buffer;
            passedAt_ = at;
        }
    }
    lastRecorded_ = newest;
}

void PipeWireCast::noteMetadata(const spa_buffer& buffer) {
    noteCursor(buffer);
    if (carriesPicture(buffer)) noteDamage(buffer);
}

void PipeWireCast::noteCursor(const spa_buffer& buffer) {
    const spa_meta* meta = spa_buffer_find_meta(&buffer, SPA_META_Cursor);
    if (!meta || meta->size < sizeof(spa_meta_cursor)) return;
    const auto& cursor = *static_cast<const spa_meta_cursor*>(meta->data);
    // The compositor clears the id while the pointer is on another display.
    if (cursor.id == 0) {
        cursor_->noteLocation(std::nullopt);
        return;
    }
    cursor_->noteLocation(Point{cursor.position.x, cursor.position.y});
    // Without a bitmap the picture stays as it was.
    if (cursor.bitmap_offset == 0) return;
    if (auto bitmap = bitmapOf(*meta, cursor)) cursor_->noteBitmap(std::move(*bitmap));
}

void PipeWireCast::noteDamage(const spa_buffer& buffer) {
    const spa_meta* meta = damageElsewhere_ ? nullptr : spa_buffer_find_meta(&buffer, SPA_META_VideoDamage);
    const auto each = [meta](auto use) {
        if (!meta) return;
        const spa_meta_region* region = nullptr;
        spa_meta_for_each(region, meta) {
            if (!spa_meta_region_is_valid(region)) break;
            use(Rect{region->region.position.x, region->region.position.y,
                     static_cast<int>(std::min<std::uint32_t>(region->region.size.width, 1 << 16)),
                     static_cast<int>(std::min<std::uint32_t>(region->region.size.height, 1 << 16))});
        }
    };
    // Mutter 48 gives a virtual monitor's damage where the monitor stands on the desktop, not in its picture, and says
    // so nowhere: damage that reaches beyond the picture tells that it does, and from then on it is read from where the
    // display stands. Without that place, or where damage reaches beyond the picture even so, none of the stream's is
    // of use from then on.
    const Rect picture = Rect::of(size_);
    each([&](const Rect& part) {
        const auto inside = [&](Point from) {
            const Rect shifted = part.translated(-from.x, -from.y);
            return shifted.intersected(picture) == shifted;
        };
        if (damageElsewhere_ || (!onDesktop_ && inside({}))) return;
        if (origin_ && inside(origin_->load())) {
            if (!std::exchange(onDesktop_, true))
                logLine("screen: the compositor says what changed where the display stands on the desktop");
            return;
        }
        damageElsewhere_ = true;
        logLine("screen: the compositor says what changed elsewhere than in the picture, so frames are compared");
    });
    bool told = false;
    if (onDesktop_ && !damageElsewhere_) {
        // Damage read from a place that has just changed may belong to the old one, and the first that is read from a
        // place at all came before it was known: the whole picture is compared once then.
        const Point now = origin_->load();
        if (std::exchange(readFrom_, now) != now) changesUnknown_ = true;
        each([&](const Rect& part) {
            const Rect inPicture = part.translated(-now.x, -now.y).intersected(picture);
            if (!inPicture.empty()) noteChange(inPicture);
            told = true;
        });
    } else if (!damageElsewhere_) {
        each([&](const Rect& part) {
            noteChange(part);
            told = true;
        });
    }
    if (!told) changesUnknown_ = true;
    if (!damageTold_ && !damageElsewhere_)
        logLine(told ? "screen: the compositor says what changed in each frame"
                     : "screen: the compositor does not say what changed, so frames are compared");
    damageTold_ = told;
}

void PipeWireCast::noteChange(Rect part) {
    // While every frame is held, changes gather: past so many, the whole picture is as cheap to copy.
    if (changes_.size() == mostGathered) changes_ = {Rect::of(size_)};
    if (changes_.size() == 1 && changes_.front() == Rect::of(size_)) return;
    changes_.push_back(part);
}

void PipeWireCast::stopSoon(std::string reason) {
    if (stopped_.exchange(true)) return;
    queue_->post(lifetime_.guard([this, reason = std::move(reason)] {
        later_ = {};
        watch_ = {};
        request_.onStop(reason);
    }));
}

void PipeWireCast::coreError(void* data, std::uint32_t id, int, int result, const char* message) {
    if (id != PW_ID_CORE) return;
    static_cast<PipeWireCast*>(data)->stopSoon(
        fmt::format("the compositor's PipeWire went away ({})", message && *message ? message : spa_strerror(result)));
}

void PipeWireCast::globalAdded(void* data, std::uint32_t id, std::uint32_t, const char*, std::uint32_t,
                               const spa_dict*) {
    auto& self = *static_cast<PipeWireCast*>(data);
    if (id == self.node_) self.nodeListed_ = true;
}

void PipeWireCast::globalRemoved(void* data, std::uint32_t id) {
    auto& self = *static_cast<PipeWireCast*>(data);
    if (id == self.node_) self.stopSoon("the compositor ended the screen cast");
}

std::optional<LentPicture> PipeWireCast::lent(const pw_buffer& buffer) const {
    const spa_data& plane = buffer.buffer->datas[0];
    if (!plane.data || !plane.chunk) return std::nullopt;
    const std::size_t rowBytes = std::size_t(size_.width) * PixelBuffer::bytesPerPixel;
    const std::size_t stride = plane.chunk->stride > 0 ? std::size_t(plane.chunk->stride) : rowBytes;
    const std::size_t offset = plane.chunk->offset;
    // The compositor's numbers must describe memory that is really there.
    const std::size_t available = offset <= plane.maxsize ? plane.maxsize - offset : 0;
    if (stride < rowBytes || available < rowBytes || (available - rowBytes) / stride < std::size_t(size_.height - 1))
        return std::nullopt;
    return LentPicture{static_cast<const std::uint8_t*>(plane.data) + offset, size_, stride, redFirst(format_)};
}

void PipeWireCast::keepWatching() {
    watchUntil_ = queue_->now() + watchSpan;
    if (!watch_.pending()) watch_ = queue_->after(watchInterval_, lookSoon_);
}

void PipeWireCast::look() {
    bool passed = false;
    {
        const PipeWireLoop::Locked locked(*loop_);
        if (stopped_) return;
        arrived_.clear();
        std::uint64_t newest = 0;
        for (const pw_buffer* buffer : buffers_)
            newest = std::max(newest, recordedAt(*buffer->buffer).value_or(0));
        noteRecorded(newest);
        if (passed_ && pending_) pw_stream_queue_buffer(stream_, std::exchange(pending_, nullptr));
        passed = passed_ != nullptr;
    }
    if (passed) return take();
    if (queue_->now() < watchUntil_) watch_ = queue_->after(watchInterval_, lookSoon_);
}

void PipeWireCast::take() {
    keepWatching();
    std::optional<CastFrameBuilder::Frame> frame;
    std::unique_lock reading(readingMutex_, std::defer_lock);
    pw_buffer* buffer = nullptr;
    bool borrowed = false;
    std::optional<LentPicture> picture;
    const Mapping* mapping = nullptr;
    Instant now;
    {
        const PipeWireLoop::Locked locked(*loop_);
        takePosted_ = false;
        if (stopped_ || (!pending_ && !passed_)) return;
        now = queue_->now();
        if (now < notBefore_) {
            if (!later_.pending()) later_ = queue_->after(notBefore_ - now, takeSoon_);
            return;
        }
        // Set first, or a buffer that comes back just after the look would wake nobody.
        *starved_ = true;
        if (builder_.starved()) return;
        *starved_ = false;

        if (const auto source = std::exchange(newSource_, std::nullopt)) builder_.setSource(*source);
        for (const Rect& part : changes_)
            builder_.markChanged(part);
        changes_.clear();
        if (std::exchange(changesUnknown_, false)) builder_.markUnknown();

        borrowed = !pending_;
        buffer = borrowed ? std::exchange(passed_, nullptr) : std::exchange(pending_, nullptr);
        // The compositor has its own buffers back, and draws into one anew once it has used the others: by then it
        // holds a newer picture, which comes too. What we read of it in the meantime may mix the two, so the next
        // picture is compared whole.
        if (borrowed && recordedAt(*buffer->buffer) != passedAt_) return;
        picture = lent(*buffer);
        mapping = static_cast<const Mapping*>(buffer->user_data);
        // Taken before the loop's lock is let go, so the buffer cannot go before the copy begins.
        reading.lock();
        reading_ = buffer;
        readingRemoved_ = false;
    }
    if (picture && (!mapping || mapping->sync(DMA_BUF_SYNC_START))) {
#ifdef LUMIVAR_TEST_SEAMS
        if (seams.copying) seams.copying();
#endif
        const Instant start = Clock::now();
        frame = builder_.build(*picture);
        readTime_ = Clock::now() - start;
        if (mapping) mapping->sync(DMA_BUF_SYNC_END);
        if (borrowed) builder_.markUnknown();
    }
    reading.unlock();
    {
        const PipeWireLoop::Locked locked(*loop_);
        bool removed = false;
        {
            const std::lock_guard again(readingMutex_);
            removed = std::exchange(readingRemoved_, false);
            reading_ = nullptr;
        }
        if (!removed && !borrowed) pw_stream_queue_buffer(stream_, buffer);
        if (frame) notBefore_ = now + request_.minimumInterval;
    }
    if (frame) request_.onFrame(std::move(frame->picture), std::move(frame->changed));
}

} // namespace lumivar::platform
