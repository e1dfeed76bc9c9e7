/*
 * Shows pictures in a Wayland or X11 window through a Vulkan swapchain. The constructor makes the
 * surface and picks format and mode; the chain itself comes from `rebuild`, which `acquire` calls
 * when `outdated_` is set. A frame is `acquire`, drawing, then `present`: the first hands out an
 * image and notes its index in `current_`, the last submits the work and gives the image back to
 * the window. A new size or a failed presentation only sets `outdated_`, so the chain is replaced
 * in `acquire` and not in the middle of a frame.
 */
#include "Platform/gpu/Swapchain.h"

#include "Platform/gpu/Instance.h"

#include <xcb/xcb.h>

#include <vulkan/vulkan_wayland.h>
#include <vulkan/vulkan_xcb.h>

#include <algorithm>

namespace lumivar::platform::gpu {
namespace {

/// A display that is switched off may hand no image back at all.
constexpr std::chrono::nanoseconds acquireTimeout = 250ms;

/// The stream's pixels are already gamma-encoded, so the sRGB formats, which would encode them again, are of no use.
VkSurfaceFormatKHR bestFormat(const std::vector<VkSurfaceFormatKHR>& offered) {
    // The outer loop runs over the wanted formats, so their order decides and not the driver's: a
    // 10-bit format offered last still beats an 8-bit one offered first.
    for (const VkFormat wanted : {VK_FORMAT_A2R10G10B10_UNORM_PACK32, VK_FORMAT_A2B10G10R10_UNORM_PACK32,
                                  VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM})
        for (const VkSurfaceFormatKHR& each : offered)
            if (each.format == wanted && each.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR) return each;
    throw Error("the window has no pixel format to draw in");
}

VkCompositeAlphaFlagBitsKHR bestAlpha(VkCompositeAlphaFlagsKHR offered) {
    for (const auto wanted : {VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR, VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR})
        if (offered & wanted) return wanted;
    return VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
}

} // namespace

VkExtent2D Swapchain::imageExtent(const VkSurfaceCapabilitiesKHR& able, Size expected, bool sizedByImages) {
    // A surface that takes its size from the images says so with a width of all ones.
    constexpr std::uint32_t undefined = 0xFFFFFFFF;
    if (!sizedByImages && able.currentExtent.width != undefined) return able.currentExtent;
    // An empty size must not reach the clamping, which could raise it to the smallest extent
    // allowed. `rebuild` takes an empty extent to mean that no chain can be made now.
    if (expected.empty()) return {0, 0};
    // An expected 5000 x 3000 with a maximum of 4096 x 4096 becomes 4096 x 3000.
    return {
        std::clamp(static_cast<std::uint32_t>(expected.width), able.minImageExtent.width, able.maxImageExtent.width),
        std::clamp(static_cast<std::uint32_t>(expected.height), able.minImageExtent.height,
                   able.maxImageExtent.height)};
}

// A Wayland surface uses the connection that comes with the window, while for X11 one is opened
// here and kept in `connection_`, which must outlive the surface. The caller has to destroy the
// surface that it gets.
VkSurfaceKHR Swapchain::makeSurface(VkInstance instance, const NativeWindow& window) {
    VkSurfaceKHR surface{};
    if (const auto* wayland = std::get_if<NativeWindow::Wayland>(&window.handle)) {
        const auto create = reinterpret_cast<PFN_vkCreateWaylandSurfaceKHR>(
            vkGetInstanceProcAddr(instance, "vkCreateWaylandSurfaceKHR"));
        if (!create) throw Error("Vulkan cannot reach Wayland windows here");
        const VkWaylandSurfaceCreateInfoKHR info{.sType = VK_STRUCTURE_TYPE_WAYLAND_SURFACE_CREATE_INFO_KHR,
                                                 .display = wayland->display,
                                                 .surface = wayland->surface};
        check(create(instance, &info, nullptr, &surface), "reaching the window");
        sizedByImages_ = true;
        return surface;
    }
    connection_.reset(xcb_connect(nullptr, nullptr), xcb_disconnect);
    // `xcb_connect` does not answer null on failure; only this check shows it, and even a failed
    // connection has to be disconnected.
    if (xcb_connection_has_error(connection_.get())) throw Error("no connection to the X server");
    const auto create =
        reinterpret_cast<PFN_vkCreateXcbSurfaceKHR>(vkGetInstanceProcAddr(instance, "vkCreateXcbSurfaceKHR"));
    if (!create) throw Error("Vulkan cannot reach X windows here");
    const VkXcbSurfaceCreateInfoKHR info{.sType = VK_STRUCTURE_TYPE_XCB_SURFACE_CREATE_INFO_KHR,
                                         .connection = connection_.get(),
                                         .window = std::get<NativeWindow::X11>(window.handle).window};
    check(create(instance, &info, nullptr, &surface), "reaching the window");
    return surface;
}

Swapchain::Swapchain(DeviceRef device, const NativeWindow& window) : device_(std::move(device)) {
    if (!device_->presents()) throw Error(device_->adapter().name + " cannot draw into windows");
    const VkInstance instance = device_->adapter().instance->handle();
    const VkSurfaceKHR surface = makeSurface(instance, window);
    surface_.reset(surface, [instance](VkSurfaceKHR gone) { vkDestroySurfaceKHR(instance, gone, nullptr); });

    const VkPhysicalDevice physical = device_->physicalDevice();
    VkBool32 supported = VK_FALSE;
    vkGetPhysicalDeviceSurfaceSupportKHR(physical, device_->queueFamily(), surface, &supported);
    if (!supported) throw Error(device_->adapter().name + " cannot draw into this window");

    format_ = bestFormat(enumerate<VkSurfaceFormatKHR>(vkGetPhysicalDeviceSurfaceFormatsKHR, physical, surface));
    // Both modes wait for the display's refresh; in a mailbox a newer picture overtakes the one that is waiting.
    const auto modes = enumerate<VkPresentModeKHR>(vkGetPhysicalDeviceSurfacePresentModesKHR, physical, surface);
    if (std::ranges::count(modes, VK_PRESENT_MODE_MAILBOX_KHR)) mode_ = VK_PRESENT_MODE_MAILBOX_KHR;
    // Made unsignalled, as `vkAcquireNextImageKHR` demands of its fence; `acquire` resets it after
    // each wait to keep it so.
    acquired_ = {device_->handle(), vkCreateFence, VkFenceCreateInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO},
                 "making a fence"};
}

