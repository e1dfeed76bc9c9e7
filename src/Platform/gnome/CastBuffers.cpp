#include "Platform/gnome/CastBuffers.h"

#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>
#include <spa/param/buffers.h>
#include <spa/pod/builder.h>

#include <cstdint>

namespace lumivar::platform {
namespace {

/// One that we read from, one that the compositor draws into, and room for it to run ahead. Each is a whole picture
/// (8 MiB at 1080p) that the reader maps, so more would cost memory and gain nothing.
constexpr int preferredBuffers = 4;
constexpr int fewestBuffers = 2;
constexpr int mostBuffers = 16;

/// Damaged rectangles that a buffer may carry; beyond them the compositor says "all of it".
constexpr int preferredDamage = 32;
constexpr int mostDamage = 64;
constexpr int regionBytes = sizeof(spa_meta_region);

/// A cursor's size, in pixels, that its metadata has room for.
constexpr int preferredCursor = 64;

constexpr int cursorMetaSize(int side) {
    return static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * 4;
}

const spa_pod* metaParam(spa_pod_builder& builder, std::uint32_t type, int preferred, int least, int most) {
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(type), SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(preferred, least, most)));
}

} // namespace

std::array<const spa_pod*, 4> castBufferParameters(spa_pod_builder& builder, bool dmabuf) {
    const int dataTypes = dmabuf ? 1 << SPA_DATA_DmaBuf : 1 << SPA_DATA_MemFd | 1 << SPA_DATA_MemPtr;
    return {
        static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(preferredBuffers, fewestBuffers, mostBuffers), SPA_PARAM_BUFFERS_blocks,
            SPA_POD_Int(1), SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(dataTypes))),
        metaParam(builder, SPA_META_Header, sizeof(spa_meta_header), sizeof(spa_meta_header), sizeof(spa_meta_header)),
        metaParam(builder, SPA_META_VideoDamage, regionBytes * preferredDamage, regionBytes, regionBytes * mostDamage),
        metaParam(builder, SPA_META_Cursor, cursorMetaSize(preferredCursor), cursorMetaSize(1),
                  cursorMetaSize(largestCastCursor)),
    };
}

} // namespace lumivar::platform
