/*
 * Builds shared byte ranges by moving a vector into shared storage, copying into one, or tying a
 * release callback to foreign memory. Slices reuse the owner they came from.
 */
#include "Base/Bytes.h"

#include <stdexcept>

namespace lumivar {

Bytes::Bytes(std::vector<std::uint8_t> bytes) {
    if (bytes.empty()) return;
    const auto owner = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    *this = Bytes(owner, *owner);
}

Bytes Bytes::copy(ByteSpan bytes) {
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

Bytes Bytes::copy(std::string_view text) {
    return copy(bytesOf(text));
}

Bytes Bytes::borrow(ByteSpan view, std::function<void()> release) {
    // The callback is the deleter of the shared pointer, so it runs once, after the last copy or
    // slice.
    std::shared_ptr<const void> owner(view.data(), [release = std::move(release)](const void*) { release(); });
    return Bytes(std::move(owner), view);
}

Bytes Bytes::slice(std::size_t offset, std::size_t length) const {
    // Subtracting keeps the check right where offset + length would wrap around.
    if (offset > size() || length > size() - offset) throw std::out_of_range("slice outside the bytes");
    return Bytes(data_, span().subspan(offset, length));
}

} // namespace lumivar