Swapchain::~Swapchain() {
    waitUntilIdle();
}

// Holds the queue's lock for the whole wait, so no other thread can submit through `withQueue`
// until the queue has run dry.
void Swapchain::waitUntilIdle() {
    device_->withQueue(vkQueueWaitIdle);
}

// Replaces the chain, or leaves none when the window has no area. `outdated_` then stays set, so
// `acquire` answers null and tries again at its next call.
void Swapchain::rebuild(Size expected) {
    waitUntilIdle();
    // The views go before the chain that owns their images, and the old chain before the new one,
    // since a surface can serve only one at a time.
    frames_.clear();
    swapchain_ = {};

    VkSurfaceCapabilitiesKHR able;
    check(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device_->physicalDevice(), surface_.get(), &able),
          "asking for the window's size");
    const VkExtent2D extent = imageExtent(able, expected, sizedByImages_);
    const Size size{static_cast<int>(extent.width), static_cast<int>(extent.height)};
    if (size.empty()) return;

    const VkSwapchainCreateInfoKHR info{.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR,
                                        .surface = surface_.get(),
                                        // Each further image is a further frame of delay.
                                        .minImageCount = std::max(able.minImageCount, 2u),
                                        .imageFormat = format_.format,
                                        .imageColorSpace = format_.colorSpace,
                                        .imageExtent = extent,
                                        .imageArrayLayers = 1,
                                        .imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
                                        .preTransform = able.currentTransform,
                                        .compositeAlpha = bestAlpha(able.supportedCompositeAlpha),
                                        .presentMode = mode_,
                                        .clipped = VK_TRUE};
    const VkDevice handle = device_->handle();
    swapchain_ = {handle, vkCreateSwapchainKHR, info, "making a swapchain"};
    for (const VkImage image : enumerate<VkImage>(vkGetSwapchainImagesKHR, handle, VkSwapchainKHR(swapchain_)))
        frames_.push_back({std::make_shared<Image>(device_, format_.format, size, image),
                           {handle, vkCreateSemaphore, VkSemaphoreCreateInfo{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO},
                            "making a semaphore"}});
    // Notes the size that was asked for, not the one that came out. The two differ where the
    // window decides or the clamp applies, and comparing with the latter would rebuild the chain
    // at every `acquire`.
    builtFor_ = expected;
    outdated_ = false;
}

// Answers null when there is no image for now: the window has no area, the wait timed out, or the
// chain was out of date twice running.
ImageRef Swapchain::acquire(CommandQueue& commands, Size expected) {
    // An image that was taken and never presented comes back only with a new chain.
    if (current_ || expected != builtFor_) outdated_ = true;
    current_.reset();

    const VkDevice handle = device_->handle();
    // The second turn is for a chain that proves out of date only when asked for an image: it is
    // rebuilt and asked once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (outdated_) {
            commands.finish();
            rebuild(expected);
            if (outdated_) return nullptr;
        }
        std::uint32_t index = 0;
        const VkResult result =
            vkAcquireNextImageKHR(handle, swapchain_, acquireTimeout.count(), {}, acquired_, &index);
        // A timeout says nothing against the chain, so it is kept and `outdated_` is not touched.
        if (result == VK_TIMEOUT || result == VK_NOT_READY) return nullptr;
        outdated_ = result != VK_SUCCESS;
        if (result == VK_ERROR_OUT_OF_DATE_KHR) continue;
        check(result, "taking the window's next image");

        // Noted before the wait, so that if the wait throws, the next call knows of an image that
        // was taken and never presented.
        current_ = index;
        check(vkWaitForFences(handle, 1, acquired_.address(), VK_TRUE, UINT64_MAX), "waiting for the window's image");
        check(vkResetFences(handle, 1, acquired_.address()), "resetting a fence");
        commands.adopt(frames_[index].image);
        return frames_[index].image;
    }
    return nullptr;
}

// Must follow an `acquire` that gave an image; otherwise `value` throws. The commit is given the
// `drawn` semaphore of this image, and the presentation waits for the same one, so the picture is
// not shown before it is finished.
void Swapchain::present(CommandQueue& commands) {
    const std::uint32_t index = current_.value();
    commands.surrender(frames_[index].image);
    commands.commit(frames_[index].drawn);
    current_.reset();

    const VkPresentInfoKHR info{.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR,
                                .waitSemaphoreCount = 1,
                                .pWaitSemaphores = frames_[index].drawn.address(),
                                .swapchainCount = 1,
                                .pSwapchains = swapchain_.address(),
                                .pImageIndices = &index};
    const VkResult result = device_->withQueue([&](VkQueue queue) { return vkQueuePresentKHR(queue, &info); });
    // An out-of-date chain is not an error here: the next `acquire` builds a new one.
    if (result != VK_SUCCESS) outdated_ = true;
    if (result != VK_ERROR_OUT_OF_DATE_KHR) check(result, "presenting");
}

} // namespace lumivar::platform::gpu
