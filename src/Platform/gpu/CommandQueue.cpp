/*
 * Records copies, fills, compute dispatches and drawing into a current batch, and hands that batch
 * to the GPU on `commit`. Commands reach it through `batch()`, which begins one when none is being
 * recorded, so the first command after a commit opens the next batch by itself. A command retains
 * the resources it uses in the batch, records itself and ends with a full barrier, which is what
 * lets the next one rely on its results. Batches are recycled: `retire` collects a finished one
 * and reports its GPU time before it is begun again.
 */
#include "Platform/gpu/CommandQueue.h"

#include "Platform/gpu/Batch.h"

#include <algorithm>

namespace lumivar::platform::gpu {
namespace {

constexpr std::size_t maxBatches = 2;
constexpr VkAccessFlags anyAccess = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;

VkRect2D rectOf(Rect area) {
    return {{area.x, area.y}, {static_cast<std::uint32_t>(area.width), static_cast<std::uint32_t>(area.height)}};
}

// Region offsets count from the slice, Vulkan's from the buffer: a region at 64 in a slice at 256
// is copied at 320. The row length is in pixels, not bytes, and 0 means tightly packed rows to
// Vulkan too.
std::vector<VkBufferImageCopy> copiesOf(std::span<const Region> regions, const Slice& slice) {
    std::vector<VkBufferImageCopy> copies;
    copies.reserve(regions.size());
    for (const Region& region : regions) {
        const auto [offset, extent] = rectOf(region.area);
        copies.push_back({.bufferOffset = slice.offset + region.offset,
                          .bufferRowLength = static_cast<std::uint32_t>(region.rowPixels),
                          .imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1},
                          .imageOffset = {offset.x, offset.y, 0},
                          .imageExtent = {extent.width, extent.height, 1}});
    }
    return copies;
}

} // namespace

CommandQueue::CommandQueue(DeviceRef device, std::function<void(Duration)> onBusy)
    : device_(std::move(device)), onBusy_(std::move(onBusy)) {}

// Defined here because the header only declares `Batch`, and destroying the `unique_ptr`s needs
// the whole type.
CommandQueue::~CommandQueue() = default;

// While recording, the current batch is the last in `batches_`. Otherwise this picks one to record
// into, which may block until the GPU is through with the oldest.
Batch& CommandQueue::batch() {
    if (recording_) return *batches_.back();

    // Retiring every finished batch now, not just the one about to be reused, releases its
    // resources and reports its time early.
    for (const auto& each : batches_)
        if (!each->isRunning()) retire(*each);
    const bool oldestIsFree = !batches_.empty() && !batches_.front()->isRunning();
    // A new batch is made only while the oldest is still running and there is room. With A and B
    // both running, `retire` waits for A and the rotation turns A, B into B, A, so that A is
    // recorded next and B is now the oldest.
    if (oldestIsFree || batches_.size() == maxBatches) {
        retire(*batches_.front());
        std::rotate(batches_.begin(), batches_.begin() + 1, batches_.end());
    } else {
        batches_.push_back(std::make_unique<Batch>(device_));
    }
    // `recording_` is set only after `begin` has returned, so if that throws, the next call starts
    // over instead of recording into a batch that was never begun.
    batches_.back()->begin();
    recording_ = true;
    return *batches_.back();
}

// A batch that was already retired answers zero and is not reported a second time. `onBusy_` can
// run in the middle of a walk over `batches_`, so it must not call back into this queue.
Duration CommandQueue::retire(Batch& batch) {
    const Duration taken = batch.retire();
    if (onBusy_ && taken > Duration::zero()) onBusy_(taken);
    return taken;
}

void CommandQueue::commit(VkSemaphore done) {
    // With nothing recorded nothing is submitted, and `done` is then not signalled. Whoever waits
    // on it must have recorded something since the last commit.
    if (std::exchange(recording_, false)) batches_.back()->submit(done);
}

