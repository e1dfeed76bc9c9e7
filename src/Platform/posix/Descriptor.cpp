/*
 * Closes descriptors exactly once and turns `errno` into exceptions.
 */
#include "Platform/posix/Descriptor.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace lumivar::platform {

Descriptor Descriptor::checked(int result, const std::string& operation) {
    if (result < 0) throwSystemError(operation);
    return Descriptor(result);
}

void Descriptor::reset() {
    // A destructor may run between a failed call and the reading of its `errno`, which `close`
    // could overwrite.
    const int error = errno;
    if (*this) ::close(release());
    errno = error;
}

void throwSystemError(const std::string& operation) {
    throw std::system_error(errno, std::generic_category(), operation);
}

} // namespace lumivar::platform
