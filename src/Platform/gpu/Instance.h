#pragma once

#include "Platform/gpu/Adapter.h"
#include "Platform/gpu/Vulkan.h"

#include <functional>
#include <memory>
#include <vector>

namespace lumivar::platform::gpu {

/// The way into Vulkan. Any thread.
class Instance : public std::enable_shared_from_this<Instance> {
public:
    /// Hears, on any thread, what the validation layer objects to.
    using Validator = std::function<void(std::string_view complaint)>;

    /// The validation layer is loaded only for a validator. Throws `Error`.
    static std::shared_ptr<Instance> make(Validator validator = {});
    explicit Instance(Validator validator);
    ~Instance();

    /// Those that speak Vulkan 1.1, by kind and then in the system's order; the first is the default.
    std::vector<Adapter> adapters();

    VkInstance handle() const { return instance_; }
    VkPhysicalDevice physicalDevice(const Adapter& adapter) const { return devices_.at(adapter.id); }
    bool reachesWindows() const { return reachesWindows_; }

private:
    void open();

    Validator validator_;
    VkInstance instance_{};
    VkDebugUtilsMessengerEXT messenger_{};
    bool reachesWindows_ = false;
    std::vector<VkPhysicalDevice> devices_;
};

bool hasExtension(VkPhysicalDevice device, std::string_view name);

/// Whether the system has a device node through which a GPU's own driver could reach one. Without any, every adapter
/// would be a software one, and asking Vulkan to list them would load that driver and its shader compiler, which
/// cannot be unloaded and stay resident for the rest of the process. Any thread.
bool hardwarePresent();

} // namespace lumivar::platform::gpu