Duration CommandQueue::finish() {
    commit();
    Duration taken{};
    // Batches that `batch()` retired earlier add zero here, so their time is not counted again.
    for (const auto& each : batches_)
        taken += retire(*each);
    return taken;
}

void CommandQueue::trim() {
    // Must come before the clearing: the GPU may still be using the batches, and `finish` also
    // leaves `recording_` false, without which `batch()` would look for the last element of an
    // empty vector.
    finish();
    batches_.clear();
}

/// A frame is a handful of passes that each need the one before, so finer barriers would let nothing overlap.
void CommandQueue::barrier() {
    // The host stage among the destinations makes the results visible to the CPU as well, once the
    // batch has finished.
    const VkMemoryBarrier everything{VK_STRUCTURE_TYPE_MEMORY_BARRIER, nullptr, anyAccess, anyAccess};
    vkCmdPipelineBarrier(batch().commands(), VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                         VK_PIPELINE_STAGE_ALL_COMMANDS_BIT | VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &everything, 0, nullptr,
                         0, nullptr);
}

Slice CommandQueue::stage(std::size_t size) {
    return batch().stage(size);
}

// Sizes are rounded up to a multiple of 4 and to at least 4: 5 bytes get 8, and none get 4. Only
// the contents are written, so the padding holds whatever was there.
Slice CommandQueue::stage(ByteSpan contents) {
    // Shaders read whole words.
    const Slice slice = stage(std::max<std::size_t>((contents.size() + 3) / 4 * 4, 4));
    std::copy_n(contents.data(), contents.size(), slice.data());
    return slice;
}

// The image barrier waits for all earlier commands and holds back all later ones, so no
// `barrier()` has to follow. `from` must be the image's actual layout, or undefined, which gives
// up its contents.
void CommandQueue::changeLayout(const ImageRef& image, VkImageLayout from, VkImageLayout to) {
    const VkImageMemoryBarrier change{.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER,
                                      .srcAccessMask = anyAccess,
                                      .dstAccessMask = anyAccess,
                                      .oldLayout = from,
                                      .newLayout = to,
                                      .srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
                                      .dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
                                      .image = image->handle(),
                                      .subresourceRange = Image::whole};
    batch().retain(image);
    vkCmdPipelineBarrier(batch().commands(), VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0,
                         0, nullptr, 0, nullptr, 1, &change);
}

void CommandQueue::adopt(const ImageRef& image) {
    changeLayout(image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_GENERAL);
}

