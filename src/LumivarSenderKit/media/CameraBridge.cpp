#include "LumivarSenderKit/media/CameraBridge.h"

#include "Base/SerialQueue.h"
#include "LumivarCore/services/Product.h"
#include "LumivarSenderKit/common/SenderLog.h"

#include <algorithm>

namespace lumivar::sender {

std::shared_ptr<CameraBridge> CameraBridge::make(QueueRef main, platform::VirtualCameras& cameras,
                                                 std::function<void(CameraWanted)> onWanted, QueueRef sinkQueue) {
    std::shared_ptr<CameraBridge> bridge(
        new CameraBridge(std::move(main), cameras, std::move(onWanted), std::move(sinkQueue)));
    bridge->poll_ = bridge->main_->every(pollInterval, [weak = bridge->weak_from_this()] {
        if (const auto alive = weak.lock()) alive->poll();
    });
    bridge->poll();
    return bridge;
}

CameraBridge::CameraBridge(QueueRef main, platform::VirtualCameras& cameras, std::function<void(CameraWanted)> onWanted,
                           QueueRef sinkQueue)
    : main_(std::move(main)), cameras_(cameras), onWanted_(std::move(onWanted)),
      sink_(std::make_shared<CameraSink>(cameras, sinkQueue ? std::move(sinkQueue)
                                                            : std::make_shared<SerialQueue>("lumivar.camera"))) {}

CameraBridge::~CameraBridge() {
    stop();
}

std::vector<platform::VirtualCamera> CameraBridge::devices(std::vector<platform::VirtualCamera> cameras) {
    std::erase_if(cameras, [](const platform::VirtualCamera& camera) {
        return camera.uid != Product::cameraDeviceID() && camera.name != Product::cameraName();
    });
    // One that cannot say whether it lives is taken to live.
    std::ranges::stable_partition(cameras, [](const auto& camera) { return camera.alive.value_or(true); });
    return cameras;
}

template <class Work>
void CameraBridge::onSink(Work work) {
    sink_->queue()->post([sink = sink_, work = std::move(work)] { work(*sink); });
}

void CameraBridge::poll() {
    if (!polling_) return;
    const auto found = devices(cameras_.list());
    if (found.size() != seen_) {
        seen_ = found.size();
        if (seen_ != 1)
            senderLog("camera: " + std::to_string(seen_) + " devices named " + Product::cameraName() + " in this app");
    }
    const auto showing = std::ranges::find(found, std::optional<std::string>("1"), &platform::VirtualCamera::shown);
    const std::string& name = Product::cameraName();
    if (showing == found.end()) {
        if (!wanted_) return;
        wanted_ = false;
        openDevice_.reset();
        senderLog("camera: no app shows " + name + "; receiver's camera off");
        onSink([](CameraSink& sink) { sink.close(); });
        return onWanted_(CameraWanted::off);
    }
    if (!wanted_) {
        wanted_ = true;
        openDevice_ = showing->id;
        senderLog("camera: an app shows " + name + "; asking the receiver");
        onSink([device = showing->id](CameraSink& sink) { sink.open(device); });
        lastKeyRequest_ = main_->now();
        return onWanted_(CameraWanted::on);
    }
    if (openDevice_ == showing->id) return;
    openDevice_ = showing->id;
    onSink([device = showing->id](CameraSink& sink) {
        sink.close();
        sink.open(device);
    });
    askKeyFrame();
}

void CameraBridge::askKeyFrame() {
    if (!wanted_ || main_->now() - lastKeyRequest_ < requestGap) return;
    lastKeyRequest_ = main_->now();
    onWanted_(CameraWanted::keyFrame);
}

void CameraBridge::deliver(CameraFrame frame) {
    if (!wanted_) return;
    if (!sink_->backlog().admit(frame.keyFrame)) return askKeyFrame();
    onSink([frame = std::move(frame), main = main_, weak = weak_from_this()](CameraSink& sink) {
        sink.decodeAndWrite(frame, [&] {
            main->post([weak] {
                if (const auto bridge = weak.lock()) bridge->askKeyFrame();
            });
        });
    });
}

void CameraBridge::stop() {
    poll_.cancel();
    polling_ = false;
    wanted_ = false;
    onSink([](CameraSink& sink) { sink.close(); });
}

} // namespace lumivar::sender
