#pragma once

#include "Base/Bytes.h"
#include "Base/Clock.h"
#include "Platform/gpu/Buffer.h"
#include "Platform/gpu/Image.h"
#include "Platform/gpu/Pipeline.h"

#include <functional>
#include <optional>
#include <type_traits>
#include <variant>

namespace lumivar::platform::gpu {

class Batch;

/// The bytes of a pipeline's push constants.
class Constants {
public:
    Constants() = default;
    template <class Value>
    requires std::is_trivially_copyable_v<Value> &&(sizeof(Value) <= Pipeline::maxPushConstantBytes)
        Constants(const Value& value)
        : bytes_(reinterpret_cast<const std::uint8_t*>(&value), reinterpret_cast<const std::uint8_t*>(&value + 1)) {}

    ByteSpan bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

/// A pipeline with what it works on.
struct Call {
    PipelineRef pipeline;
    /// One for each of the pipeline's bindings.
    std::vector<std::variant<Slice, ImageRef>> resources;
    Constants constants;
};

struct Draw {
    Call call;
    RectF viewport;
};

/// Where a rectangle of an image lies in a buffer.
struct Region {
    Rect area;
    /// From the start of the slice.
    std::size_t offset = 0;
    /// From one row to the next; 0 when they lie back to back.
    int rowPixels = 0;
};

/// Gathers GPU work into batches. Each command sees the results of those before it, and keeps what it uses alive until
/// it has run. At most two batches are on the GPU: beginning a third waits for the first.
///
/// One thread at a time; every thread may have a queue of its own on the same device.
class CommandQueue {
public:
    /// `onBusy` hears how long each batch kept the GPU busy, from within a later call on this queue.
    explicit CommandQueue(DeviceRef device, std::function<void(Duration)> onBusy = {});
    ~CommandQueue();

    const DeviceRef& device() const { return device_; }

    /// Memory for the CPU to fill and for commands of the current batch to read.
    Slice stage(std::size_t size);
    Slice stage(ByteSpan contents);
    template <class Value>
    Slice stage(std::span<const Value> values) {
        return stage(ByteSpan(reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()));
    }

    /// The image starts out as zeros: transparent black.
    ImageRef makeImage(VkFormat format, Size size, VkImageUsageFlags usage);
    /// Takes an image whose contents are undefined into the general layout.
    void adopt(const ImageRef& image);
    /// Leaves a swapchain's image as it has to be for presenting.
    void surrender(const ImageRef& image);

    void fill(const Slice& target, std::uint32_t word);
    void copy(const Slice& source, const Slice& target);
    void copy(const Slice& source, const ImageRef& target, std::span<const Region> regions);
    void copy(const ImageRef& source, const Slice& target, std::span<const Region> regions);
    void dispatch(const Call& call, std::uint32_t groupsX, std::uint32_t groupsY = 1, std::uint32_t groupsZ = 1);
    /// Fills the areas of the target with black of the given alpha and draws over that; the rest stays as it is.
    void render(const ImageRef& target, std::span<const Rect> areas, float clearAlpha, std::span<const Draw> draws);

    /// Sends the current batch, if there is one, to the GPU, which signals `done` after it.
    void commit(VkSemaphore done = {});
    /// Commits and waits for everything. Answers the GPU time of the batches that it waited for.
    Duration finish();
    /// Finishes and gives back the staging memory.
    void trim();

private:
    Batch& batch();
    Duration retire(Batch& batch);
    VkDescriptorSet describe(const Call& call);
    void bind(const Call& call, VkDescriptorSet set, VkPipelineBindPoint point);
    void changeLayout(const ImageRef& image, VkImageLayout from, VkImageLayout to);
    void barrier();

    DeviceRef device_;
    std::function<void(Duration)> onBusy_;
    /// The one used longest ago comes first.
    std::vector<std::unique_ptr<Batch>> batches_;
    bool recording_ = false;
};

} // namespace lumivar::platform::gpu
