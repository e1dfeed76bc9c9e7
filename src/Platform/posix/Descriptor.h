#pragma once

#include <string>
#include <utility>

namespace lumivar::platform {

/// Owns a file descriptor.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int number) : number_(number) {}
    Descriptor(Descriptor&& other) noexcept : number_(other.release()) {}
    ~Descriptor() { reset(); }

    Descriptor& operator=(Descriptor other) noexcept {
        std::swap(number_, other.number_);
        return *this;
    }

    /// Takes the result of a call that opens something, and throws `std::system_error` if it failed.
    static Descriptor checked(int result, const std::string& operation);

    explicit operator bool() const { return number_ >= 0; }
    int get() const { return number_; }
    [[nodiscard]] int release() { return std::exchange(number_, -1); }
    /// Closes it and leaves `errno` as it was.
    void reset();

private:
    int number_ = -1;
};

/// Throws the current `errno` as a `std::system_error`.
[[noreturn]] void throwSystemError(const std::string& operation);

} // namespace lumivar::platform
