#include "Platform/dbus/BusMessage.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <systemd/sd-bus.h>

#include <cerrno>
#include <system_error>

namespace lumivar::platform {

int BusError::check(int result, const char* operation) {
    if (result < 0) throw BusError(fmt::format("{}: {}", operation, std::generic_category().message(-result)));
    return result;
}

void BusMessage::Release::operator()(sd_bus_message* message) const {
    sd_bus_message_unref(message);
}

template <class Value>
Value BusMessage::read(char type) {
    Value value{};
    if (BusError::check(sd_bus_message_read_basic(get(), type, &value), "reading a message") == 0)
        throw BusError("reading a message: it has no more values");
    return value;
}

bool BusMessage::readBool() {
    return read<int>(SD_BUS_TYPE_BOOLEAN) != 0;
}

std::uint32_t BusMessage::readUnsigned() {
    return read<std::uint32_t>(SD_BUS_TYPE_UINT32);
}

std::string BusMessage::readString() {
    return read<const char*>(SD_BUS_TYPE_STRING);
}

Descriptor BusMessage::readDescriptor() {
    // The message closes its own.
    const int copy = fcntl(read<int>(SD_BUS_TYPE_UNIX_FD), F_DUPFD_CLOEXEC, 0);
    return Descriptor(BusError::check(copy < 0 ? -errno : copy, "keeping a descriptor"));
}

void BusMessage::enterVariant() {
    BusError::check(sd_bus_message_enter_container(get(), SD_BUS_TYPE_VARIANT, nullptr), "reading a variant");
}

void BusMessage::enterStruct() {
    BusError::check(sd_bus_message_enter_container(get(), SD_BUS_TYPE_STRUCT, nullptr), "reading a structure");
}

} // namespace lumivar::platform
