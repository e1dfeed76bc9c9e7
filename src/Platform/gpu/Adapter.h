#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace lumivar::platform::gpu {

class Instance;

/// A GPU that the system offers, or a software stand-in for one.
struct Adapter {
    /// From the most wanted to the least.
    enum class Kind { discrete, integrated, other, cpu };

    /// Tells the adapters of one instance apart.
    std::uint32_t id = 0;
    std::string name;
    Kind kind = Kind::other;
    /// It has no connector for a display.
    bool headless = false;
    /// It sits behind an external port.
    bool removable = false;
    bool drivesBuiltInPanel = false;
    bool drivesExternalDisplay = false;
    std::shared_ptr<Instance> instance;

    bool isCPU() const { return kind == Kind::cpu; }
};

} // namespace lumivar::platform::gpu
