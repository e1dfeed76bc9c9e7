/*
 * Opens a logical device on an adapter and provides what the other GPU classes share: one queue, a
 * sampler, render passes and memory. The constructor first reads what the hardware offers, then
 * enables only those features and extensions that are present, and remembers the outcome for later
 * questions. Render passes are made on demand and kept by format under a mutex, since queues on
 * several threads may ask for them. `allocate` picks a memory type by what a buffer or image
 * requires and what its user prefers.
 */
#include "Platform/gpu/Device.h"

#include "Platform/gpu/Instance.h"

#include <algorithm>

namespace lumivar::platform::gpu {

Device::Device(Adapter adapter) : adapter_(std::move(adapter)), physical_(adapter_.instance->physicalDevice(adapter_)) {
    VkPhysicalDeviceProperties properties;
    vkGetPhysicalDeviceProperties(physical_, &properties);
    limits_ = properties.limits;
    vkGetPhysicalDeviceMemoryProperties(physical_, &memory_);

    constexpr VkQueueFlags work = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
    const auto families = enumerate<VkQueueFamilyProperties>(vkGetPhysicalDeviceQueueFamilyProperties, physical_);
    // Both flags must be in the same family, because a single queue takes the drawing and the
    // compute work alike.
    const auto family =
        std::ranges::find_if(families, [](const auto& each) { return (each.queueFlags & work) == work; });
    if (family == families.end()) throw Error(adapter_.name + " cannot both draw and compute");
    family_ = static_cast<std::uint32_t>(family - families.begin());
    timestampBits_ = family->timestampValidBits;

    VkPhysicalDeviceFeatures offered;
    vkGetPhysicalDeviceFeatures(physical_, &offered);
    // Asking for a feature that the device does not offer would make `vkCreateDevice` fail, so the
    // two are passed on just as they were offered.
    const VkPhysicalDeviceFeatures features{.textureCompressionBC = offered.textureCompressionBC,
                                            .shaderStorageImageExtendedFormats =
                                                offered.shaderStorageImageExtendedFormats};
    std::vector<const char*> extensions;
    // Answers whether the extension is there, and adds it to the list if so; the pointer that
    // `emplace_back` yields is never null and counts as true.
    const auto enable = [&](const char* name) {
        return hasExtension(physical_, name) && extensions.emplace_back(name);
    };
    // Without windows to reach, the swapchain extension is not even looked up.
    presents_ = adapter_.instance->reachesWindows() && enable(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    if (enable(VK_EXT_EXTERNAL_MEMORY_HOST_EXTENSION_NAME)) {
        VkPhysicalDeviceExternalMemoryHostPropertiesEXT imports{
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTERNAL_MEMORY_HOST_PROPERTIES_EXT};
        // The import limits are chained behind the general properties, and the driver fills in
        // both. `Buffer::over` needs the alignment to decide whether memory can be imported at
        // all.
        VkPhysicalDeviceProperties2 extended{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2, &imports};
        vkGetPhysicalDeviceProperties2(physical_, &extended);
        importAlignment_ = imports.minImportedHostPointerAlignment;
    }

    const float priority = 1;
    const VkDeviceQueueCreateInfo queue{.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO,
                                        .queueFamilyIndex = family_,
                                        .queueCount = 1,
                                        .pQueuePriorities = &priority};
    const VkDeviceCreateInfo info{.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO,
                                  .queueCreateInfoCount = 1,
                                  .pQueueCreateInfos = &queue,
                                  .enabledExtensionCount = static_cast<std::uint32_t>(extensions.size()),
                                  .ppEnabledExtensionNames = extensions.data(),
                                  .pEnabledFeatures = &features};
    VkDevice device{};
    check(vkCreateDevice(physical_, &info, nullptr, &device), "opening " + adapter_.name);
    // Handed to its owner at once, so that the device is released if making the sampler throws.
    device_.reset(device);
    vkGetDeviceQueue(device, family_, 0, &queue_);

    const VkSamplerCreateInfo sampler{.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO,
                                      .magFilter = VK_FILTER_LINEAR,
                                      .minFilter = VK_FILTER_LINEAR,
                                      .addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE,
                                      .addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE,
                                      .addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE};
    sampler_ = {device, vkCreateSampler, sampler, "making a sampler"};
}

// All of the uses have to be supported, and with optimal tiling: asking for sampling and storage
// where only sampling is offered answers false.
bool Device::supports(VkFormat format, VkFormatFeatureFlags uses) const {
    VkFormatProperties properties;
    vkGetPhysicalDeviceFormatProperties(physical_, format, &properties);
    return (properties.optimalTilingFeatures & uses) == uses;
}

VkRenderPass Device::renderPass(VkFormat format) {
    const std::lock_guard lock(passMutex_);
    // The lookup adds an empty entry for a new format. If making the pass then throws, the entry
    // stays empty and the next call tries again.
    auto& pass = passes_[format];
    if (pass) return pass;

    // Loading and storing keep the pixels that a pass does not touch. Images stay in the general
    // layout before, during and after, so a pass changes no layouts and `CommandQueue::render`
    // must be given an image that is already in it.
    const VkAttachmentDescription attachment{.format = format,
                                             .samples = VK_SAMPLE_COUNT_1_BIT,
                                             .loadOp = VK_ATTACHMENT_LOAD_OP_LOAD,
                                             .storeOp = VK_ATTACHMENT_STORE_OP_STORE,
                                             .initialLayout = VK_IMAGE_LAYOUT_GENERAL,
                                             .finalLayout = VK_IMAGE_LAYOUT_GENERAL};
    const VkAttachmentReference colour{0, VK_IMAGE_LAYOUT_GENERAL};
    const VkSubpassDescription subpass{.colorAttachmentCount = 1, .pColorAttachments = &colour};
    const VkRenderPassCreateInfo info{.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO,
                                      .attachmentCount = 1,
                                      .pAttachments = &attachment,
                                      .subpassCount = 1,
                                      .pSubpasses = &subpass};
    return pass = {handle(), vkCreateRenderPass, info, "making a render pass"};
}

// Goes through the memory types twice, first for those with the needed and the preferred flags,
// then for those with just the needed ones. For `Access::shared` that means cached mapped memory
// first, then any mapped memory. A type whose allocation fails is passed over for the next one
// that fits.
Memory Device::allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags needed,
                        VkMemoryPropertyFlags preferred, const void* extension) const {
    // This is the result that gets reported if no type fits and nothing is even tried.
    VkResult result = VK_ERROR_OUT_OF_DEVICE_MEMORY;
    for (const VkMemoryPropertyFlags wanted : {needed | preferred, needed}) {
        for (std::uint32_t type = 0; type < memory_.memoryTypeCount; ++type) {
            // Bit n stands for type n: 0b0110 allows types 1 and 2.
            if (!(requirements.memoryTypeBits >> type & 1)) continue;
            if ((memory_.memoryTypes[type].propertyFlags & wanted) != wanted) continue;
            // `extension` becomes the `pNext` chain, which is how an importing buffer passes in
            // its host pointer.
            const VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO, extension, requirements.size, type};
            VkDeviceMemory memory{};
            result = vkAllocateMemory(handle(), &info, nullptr, &memory);
            if (result == VK_SUCCESS) return {handle(), memory};
        }
    }
    check(result, "allocating");
    return {};
}

} // namespace lumivar::platform::gpu
