/*
 * Reads and writes D-Bus messages through sd-bus, turning its negative results into `BusError`. A
 * message has one position that moves forward with each value, so values must be taken or added in
 * the order of the signature. Each container entered or opened must be left or closed before the
 * value after it. Strings and descriptors are copied out, so what a reader returns outlives the
 * message.
 */
#include "Platform/dbus/BusMessage.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <systemd/sd-bus.h>

#include <cerrno>
#include <system_error>

namespace lumivar::platform {

// sd-bus returns negated errno values: -2 becomes error 2, "No such file or directory", after the
// operation's name. Other results pass through, since some callers tell 0 from a positive one.
int BusError::check(int result, const char* operation) {
    if (result < 0) throw BusError(fmt::format("{}: {}", operation, std::generic_category().message(-result)));
    return result;
}

void BusMessage::Release::operator()(sd_bus_message* message) const {
    sd_bus_message_unref(message);
}

template <class Value>
Value BusMessage::read(char type) {
    // `Value` must be the C type that sd-bus stores for the letter, such as int for a boolean or
    // `const char*` for a string; a smaller one would be overrun.
    Value value{};
    // Zero is no error to sd-bus: it marks the end of the array or structure being read.
    if (BusError::check(sd_bus_message_read_basic(get(), type, &value), "reading a message") == 0)
        throw BusError("reading a message: it has no more values");
    return value;
}

template <class Value>
BusMessage& BusMessage::write(char type, const Value& value) {
    BusError::check(sd_bus_message_append_basic(get(), type, &value), "writing a message");
    return *this;
}

bool BusMessage::readBool() {
    return read<int>(SD_BUS_TYPE_BOOLEAN) != 0;
}

std::int32_t BusMessage::readInt() {
    return read<std::int32_t>(SD_BUS_TYPE_INT32);
}

std::uint32_t BusMessage::readUnsigned() {
    return read<std::uint32_t>(SD_BUS_TYPE_UINT32);
}

std::uint64_t BusMessage::readUnsigned64() {
    return read<std::uint64_t>(SD_BUS_TYPE_UINT64);
}

double BusMessage::readDouble() {
    return read<double>(SD_BUS_TYPE_DOUBLE);
}

std::string BusMessage::readString() {
    // The pointer leads into the message's memory; the conversion to `std::string` makes the copy.
    return read<const char*>(SD_BUS_TYPE_STRING);
}

ObjectPath BusMessage::readObjectPath() {
    return {read<const char*>(SD_BUS_TYPE_OBJECT_PATH)};
}

Descriptor BusMessage::readDescriptor() {
    // The message closes its own.
    const int copy = fcntl(read<int>(SD_BUS_TYPE_UNIX_FD), F_DUPFD_CLOEXEC, 0);
    // `fcntl` gives -1 and sets errno, so the error is first brought into the negative form that
    // `check` expects.
    return Descriptor(BusError::check(copy < 0 ? -errno : copy, "keeping a descriptor"));
}

void BusMessage::enterVariant() {
    BusError::check(sd_bus_message_enter_container(get(), SD_BUS_TYPE_VARIANT, nullptr), "reading a variant");
}

void BusMessage::enterStruct() {
    BusError::check(sd_bus_message_enter_container(get(), SD_BUS_TYPE_STRUCT, nullptr), "reading a structure");
}

bool BusMessage::enter(char type, const char* contents) {
    // The result serves as a loop condition: `while (message.enter('e', "sv"))` runs once per
    // dictionary entry, with an `exit()` at the end of each pass.
    return BusError::check(sd_bus_message_enter_container(get(), type, contents), "reading a container") > 0;
}

void BusMessage::exit() {
    // sd-bus refuses to leave a container with unread values in it, so `skip` what is not wanted
    // first.
    BusError::check(sd_bus_message_exit_container(get()), "reading a container");
}

std::string BusMessage::variantType() {
    const char* contents = nullptr;
    char type = 0;
    BusError::check(sd_bus_message_peek_type(get(), &type, &contents), "reading a variant");
    // For a variant, `contents` is the signature inside it, such as "u" for one that holds an
    // unsigned number.
    if (type != SD_BUS_TYPE_VARIANT || !contents) throw BusError("reading a variant: the next value is none");
    return contents;
}

void BusMessage::skip(const char* types) {
    BusError::check(sd_bus_message_skip(get(), types), "reading a message");
}

BusMessage& BusMessage::add(bool value) {
    // Widened to int because sd-bus reads four bytes through the pointer it is given.
    return write(SD_BUS_TYPE_BOOLEAN, int{value});
}

BusMessage& BusMessage::add(std::int32_t value) {
    return write(SD_BUS_TYPE_INT32, value);
}

BusMessage& BusMessage::add(std::uint32_t value) {
    return write(SD_BUS_TYPE_UINT32, value);
}

BusMessage& BusMessage::add(double value) {
    return write(SD_BUS_TYPE_DOUBLE, value);
}

BusMessage& BusMessage::add(const std::string& value) {
    // For strings and object paths sd-bus wants the character pointer itself, not a pointer to it,
    // so these two go around `write`.
    BusError::check(sd_bus_message_append_basic(get(), SD_BUS_TYPE_STRING, value.c_str()), "writing a message");
    return *this;
}

BusMessage& BusMessage::add(const ObjectPath& value) {
    BusError::check(sd_bus_message_append_basic(get(), SD_BUS_TYPE_OBJECT_PATH, value.path.c_str()),
                    "writing a message");
    return *this;
}

BusMessage& BusMessage::open(char type, const char* contents) {
    BusError::check(sd_bus_message_open_container(get(), type, contents), "writing a message");
    return *this;
}

BusMessage& BusMessage::close() {
    BusError::check(sd_bus_message_close_container(get()), "writing a message");
    return *this;
}

} // namespace lumivar::platform
