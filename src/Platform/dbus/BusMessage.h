#pragma once

#include "Platform/posix/Descriptor.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

struct sd_bus_message;

namespace lumivar::platform {

struct BusError : std::runtime_error {
    using std::runtime_error::runtime_error;

    /// Passes on the result of an sd-bus function, or throws if it is an error number.
    static int check(int result, const char* operation);
};

/// An answer or a signal, read from front to back. Reading a value of another type throws `BusError`.
class BusMessage {
public:
    /// Takes over the caller's reference.
    explicit BusMessage(sd_bus_message* message) : message_(message) {}

    bool readBool();
    std::uint32_t readUnsigned();
    std::string readString();
    Descriptor readDescriptor();
    void enterVariant();
    void enterStruct();

    sd_bus_message* get() const { return message_.get(); }

private:
    struct Release {
        void operator()(sd_bus_message* message) const;
    };

    template <class Value>
    Value read(char type);

    std::unique_ptr<sd_bus_message, Release> message_;
};

} // namespace lumivar::platform
