#pragma once

#include <memory>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

/// Ownership of FFmpeg's objects, for the sources of this folder.
namespace lumivar::platform::ffmpeg {

struct Release {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    void operator()(AVBufferRef* buffer) const { av_buffer_unref(&buffer); }
    void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

template <class Object>
using Owned = std::unique_ptr<Object, Release>;

/// Takes the result of an allocation; throws `std::bad_alloc` if it failed.
template <class Object>
Owned<Object> own(Object* allocated) {
    if (!allocated) throw std::bad_alloc();
    return Owned<Object>(allocated);
}

/// Left alone, FFmpeg comments on every damaged frame on standard error, which is the app's log.
inline void silenceLog() {
    [[maybe_unused]] static const bool once = (av_log_set_level(AV_LOG_QUIET), true);
}

} // namespace lumivar::platform::ffmpeg
