#include "LumivarReceiverKit/session/CameraRecorder.h"

#include "Base/SerialQueue.h"
#include "LumivarCore/services/camera/CameraCodec.h"
#include "LumivarReceiverKit/session/display/ReceiverLog.h"

#include <variant>

namespace lumivar::receiver {
bool lendingEnabled(const platform::Defaults& defaults, const std::string& key) {
    return defaults.flag(key).value_or(true);
}

std::shared_ptr<CameraRecorder> CameraRecorder::make(platform::CameraInputs& cameras, platform::Defaults& defaults) {
    return std::shared_ptr<CameraRecorder>(new CameraRecorder(cameras, defaults));
}

CameraRecorder::CameraRecorder(platform::CameraInputs& cameras, platform::Defaults& defaults)
    : cameras_(cameras), defaults_(defaults), queue_(std::make_shared<SerialQueue>("ombrel.camera")) {}

CameraRecorder::~CameraRecorder() {
    stop();
}

bool CameraRecorder::lendingEnabled() const {
    return receiver::lendingEnabled(defaults_, "lendsCamera");
}

bool CameraRecorder::available() const {
    return cameras_.available();
}

void CameraRecorder::start(Sink sink) {
    int generation = 0;
    {
        const std::lock_guard lock(mutex_);
        generation = ++generation_;
        sink_ = std::move(sink);
        keyFrameDue_ = true;
        // Only the callback and the key frame change for a camera that records or is being opened.
        if (capture_ || opening_) return;
        opening_ = true;
    }
    queue_->post([weak = weak_from_this(), generation] {
        if (const auto recorder = weak.lock()) recorder->open(generation);
    });
}

void CameraRecorder::open(int generation) {
    using Failure = platform::CameraInputs::Failure;
    // Opened without the lock, since its pictures take it. They hold the recorder by a plain pointer: a strong one
    // could make the camera's thread the last holder, and the recorder cannot end its capture from within a picture.
    // Closing the capture, which the recorder always does before it goes, waits for a picture under way. The camera
    // comes before the encoder, so that a computer with neither is told that it has no camera.
    auto opened = cameras_.open([this](const PixelBuffer& picture) { compress(picture); });
    auto* failure = std::get_if<Failure>(&opened);
    auto capture = failure ? nullptr : std::move(std::get<std::unique_ptr<platform::CameraInput>>(opened));
    auto compressor = capture ? CameraCodec::makeEncoder() : nullptr;
    {
        const std::lock_guard lock(mutex_);
        if (generation_ == generation) {
            opening_ = false;
            if (failure) {
                return recorderLog(*failure == Failure::noCamera ? "no camera to record"
                                                                 : "the camera cannot be recorded");
            }
            if (compressor) {
                recorderLog("camera on: " + capture->name());
                compressor_ = std::move(compressor);
                capture_ = std::move(capture);
                return;
            }
            recorderLog("no H.264 encoder");
        } else if (sink_) {
            // Stopped meanwhile; a start since then waits for this set-up to end.
            queue_->post([weak = weak_from_this(), newest = generation_] {
                if (const auto recorder = weak.lock()) recorder->open(newest);
            });
        } else {
            opening_ = false;
        }
    }
    // Outside the lock, which a picture under way may wait for.
    capture.reset();
}

void CameraRecorder::compress(const PixelBuffer& picture) {
    const std::lock_guard lock(mutex_);
    if (!compressor_ || !sink_) return;
    const bool keyFrame = std::exchange(keyFrameDue_, false);
    const auto at = Clock::now().time_since_epoch();
    // The sink only posts, so calling it with the lock held costs nothing.
    CameraCodec::encode(picture, at, keyFrame, *compressor_, [&](const CameraFrame& frame) { sink_(frame.encoded()); });
}

void CameraRecorder::requestKeyFrame() {
    const std::lock_guard lock(mutex_);
    keyFrameDue_ = true;
}

void CameraRecorder::stop() {
    std::unique_ptr<platform::CameraInput> capture;
    std::unique_ptr<platform::VideoCompressor> compressor;
    {
        const std::lock_guard lock(mutex_);
        ++generation_;
        sink_ = nullptr;
        capture = std::move(capture_);
        if (capture) compressor = std::move(compressor_);
    }
    if (!capture) return;
    // Closing waits for a picture under way, which takes the lock; so the lock is free here.
    capture.reset();
    compressor.reset();
    recorderLog("camera off");
}

} // namespace lumivar::receiver
