#pragma once

#include "Base/Lifetime.h"
#include "Platform/gnome/CastCursorRecord.h"
#include "Platform/gnome/CastStream.h"
#include "Platform/screen/CastFrameBuilder.h"

#include <spa/utils/hook.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

struct pw_buffer;
struct pw_registry;
struct pw_stream;
struct spa_buffer;
struct spa_dict;
struct spa_pod;

namespace lumivar::platform {

class PipeWireLoop;

/// Reads one screen cast from a compositor's PipeWire, on a connection of its own.
///
/// PipeWire's thread keeps the newest picture and says what changed in it; the queue copies what changed into a frame
/// and hands the picture back. So the compositor never waits for us longer than one copy, and while every frame is
/// held the newest picture waits, with everything that changed since the last frame. The copy runs without the loop's
/// lock, so PipeWire's thread goes on taking buffers meanwhile; a buffer being copied is only let go once the copy is
/// done. Lives on its queue.
class PipeWireCast final : public ScreenStream {
public:
    /// Throws `ScreenError`.
    PipeWireCast(CastStream cast, ScreenRequest request, QueueRef queue);
    ~PipeWireCast() override;
    PipeWireCast(const PipeWireCast&) = delete;
    PipeWireCast& operator=(const PipeWireCast&) = delete;

    Duration readTime() const override { return readTime_; }
    std::shared_ptr<const CastCursor> cursor() const { return cursor_; }

#ifdef LUMIVAR_TEST_SEAMS
    /// Where a test holds every cast at a known moment, to see what happens meanwhile; each is called on the thread
    /// that comes to it. Set them before a cast is read and leave them until it is gone. A release has none.
    struct Seams {
        /// On the queue, once a buffer is lent for a copy and the loop's lock is let go, before the copy.
        std::function<void()> copying;
        /// On PipeWire's thread, when the stream lets go of a buffer while one is being copied from, before it waits
        /// for the copy.
        std::function<void()> lettingGoDuringCopy;
    };
    inline static Seams seams;
#endif

private:
    struct Mapping;

    static void stateChanged(void* data, int old, int state, const char* error);
    static void paramChanged(void* data, std::uint32_t id, const spa_pod* parameter);
    static void addBuffer(void* data, pw_buffer* buffer);
    static void removeBuffer(void* data, pw_buffer* buffer);
    static void process(void* data);
    static void coreError(void* data, std::uint32_t id, int sequence, int result, const char* message);
    static void globalAdded(void* data, std::uint32_t id, std::uint32_t permissions, const char* type,
                            std::uint32_t version, const spa_dict* properties);
    static void globalRemoved(void* data, std::uint32_t id);

    // With the loop locked.
    void connect();
    void release();
    void acceptFormat(const spa_pod* parameter);
    /// What the buffers recorded up to `newest` tell, past what we read before; `arrived_` holds those that came.
    void noteRecorded(std::uint64_t newest);
    /// The cursor, and the damage of a picture.
    void noteMetadata(const spa_buffer& buffer);
    void noteCursor(const spa_buffer& buffer);
    void noteDamage(const spa_buffer& buffer);
    void noteChange(Rect part);
    void stopSoon(std::string reason);

    // On the queue.
    void take();
    /// Looks for pictures that came without a word, for a while after each sign of life.
    void keepWatching();
    void look();
    std::optional<LentPicture> lent(const pw_buffer& buffer) const;

    const ScreenRequest request_;
    const QueueRef queue_;
    const std::uint32_t node_;
    /// Where the display stands on the desktop; null where nobody knows.
    const std::shared_ptr<const std::atomic<Point>> origin_;
    Lifetime lifetime_;
    const Duration watchInterval_;
    const std::function<void()> takeSoon_;
    const std::function<void()> lookSoon_;
    const std::shared_ptr<std::atomic<bool>> starved_ = std::make_shared<std::atomic<bool>>();
    const std::shared_ptr<CastCursorRecord> cursor_ = std::make_shared<CastCursorRecord>();
    std::shared_ptr<PipeWireLoop> loop_;

    // With the loop locked.
    pw_stream* stream_ = nullptr;
    spa_hook streamHook_{};
    spa_hook coreHook_{};
    pw_registry* registry_ = nullptr;
    spa_hook registryHook_{};
    std::uint32_t format_ = 0;
    Size size_;
    bool dmabuf_ = false;
    /// Whether the last picture's metadata said what changed; absent before the first.
    std::optional<bool> damageTold_;
    /// Whether the compositor's damage has reached beyond the picture, so that it is known to be in other coordinates,
    /// and whether those are the desktop's, read from where the display stands.
    bool damageElsewhere_ = false;
    bool onDesktop_ = false;
    /// The place that the last damage was read from; absent before the first.
    std::optional<Point> readFrom_;
    /// Every buffer of the cast, in ours or in the compositor's hands.
    std::vector<pw_buffer*> buffers_;
    /// When the newest buffer whose metadata we read was recorded, by the compositor's clock.
    std::uint64_t lastRecorded_ = 0;
    /// The buffers of one callback, and those recorded since the last read, kept so that a callback allocates nothing.
    std::vector<pw_buffer*> arrived_;
    std::vector<std::pair<std::uint64_t, pw_buffer*>> unread_;
    /// The newest picture that no frame has taken yet.
    pw_buffer* pending_ = nullptr;
    /// A picture newer than any that came, which passed us by: still in the compositor's hands, and only as recorded
    /// at `passedAt_` while its stamp says so. Never with `pending_`.
    pw_buffer* passed_ = nullptr;
    std::uint64_t passedAt_ = 0;
    bool takePosted_ = false;
    /// For the builder, on the queue's next turn: the pictures' new size, and what changed since.
    std::optional<Size> newSource_;
    std::vector<Rect> changes_;
    bool changesUnknown_ = false;
    bool streamed_ = false;
    bool nodeListed_ = false;

    std::atomic<bool> stopped_ = false;

    /// Held while a buffer is copied from, and by PipeWire's thread before it lets a buffer go. Never waits for the
    /// loop's lock while held.
    std::mutex readingMutex_;
    /// The buffer being copied from; set with the loop locked and readingMutex_ held, so either lock may read it.
    pw_buffer* reading_ = nullptr;
    /// The stream let `reading_` go during the copy, so it is not handed back.
    bool readingRemoved_ = false;

    // On the queue.
    CastFrameBuilder builder_;
    Duration readTime_{};
    Instant notBefore_;
    Timer later_;
    Timer watch_;
    Instant watchUntil_;
};

} // namespace lumivar::platform
