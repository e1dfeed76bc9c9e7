#pragma once

#include "Base/Queue.h"
#include "Platform/backlight/Backlight.h"
#include "Platform/posix/Files.h"

#include <cstdint>
#include <memory>

namespace lumivar::platform {

class Bus;

/// The kernel's backlight class. Its files are usually root's, so a level that cannot be written goes through logind,
/// which does it for the session at the seat.
class SysfsBacklight final : public Backlight {
public:
    explicit SysfsBacklight(QueueRef main, Path folder = "/sys/class/backlight");
    ~SysfsBacklight() override;

    std::optional<double> level() const override;
    void setLevel(double level) override;

private:
    void setThroughLogind(const Path& device, std::uint32_t steps);

    QueueRef main_;
    const Path folder_;
    std::unique_ptr<Bus> bus_;
    bool toldRefusal_ = false;
};

} // namespace lumivar::platform
