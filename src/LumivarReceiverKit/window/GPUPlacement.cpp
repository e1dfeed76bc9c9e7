#include "LumivarReceiverKit/window/GPUPlacement.h"

#include "LumivarCore/services/MachineFacts.h"
#include "LumivarReceiverKit/render/GPUChoice.h"
#include "LumivarReceiverKit/render/StreamRenderer.h"
#include "LumivarReceiverKit/session/display/ReceiverLog.h"

namespace lumivar::receiver {

GPUPlacement::GPUPlacement(std::shared_ptr<StreamRenderer> renderer, std::vector<platform::gpu::Adapter> gpus)
    : renderer_(std::move(renderer)), gpus_(std::move(gpus)), model_(HardwareModel::identifier()) {}

void GPUPlacement::beginStreaming(bool builtInPanel) {
    streaming_ = true;
    moveToGPU(builtInPanel);
}

void GPUPlacement::rest(bool builtInPanel) {
    if (!streaming_) moveToGPU(builtInPanel);
}

void GPUPlacement::moveToGPU(bool builtInPanel) {
    const auto wanted = GPUChoice::device(gpus_, model_, builtInPanel, streaming_);
    const auto current = renderer_->gpu();
    if (!wanted || wanted->id == current.id) return;

    const std::string outcome = renderer_->use(*wanted) ? "Drawing on " + wanted->name
                                                        : "Still on " + current.name + ": " + wanted->name + " failed";
    const auto driving = GPUChoice::driving(gpus_, builtInPanel);
    receiverLog(outcome + "; screen on " + (driving ? driving->name : "no GPU"));
}

} // namespace lumivar::receiver
