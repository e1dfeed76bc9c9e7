/*
 * Starts Vulkan, with the validation layer if there is a validator, and describes the GPUs it
 * finds. The constructor runs `open` inside `DriverPages::track`, and `open` fills in the
 * instance, the messenger and `devices_`. `adapters` turns `devices_` into sorted descriptions and
 * adds what the kernel's files tell about the displays; each adapter's id is its index in
 * `devices_`, and its reference keeps the instance alive. `hardwarePresent` stands apart: it looks
 * only at device nodes and calls no Vulkan, so it can be asked before an instance exists.
 */
#include "Platform/gpu/Instance.h"

#include "Platform/gpu/DriverPages.h"
#include "Platform/posix/Files.h"

#include <fmt/core.h>

#include <algorithm>
#include <filesystem>

namespace lumivar::platform::gpu {
namespace {

/// Those of the display servers that we draw into; each is enabled where the loader offers it.
constexpr std::array windowExtensions{"VK_KHR_xcb_surface", "VK_KHR_wayland_surface"};
constexpr const char* validationLayer = "VK_LAYER_KHRONOS_validation";

bool contains(const std::vector<VkExtensionProperties>& extensions, std::string_view name) {
    return std::ranges::any_of(extensions, [&](const auto& extension) { return extension.extensionName == name; });
}

// `validator` is the address of `Instance::validator_`, which has to stay in place and alive for
// as long as the messenger exists.
VkBool32 relayComplaint(VkDebugUtilsMessageSeverityFlagBitsEXT, VkDebugUtilsMessageTypeFlagsEXT,
                        const VkDebugUtilsMessengerCallbackDataEXT* data, void* validator) {
    (*static_cast<Instance::Validator*>(validator))(data->pMessage);
    // False lets the Vulkan call that was complained about go on as usual.
    return VK_FALSE;
}

// Extension functions are fetched by name at run time, as the loader need not export them.
// `Function` must be the type that belongs to `name`, since the cast checks nothing.
template <class Function>
Function lookUp(VkInstance instance, const char* name) {
    return reinterpret_cast<Function>(vkGetInstanceProcAddr(instance, name));
}

Adapter::Kind kindOf(VkPhysicalDeviceType type) {
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return Adapter::Kind::discrete;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return Adapter::Kind::integrated;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return Adapter::Kind::cpu;
    default: return Adapter::Kind::other;
    }
}

// A missing folder gives an empty list, and an error on the way ends the list early: either makes
// the iterator equal to `end`.
std::vector<Path> entriesOf(const Path& folder) {
    std::vector<Path> entries;
    std::error_code failure;
    for (std::filesystem::directory_iterator entry(folder, failure), end; entry != end; entry.increment(failure))
        entries.push_back(entry->path());
    return entries;
}

/// Vulkan does not tell what is plugged into a GPU; the kernel does, under the GPU's bus address.
void addWiring(Adapter& adapter, VkPhysicalDevice device) {
    // Without a bus address the kernel cannot be asked, and the adapter keeps what `adapters` set.
    if (!hasExtension(device, VK_EXT_PCI_BUS_INFO_EXTENSION_NAME)) return;
    VkPhysicalDevicePCIBusInfoPropertiesEXT bus{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PCI_BUS_INFO_PROPERTIES_EXT};
    VkPhysicalDeviceProperties2 properties{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2, &bus};
    vkGetPhysicalDeviceProperties2(device, &properties);
    // Domain 0, bus 3, device 0 and function 0 give `0000:03:00.0`.
    const Path folder = fmt::format("/sys/bus/pci/devices/{:04x}:{:02x}:{:02x}.{:x}", bus.pciDomain, bus.pciBus,
                                    bus.pciDevice, bus.pciFunction);

    adapter.removable = readValue(folder / "removable") == "removable";
    // Counts as headless until a connector turns up, whether or not a display is in use on it.
    adapter.headless = true;
    for (const Path& card : entriesOf(folder / "drm")) {
        for (const Path& connector : entriesOf(card)) {
            const auto state = readValue(connector / "enabled");
            // An entry without this file is not taken for a connector.
            if (!state) continue;
            adapter.headless = false;
            if (state != "enabled") continue;
            const std::string name = connector.filename();
            // `card0-eDP-1` is a built-in panel, `card0-HDMI-A-1` an external display.
            const bool builtIn = std::ranges::any_of(std::array{"-eDP-", "-LVDS-", "-DSI-"},
                                                     [&](const char* kind) { return name.find(kind) != name.npos; });
            (builtIn ? adapter.drivesBuiltInPanel : adapter.drivesExternalDisplay) = true;
        }
    }
}

} // namespace

