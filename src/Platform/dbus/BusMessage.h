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

/// The name of an object on a bus, which travels as a type of its own.
struct ObjectPath {
    std::string path;

    friend bool operator==(const ObjectPath&, const ObjectPath&) = default;
};

/// A call being written, or an answer or a signal read from front to back. Reading a value of another type throws
/// `BusError`. Containers are named by their D-Bus type letter and the signature of what they hold, as "a" "{sv}".
class BusMessage {
public:
    /// Takes over the caller's reference.
    explicit BusMessage(sd_bus_message* message) : message_(message) {}

    bool readBool();
    std::int32_t readInt();
    std::uint32_t readUnsigned();
    std::uint64_t readUnsigned64();
    double readDouble();
    std::string readString();
    ObjectPath readObjectPath();
    Descriptor readDescriptor();
    void enterVariant();
    void enterStruct();
    /// False, having entered nothing, at the end of the array or structure around it.
    bool enter(char type, const char* contents);
    void exit();
    /// The signature of the variant that comes next, without entering it.
    std::string variantType();
    void skip(const char* types);

    BusMessage& add(bool value);
    BusMessage& add(std::int32_t value);
    BusMessage& add(std::uint32_t value);
    BusMessage& add(double value);
    BusMessage& add(const std::string& value);
    BusMessage& add(const char* value) { return add(std::string(value)); }
    BusMessage& add(const ObjectPath& value);
    BusMessage& open(char type, const char* contents);
    BusMessage& close();
    /// One entry of an a{sv}.
    template <class Value>
    BusMessage& entry(const char* key, const char* type, const Value& value) {
        open('e', "sv").add(key).open('v', type).add(value).close();
        return close();
    }

    sd_bus_message* get() const { return message_.get(); }

private:
    struct Release {
        void operator()(sd_bus_message* message) const;
    };

    template <class Value>
    Value read(char type);
    template <class Value>
    BusMessage& write(char type, const Value& value);

    std::unique_ptr<sd_bus_message, Release> message_;
};

} // namespace lumivar::platform
