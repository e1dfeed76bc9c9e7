/*
 * Records GPU commands, submits them once and gathers the result, then starts over with the same
 * Vulkan objects. The order is begin, then staging, descriptor sets and recording, then submit,
 * then retire before the next begin, since begin resets pools that the GPU may still be reading
 * until the fence is signalled. A single flag, set by submit and cleared by retire, tells whether
 * there is a fence worth waiting for. Staged data and descriptor sets last for one round only.
 */
#include "Platform/gpu/Batch.h"

#include <array>

namespace lumivar::platform::gpu {
namespace {

/// Dispatches and draws in one batch, and resources of each kind in one of them.
constexpr std::uint32_t maxSets = 64;
// 512 descriptors of each type, shared by the whole pool: eight per set is an average, so one set
// may take more if others take less.
constexpr std::uint32_t maxDescriptors = 8 * maxSets;

/// The strictest that a device may ask of a buffer's offset.
constexpr std::size_t stagingAlignment = 256;
/// Room for the small tables that follow a frame's pixels.
constexpr std::size_t stagingHeadroom = 256 << 10;

} // namespace

Batch::Batch(DeviceRef device) : device_(std::move(device)) {
    const VkDevice handle = device_->handle();
    const VkCommandPoolCreateInfo pool{.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO,
                                       .flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT,
                                       .queueFamilyIndex = device_->queueFamily()};
    pool_ = {handle, vkCreateCommandPool, pool, "making a command pool"};
    const VkCommandBufferAllocateInfo commands{
        .sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO, .commandPool = pool_, .commandBufferCount = 1};
    check(vkAllocateCommandBuffers(handle, &commands, &commands_), "making a command buffer");

    constexpr std::array<VkDescriptorPoolSize, 3> sizes{{{VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, maxDescriptors},
                                                         {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, maxDescriptors},
                                                         {VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, maxDescriptors}}};
    const VkDescriptorPoolCreateInfo descriptors{.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO,
                                                 .maxSets = maxSets,
                                                 .poolSizeCount = sizes.size(),
                                                 .pPoolSizes = sizes.data()};
    descriptors_ = {handle, vkCreateDescriptorPool, descriptors, "making a descriptor pool"};

    const VkQueryPoolCreateInfo timestamps{
        .sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO, .queryType = VK_QUERY_TYPE_TIMESTAMP, .queryCount = 2};
    // Without timestamp bits the queue can't write timestamps, so the pool stays empty; begin,
    // submit and measuredTime test for that, and retire then returns zero.
    if (device_->timestampBits() > 0) timestamps_ = {handle, vkCreateQueryPool, timestamps, "making a GPU clock"};
    fence_ = {handle, vkCreateFence, VkFenceCreateInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO}, "making a fence"};
}

// Vulkan forbids destroying pools, buffers or a fence that submitted work still uses, so this
// blocks until the GPU is done.
Batch::~Batch() {
    if (pending_) vkWaitForFences(device_->handle(), 1, fence_.address(), VK_TRUE, UINT64_MAX);
}

void Batch::begin() {
    check(vkResetCommandPool(device_->handle(), pool_, 0), "resetting a command pool");
    // Frees every set of the previous round at once; handles from makeDescriptorSet must not be
    // used past this point.
    vkResetDescriptorPool(device_->handle(), descriptors_, 0);
    staged_ = 0;
    const VkCommandBufferBeginInfo info{.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO,
                                        .flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT};
    check(vkBeginCommandBuffer(commands_, &info), "beginning commands");
    if (!timestamps_) return;
    // A query must be reset before it is written again, and outside a render pass, hence at the
    // very start.
    vkCmdResetQueryPool(commands_, timestamps_, 0, 2);
    vkCmdWriteTimestamp(commands_, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, timestamps_, 0);
}

void Batch::submit(VkSemaphore done) {
    if (timestamps_) vkCmdWriteTimestamp(commands_, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, timestamps_, 1);
    check(vkEndCommandBuffer(commands_), "ending commands");
    check(vkResetFences(device_->handle(), 1, fence_.address()), "resetting a fence");
    const VkSubmitInfo info{.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO,
                            .commandBufferCount = 1,
                            .pCommandBuffers = &commands_,
                            .signalSemaphoreCount = done ? 1u : 0u,
                            .pSignalSemaphores = &done};
    check(device_->withQueue([&](VkQueue queue) { return vkQueueSubmit(queue, 1, &info, fence_); }), "submitting");
    // Set last: were it set before a submission that failed, a later wait would be for a fence
    // that nothing signals.
    pending_ = true;
}

// False also covers a batch never submitted and a fence query that fails, so it doesn't prove
// success; retire checks the result of its wait.
bool Batch::isRunning() const {
    return pending_ && vkGetFenceStatus(device_->handle(), fence_) == VK_NOT_READY;
}

Duration Batch::retire() {
    Duration taken{};
    if (std::exchange(pending_, false)) {
        check(vkWaitForFences(device_->handle(), 1, fence_.address(), VK_TRUE, UINT64_MAX), "waiting for the GPU");
        taken = measuredTime();
    }
    // Only after the wait, as the GPU may use what is held here until then.
    retained_.clear();
    return taken;
}

Duration Batch::measuredTime() const {
    std::array<std::uint64_t, 2> ticks{};
    if (!timestamps_ || vkGetQueryPoolResults(device_->handle(), timestamps_, 0, 2, sizeof ticks, ticks.data(),
                                              sizeof ticks[0], VK_QUERY_RESULT_64_BIT) != VK_SUCCESS)
        return {};
    // The mask keeps the difference right when the counter wraps. With 36 valid bits, a start of
    // 2^36 - 10 and an end of 5 give 15 ticks. Zero bits would make the shift 64, which is
    // undefined, but then there is no query pool and we have returned above.
    const std::uint64_t elapsed = (ticks[1] - ticks[0]) & (UINT64_MAX >> (64 - device_->timestampBits()));
    return fromSeconds(static_cast<double>(elapsed) * device_->limits().timestampPeriod * 1e-9);
}

// Offsets are multiples of 256 while the slice keeps the size asked for: 1000 bytes take 1024, so
// the next slice starts at 1024. A new buffer doesn't restart the offsets; the count goes on until
// begin.
Slice Batch::stage(std::size_t size) {
    const std::size_t room = (size + stagingAlignment - 1) / stagingAlignment * stagingAlignment;
    // An outgrown buffer lives on in the slices of it. Its successor has room for all that this batch has asked for, so
    // the same work allocates nothing the next time.
    if (!staging_ || staged_ + room > staging_->size())
        staging_ = Buffer::make(device_, staged_ + room + stagingHeadroom, Buffer::Access::shared);
    return {staging_, std::exchange(staged_, staged_ + room), size};
}

VkDescriptorSet Batch::makeDescriptorSet(VkDescriptorSetLayout layout) {
    const VkDescriptorSetAllocateInfo info{.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO,
                                           .descriptorPool = descriptors_,
                                           .descriptorSetCount = 1,
                                           .pSetLayouts = &layout};
    VkDescriptorSet set{};
    check(vkAllocateDescriptorSets(device_->handle(), &info, &set), "binding resources");
    return set;
}

} // namespace lumivar::platform::gpu