bool hasExtension(VkPhysicalDevice device, std::string_view name) {
    return contains(enumerate<VkExtensionProperties>(vkEnumerateDeviceExtensionProperties, device, nullptr), name);
}

bool hardwarePresent() {
    // Mesa's drivers open render nodes; NVIDIA's own driver opens its numbered nodes, and may have no render node.
    const auto holds = [](const char* folder, std::string_view prefix) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().filename().string().starts_with(prefix)) return true;
        return false;
    };
    return holds("/dev/dri", "renderD") || holds("/dev/dri", "card") || holds("/dev", "nvidia");
}

std::shared_ptr<Instance> Instance::make(Validator validator) {
    return std::make_shared<Instance>(std::move(validator));
}

Instance::Instance(Validator validator) : validator_(std::move(validator)) {
    // Listing the extensions already loads every driver.
    DriverPages::track([this] { open(); });
}

void Instance::open() {
    std::vector<const char*> extensions;
    const auto offered = enumerate<VkExtensionProperties>(vkEnumerateInstanceExtensionProperties, nullptr);
    for (const char* extension : windowExtensions)
        if (contains(offered, extension)) extensions.push_back(extension);
    // Has to be settled before the list grows further, since the validator's extensions would also
    // make it nonempty. The general surface extension is of use only beside one for a display
    // server.
    reachesWindows_ = !extensions.empty();
    if (reachesWindows_) extensions.push_back(VK_KHR_SURFACE_EXTENSION_NAME);
    if (validator_)
        extensions.insert(extensions.end(),
                          {VK_EXT_DEBUG_UTILS_EXTENSION_NAME, VK_EXT_VALIDATION_FEATURES_EXTENSION_NAME});

    const auto hazards = VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT;
    const VkValidationFeaturesEXT validation{.sType = VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT,
                                             .enabledValidationFeatureCount = 1,
                                             .pEnabledValidationFeatures = &hazards};
    // `adapters` leaves out devices below the version that is asked for here, so the two belong
    // together.
    const VkApplicationInfo application{.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO, .apiVersion = VK_API_VERSION_1_1};
    const VkInstanceCreateInfo info{.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO,
                                    .pNext = validator_ ? &validation : nullptr,
                                    .pApplicationInfo = &application,
                                    .enabledLayerCount = validator_ ? 1u : 0u,
                                    .ppEnabledLayerNames = &validationLayer,
                                    .enabledExtensionCount = static_cast<std::uint32_t>(extensions.size()),
                                    .ppEnabledExtensionNames = extensions.data()};
    check(vkCreateInstance(&info, nullptr, &instance_), "starting Vulkan");

    if (validator_) {
        const VkDebugUtilsMessengerCreateInfoEXT messenger{
            .sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT,
            .messageSeverity =
                VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT,
            .messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT,
            .pfnUserCallback = relayComplaint,
            .pUserData = &validator_};
        lookUp<PFN_vkCreateDebugUtilsMessengerEXT>(instance_, "vkCreateDebugUtilsMessengerEXT")(instance_, &messenger,
                                                                                                nullptr, &messenger_);
    }
    devices_ = enumerate<VkPhysicalDevice>(vkEnumeratePhysicalDevices, instance_);
}

// The messenger was made from the instance and has to go first; without a validator there is none.
// `validator_` still exists while this body runs, so a late complaint finds it.
Instance::~Instance() {
    if (messenger_)
        lookUp<PFN_vkDestroyDebugUtilsMessengerEXT>(instance_, "vkDestroyDebugUtilsMessengerEXT")(instance_, messenger_,
                                                                                                  nullptr);
    vkDestroyInstance(instance_, nullptr);
}

std::vector<Adapter> Instance::adapters() {
    std::vector<Adapter> adapters;
    for (std::uint32_t id = 0; id < devices_.size(); ++id) {
        VkPhysicalDeviceProperties properties;
        vkGetPhysicalDeviceProperties(devices_[id], &properties);
        // The id counts the devices skipped here too: if device 0 is too old, device 1 becomes an
        // adapter with id 1, and `physicalDevice` finds it again. `addWiring` relies on this
        // check, as the properties call that it makes is core only from 1.1.
        if (properties.apiVersion < VK_API_VERSION_1_1) continue;
        // `shared_from_this` works only while a `shared_ptr` owns the instance, as `make` sees to.
        Adapter adapter{.id = id,
                        .name = properties.deviceName,
                        .kind = kindOf(properties.deviceType),
                        .instance = shared_from_this()};
        adapter.headless = adapter.isCPU();
        addWiring(adapter, devices_[id]);
        adapters.push_back(std::move(adapter));
    }
    // Stable, so that adapters of one kind keep the order of `devices_`.
    std::ranges::stable_sort(adapters, {}, &Adapter::kind);
    return adapters;
}

} // namespace lumivar::platform::gpu
