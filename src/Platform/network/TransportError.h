#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace lumivar::platform {

/// Why connecting or listening failed; `what()` is the description.
class TransportError : public std::runtime_error {
public:
    enum class Kind { system, resolve, timeout };

    static TransportError system(std::string_view operation, int errorNumber);
    static TransportError resolve(std::string_view host);
    static TransportError timeout();

    Kind kind() const { return kind_; }
    /// The `errno` of a failed system call, else 0.
    int errorNumber() const { return errorNumber_; }

private:
    TransportError(Kind kind, const std::string& description, int errorNumber = 0);

    Kind kind_;
    int errorNumber_;
};

} // namespace lumivar::platform
