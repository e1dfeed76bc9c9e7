#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace lumivar {

using ByteSpan = std::span<const std::uint8_t>;

/// Immutable bytes whose copies and slices share one storage, so that a frame travels from a pooled or GPU buffer to
/// the socket without being copied. The storage is released on the thread of whichever holder lets go last.
class Bytes {
public:
    using value_type = std::uint8_t;
    using const_iterator = const std::uint8_t*;

    Bytes() = default;
    Bytes(std::vector<std::uint8_t> bytes);
    Bytes(std::initializer_list<std::uint8_t> bytes) : Bytes(std::vector(bytes)) {}
    /// Shows `view` for as long as `owner`, which this keeps alive, does.
    Bytes(std::shared_ptr<const void> owner, ByteSpan view)
        : data_(std::move(owner), view.data()), size_(view.size()) {}

    static Bytes copy(ByteSpan bytes);
    static Bytes copy(std::string_view text);
    /// Shows someone else's memory, and calls `release` once nobody looks at it any more.
    static Bytes borrow(ByteSpan view, std::function<void()> release);

    const std::uint8_t* data() const { return data_.get(); }
    std::size_t size() const { return data_ ? size_ : 0; }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    std::uint8_t operator[](std::size_t index) const { return data()[index]; }

    ByteSpan span() const { return {data(), size()}; }
    std::string_view text() const { return {reinterpret_cast<const char*>(data()), size()}; }

    /// Throws `std::out_of_range` unless the whole range lies inside.
    Bytes slice(std::size_t offset, std::size_t length) const;
    Bytes slice(std::size_t offset) const { return slice(offset, size() - offset); }

    /// Compares contents, in time that depends on them: not for secrets.
    friend bool operator==(const Bytes& a, const Bytes& b) { return a.text() == b.text(); }

private:
    std::shared_ptr<const std::uint8_t> data_;
    std::size_t size_ = 0;
};

inline ByteSpan bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace lumivar
