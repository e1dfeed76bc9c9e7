#pragma once

#include "Platform/gpu/CommandQueue.h"
#include "Platform/window/NativeWindow.h"

struct xcb_connection_t;

namespace lumivar::platform::gpu {

/// The images through which a device draws into a window, which must outlive it. It talks to an X server over a
/// connection of its own, and to a Wayland compositor over the toolkit's. One thread at a time.
class Swapchain {
public:
    /// Throws `Error` when the device cannot draw into that window.
    Swapchain(DeviceRef device, const NativeWindow& window);
    ~Swapchain();

    /// Ten bits a channel where the window has them, else eight.
    VkFormat format() const { return format_.format; }
    bool isTenBit() const { return format() != VK_FORMAT_B8G8R8A8_UNORM && format() != VK_FORMAT_R8G8B8A8_UNORM; }
    /// Whether every presented image takes up a refresh of the display, rather than replacing one that still waits.
    bool queuesFrames() const { return mode_ == VK_PRESENT_MODE_FIFO_KHR; }

    /// The next image to draw, which has the window's size, whatever `expected` says. Null when none came in time.
    ImageRef acquire(CommandQueue& commands, Size expected);
    /// Commits the commands and shows the acquired image after them.
    void present(CommandQueue& commands);

    /// The size of the images: the window's where it has one, else the one that the caller expects, within the
    /// surface's limits.
    static VkExtent2D imageExtent(const VkSurfaceCapabilitiesKHR& able, Size expected, bool sizedByImages);

private:
    struct Frame {
        ImageRef image;
        Handle<VkSemaphore, vkDestroySemaphore> drawn;
    };

    VkSurfaceKHR makeSurface(VkInstance instance, const NativeWindow& window);
    void rebuild(Size expected);
    void waitUntilIdle();

    DeviceRef device_;
    std::shared_ptr<xcb_connection_t> connection_;
    std::shared_ptr<VkSurfaceKHR_T> surface_;
    /// A Wayland surface takes the size of the images it is given, and X windows have theirs.
    bool sizedByImages_ = false;
    VkSurfaceFormatKHR format_{};
    VkPresentModeKHR mode_ = VK_PRESENT_MODE_FIFO_KHR;
    Fence acquired_;
    Handle<VkSwapchainKHR, vkDestroySwapchainKHR> swapchain_;
    std::vector<Frame> frames_;
    Size builtFor_;
    bool outdated_ = true;
    std::optional<std::uint32_t> current_;
};

} // namespace lumivar::platform::gpu