void CommandQueue::surrender(const ImageRef& image) {
    changeLayout(image, VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
}

ImageRef CommandQueue::makeImage(VkFormat format, Size size, VkImageUsageFlags usage) {
    const auto image = std::make_shared<Image>(device_, format, size, usage);
    adopt(image);
    // Adopting leaves the contents undefined, so both ways below have to write the whole image.
    if (format != VK_FORMAT_BC7_UNORM_BLOCK) {
        const VkClearColorValue zero{};
        vkCmdClearColorImage(batch().commands(), image->handle(), VK_IMAGE_LAYOUT_GENERAL, &zero, 1, &Image::whole);
        barrier();
        return image;
    }

    // A compressed image cannot be cleared, only copied to. One row of blocks serves for all.
    constexpr int blockEdge = 4, blockBytes = 16;
    // Blocks cover 4 by 4 pixels in 16 bytes, and a partial block counts as a whole one: a width
    // of 10 takes 3 blocks, or 48 bytes.
    const Slice zeros = stage((size.width + blockEdge - 1) / blockEdge * blockBytes);
    std::fill_n(zeros.data(), zeros.size, 0);
    std::vector<Region> rows;
    // Each region keeps offset 0 and so reads the same zeros. The last may be lower than a block:
    // a height of 6 gives rows of 4 and 2 pixels.
    for (int y = 0; y < size.height; y += blockEdge)
        rows.push_back({{0, y, size.width, std::min(blockEdge, size.height - y)}});
    copy(zeros, image, rows);
    return image;
}

// Vulkan wants the offset and the size of a fill to be multiples of 4.
void CommandQueue::fill(const Slice& target, std::uint32_t word) {
    batch().retain(target.buffer);
    vkCmdFillBuffer(batch().commands(), target.buffer->handle(), target.offset, target.size, word);
    barrier();
}

void CommandQueue::copy(const Slice& source, const Slice& target) {
    batch().retain(source.buffer);
    batch().retain(target.buffer);
    // The shorter slice decides: 100 bytes into a slice of 64 copy 64.
    const VkBufferCopy bytes{source.offset, target.offset, std::min(source.size, target.size)};
    vkCmdCopyBuffer(batch().commands(), source.buffer->handle(), target.buffer->handle(), 1, &bytes);
    barrier();
}

void CommandQueue::copy(const Slice& source, const ImageRef& target, std::span<const Region> regions) {
    // Vulkan does not accept a copy without regions; leaving here also avoids beginning a batch
    // for nothing.
    if (regions.empty()) return;
    batch().retain(source.buffer);
    batch().retain(target);
    const auto copies = copiesOf(regions, source);
    vkCmdCopyBufferToImage(batch().commands(), source.buffer->handle(), target->handle(), VK_IMAGE_LAYOUT_GENERAL,
                           static_cast<std::uint32_t>(copies.size()), copies.data());
    barrier();
}

void CommandQueue::copy(const ImageRef& source, const Slice& target, std::span<const Region> regions) {
    if (regions.empty()) return;
    batch().retain(source);
    batch().retain(target.buffer);
    const auto copies = copiesOf(regions, target);
    vkCmdCopyImageToBuffer(batch().commands(), source->handle(), VK_IMAGE_LAYOUT_GENERAL, target.buffer->handle(),
                           static_cast<std::uint32_t>(copies.size()), copies.data());
    barrier();
}

// Makes a fresh descriptor set for each call, because a set that recorded commands refer to must
// not be rewritten. Resources are matched to bindings by position: the first goes to binding 0.
// One resource too many makes `at` throw.
VkDescriptorSet CommandQueue::describe(const Call& call) {
    batch().retain(call.pipeline);
    const VkDescriptorSet set = batch().makeDescriptorSet(call.pipeline->setLayout());
    std::uint32_t binding = 0;
    for (const auto& resource : call.resources) {
        VkDescriptorBufferInfo buffer{};
        VkDescriptorImageInfo image{};
        if (const auto* slice = std::get_if<Slice>(&resource)) {
            batch().retain(slice->buffer);
            buffer = {slice->buffer->handle(), slice->offset, slice->size};
        } else {
            batch().retain(std::get<ImageRef>(resource));
            image = {device_->sampler(), std::get<ImageRef>(resource)->view(), VK_IMAGE_LAYOUT_GENERAL};
        }
        // Both pointers can be given, as Vulkan reads only the one that the descriptor type calls
        // for. The update copies what it needs, so the locals may go out of scope.
        const VkWriteDescriptorSet write{.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET,
                                         .dstSet = set,
                                         .dstBinding = binding,
                                         .descriptorCount = 1,
                                         .descriptorType =
                                             static_cast<VkDescriptorType>(call.pipeline->bindings().at(binding)),
                                         .pImageInfo = &image,
                                         .pBufferInfo = &buffer};
        vkUpdateDescriptorSets(device_->handle(), 1, &write, 0, nullptr);
        ++binding;
    }
    return set;
}

void CommandQueue::bind(const Call& call, VkDescriptorSet set, VkPipelineBindPoint point) {
    const VkCommandBuffer commands = batch().commands();
    const Pipeline& pipeline = *call.pipeline;
    vkCmdBindPipeline(commands, point, pipeline.handle());
    vkCmdBindDescriptorSets(commands, point, pipeline.layout(), 0, 1, &set, 0, nullptr);
    if (const ByteSpan bytes = call.constants.bytes(); !bytes.empty())
        vkCmdPushConstants(commands, pipeline.layout(), pipeline.stages(), 0, static_cast<std::uint32_t>(bytes.size()),
                           bytes.data());
}

void CommandQueue::dispatch(const Call& call, std::uint32_t groupsX, std::uint32_t groupsY, std::uint32_t groupsZ) {
    const auto& most = device_->limits().maxComputeWorkGroupCount;
    // Checked before anything is recorded, so a refused call leaves no trace in the batch.
    if (groupsX > most[0] || groupsY > most[1] || groupsZ > most[2]) throw Error("too many work groups for this GPU");
    bind(call, describe(call), VK_PIPELINE_BIND_POINT_COMPUTE);
    vkCmdDispatch(batch().commands(), groupsX, groupsY, groupsZ);
    barrier();
}

void CommandQueue::render(const ImageRef& target, std::span<const Rect> areas, float clearAlpha,
                          std::span<const Draw> draws) {
    Rect bounds;
    std::vector<VkClearRect> clips;
    for (const Rect& area : areas) {
        // Clipping to the target matters because Vulkan allows neither a render area nor clear
        // rectangles outside the framebuffer. An area from x = -10 with a width of 30 keeps the 20
        // pixels from 0 on.
        const Rect inside = area.intersected(Rect::of(target->size()));
        if (inside.empty()) continue;
        bounds = bounds.united(inside);
        clips.push_back({rectOf(inside), 0, 1});
    }
    if (clips.empty()) return;

    // Whatever can fail comes first, so that a pass is never left open.
    std::vector<VkDescriptorSet> sets;
    for (const Draw& draw : draws)
        sets.push_back(describe(draw.call));
    const VkRenderPass pass = device_->renderPass(target->format());
    const VkImageView view = target->view();
    const VkExtent2D extent = rectOf(Rect::of(target->size())).extent;
    // The framebuffer serves this one pass, but the GPU uses it later, so the batch shares its
    // ownership.
    const auto framebuffer = std::make_shared<Handle<VkFramebuffer, vkDestroyFramebuffer>>(
        device_->handle(), vkCreateFramebuffer,
        VkFramebufferCreateInfo{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO, nullptr, 0, pass, 1, &view, extent.width,
                                extent.height, 1},
        "making a framebuffer");
    batch().retain(framebuffer);
    batch().retain(target);

    const VkCommandBuffer commands = batch().commands();
    const VkRenderPassBeginInfo begin{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO, nullptr, pass, *framebuffer,
                                      rectOf(bounds)};
    vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
    const VkClearAttachment black{VK_IMAGE_ASPECT_COLOR_BIT, 0, {.color = {.float32 = {0, 0, 0, clearAlpha}}}};
    // The pass loads the old contents, and this clears only the clips. `bounds` may also span gaps
    // between them, which have to stay untouched.
    vkCmdClearAttachments(commands, 1, &black, static_cast<std::uint32_t>(clips.size()), clips.data());
    for (std::size_t index = 0; index < draws.size(); ++index) {
        const auto& [call, frame] = draws[index];
        bind(call, sets[index], VK_PIPELINE_BIND_POINT_GRAPHICS);
        const VkViewport viewport{static_cast<float>(frame.x),
                                  static_cast<float>(frame.y),
                                  static_cast<float>(frame.width),
                                  static_cast<float>(frame.height),
                                  0,
                                  1};
        vkCmdSetViewport(commands, 0, 1, &viewport);
        // The viewport places the whole draw, while the scissor lets through one area at a time.
        // Each round draws the same four vertices, so pixels in two overlapping areas are drawn
        // twice.
        for (const VkClearRect& clip : clips) {
            vkCmdSetScissor(commands, 0, 1, &clip.rect);
            vkCmdDraw(commands, 4, 1, 0, 0);
        }
    }
    vkCmdEndRenderPass(commands);
    barrier();
}

} // namespace lumivar::platform::gpu
