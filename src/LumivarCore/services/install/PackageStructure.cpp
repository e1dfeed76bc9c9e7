/*
 * Judges a zip by its records alone, without unpacking anything. `checkPackage` finds the end
 * record, then walks two positions in step: `header` through the central directory, and `local`
 * through the entries at the front of the file. Each offset that the directory gives must equal
 * the running `local`, and the last entry must end where the directory starts. `Fields` reads the
 * numbers within bounds, while `isUTF8` and `isInside` judge the names. The sizes are only what
 * the entries claim, so the unpacked files still have to be measured against the answer.
 */
#include "LumivarCore/services/install/PackageStructure.h"

#include "LumivarCore/services/install/InstallRefusal.h"

#include <fmt/core.h>

#include <optional>
#include <string_view>
#include <vector>

namespace lumivar {
namespace {

constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t directorySignature = 0x02014b50;
constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::uint32_t descriptorSignature = 0x08074b50;
constexpr std::size_t endSize = 22;
constexpr std::size_t maxComment = 65'535;
constexpr std::size_t directoryHeaderSize = 46;
constexpr std::size_t localHeaderSize = 30;
constexpr std::uint32_t maxEntries = 4'096;
constexpr std::uint16_t encrypted = 1 << 0;
constexpr std::uint16_t hasDescriptor = 1 << 3;
constexpr std::uint8_t madeOnUnix = 3;

/// Little-endian fields at a position; nothing when they would not fit.
class Fields {
public:
    explicit Fields(ByteSpan bytes) : bytes_(bytes) {}

    std::optional<std::uint16_t> u16(std::uint64_t at) const { return read<std::uint16_t>(at); }
    std::optional<std::uint32_t> u32(std::uint64_t at) const { return read<std::uint32_t>(at); }
    // Subtracts instead of adding `at` and `size`, so that large values from the package cannot
    // wrap around and seem to fit.
    bool fits(std::uint64_t at, std::uint64_t size) const { return at <= bytes_.size() && size <= bytes_.size() - at; }
    // Checks no bounds itself, so call `fits` on the same range first, as `checkPackage` does for
    // both names.
    std::string_view text(std::uint64_t at, std::uint64_t size) const {
        return {reinterpret_cast<const char*>(bytes_.data() + at), size};
    }
    std::size_t size() const { return bytes_.size(); }

private:
    template <class Type>
    std::optional<Type> read(std::uint64_t at) const {
        // A field past the end reads as nothing, which equals no signature or length, so callers
        // can compare the result directly.
        if (!fits(at, sizeof(Type))) return std::nullopt;
        Type value = 0;
        for (std::size_t i = 0; i < sizeof(Type); ++i)
            value |= static_cast<Type>(bytes_[at + i]) << (8 * i);
        return value;
    }

    ByteSpan bytes_;
};

std::size_t findEnd(const Fields& zip) {
    if (zip.size() < endSize) refuse("the package is not a zip");
    // The end record may be followed by a comment whose length is a 16-bit field, so it starts at
    // most 22 + 65,535 bytes before the end. In a package of 100,000 bytes the search runs from
    // 99,978 down to 34,443.
    const std::size_t lowest = zip.size() > endSize + maxComment ? zip.size() - endSize - maxComment : 0;
    // Starts one too high because `at--` steps down before the body runs. This way `lowest` itself
    // is tried, even when it is 0, and the unsigned position does not wrap inside the loop.
    for (std::size_t at = zip.size() - endSize + 1; at-- > lowest;)
        if (zip.u32(at) == endSignature) return at;
    refuse("the package is not a zip");
}

bool isUTF8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The leading bits give the length of the sequence. A continuation byte in first place,
        // 0x80 to 0xBF, gets 0 and fails.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size()) return false;
        // The mask strips the length bits from the lead byte. For C3 A9 it is 0x7F >> 2 = 0x1F,
        // which leaves 3; the next byte adds 0x29, and the point is 0xE9.
        std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Indexed by length, the lowest point that needs that many bytes. C0 AF decodes to 0x2F,
        // below 0x80, and fails; otherwise it would be a second spelling of "/" that `isInside`
        // does not see.
        constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

/// Inside the expected folder: its name first, then no empty, "." or ".." part but an empty last one.
bool isInside(std::string_view name, const std::string& expected) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto slash = name.find('/', start);
        parts.push_back(name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (parts.front() != expected) return false;
    // The last part is left to the line after the loop, because a folder's name ends in a slash:
    // "A.app/Contents/" splits into "A.app", "Contents" and an empty part, and passes. "A.app//x"
    // and "A.app/../x" fail here.
    for (std::size_t i = 1; i + 1 < parts.size(); ++i)
        if (parts[i].empty() || parts[i] == "." || parts[i] == "..") return false;
    return parts.size() == 1 || (parts.back() != "." && parts.back() != "..");
}

} // namespace

std::uint64_t checkPackage(ByteSpan package, const std::string& expected) {
    const Fields zip(package);
    const std::size_t end = findEnd(zip);
    const auto entries = zip.u16(end + 10);
    const auto directorySize = zip.u32(end + 12);
    const auto directoryOffset = zip.u32(end + 16);
    if (!entries || !directorySize || !directoryOffset) refuse("the package is not a zip");
    // In a zip, a field with all bits set says that the real value is in a ZIP64 record, which is
    // not read here.
    if (*entries == 0xFFFF || *directorySize == 0xFFFFFFFF || *directoryOffset == 0xFFFFFFFF)
        refuse("the package is ZIP64");
    if (*entries < 1 || *entries > maxEntries) refuse(fmt::format("the package has {} entries", *entries));
    // Widened before adding, since two 32-bit values can add up to more than 32 bits hold.
    const std::uint64_t directoryEnd = std::uint64_t(*directoryOffset) + *directorySize;
    if (end < directoryEnd) refuse("the package is damaged");

    std::uint64_t header = *directoryOffset;
    // Starting at 0 means that the first entry must open the file, so nothing can stand in front
    // of it.
    std::uint64_t local = 0;
    std::uint64_t total = 0;
    for (unsigned entry = 0; entry < *entries; ++entry) {
        const auto signature = zip.u32(header);
        const auto versionMadeBy = zip.u16(header + 4);
        const auto flags = zip.u16(header + 8);
        const auto compressed = zip.u32(header + 20);
        const auto uncompressed = zip.u32(header + 24);
        const auto nameLength = zip.u16(header + 28);
        const auto extraLength = zip.u16(header + 30);
        const auto commentLength = zip.u16(header + 32);
        const auto attributes = zip.u32(header + 38);
        const auto localOffset = zip.u32(header + 42);
        if (signature != directorySignature || !versionMadeBy || !flags || !compressed || !uncompressed ||
            !nameLength || !extraLength || !commentLength || !attributes || !localOffset ||
            !zip.fits(header + directoryHeaderSize, *nameLength) ||
            header + directoryHeaderSize + *nameLength > directoryEnd)
            refuse("the package is damaged");
        if (*compressed == 0xFFFFFFFF || *uncompressed == 0xFFFFFFFF || *localOffset == 0xFFFFFFFF)
            refuse("the package is ZIP64");
        if (*flags & encrypted) refuse("the package has encrypted entries");

        const std::string_view name = zip.text(header + directoryHeaderSize, *nameLength);
        if (!isUTF8(name) || name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos)
            refuse("the package has an unreadable name");
        if (!isInside(name, expected)) refuse(fmt::format("the package has {} outside {}", name, expected));
        // The high byte names the system that made the entry. For Unix, the upper half of the
        // attributes is the file mode, whose top four bits are the type: 0x4000 a folder, 0x8000 a
        // plain file, 0 not given. A symbolic link's 0xA1FF leaves 0xA000 and is refused.
        if (*versionMadeBy >> 8 == madeOnUnix) {
            const std::uint32_t type = (*attributes >> 16) & 0xF000;
            if (type != 0 && type != 0x4000 && type != 0x8000)
                refuse(fmt::format("the package has a link or special file: {}", name));
        }

        const auto localNameLength = zip.u16(local + 26);
        // The local extra field may differ in length from the directory's, so its own length is
        // read for the step to the next entry.
        const auto localExtraLength = zip.u16(local + 28);
        if (*localOffset != local || zip.u32(local) != localSignature || localNameLength != *nameLength ||
            !localExtraLength || !zip.fits(local + localHeaderSize, *nameLength) ||
            zip.text(local + localHeaderSize, *nameLength) != name)
            refuse("the package's entries do not match its directory");

        // The compressed size comes from the directory, because a local header may leave it at
        // zero when a descriptor follows. With a name of 12 bytes, no extra field and 100 bytes of
        // data, the first entry's data ends at 30 + 12 + 100 = 142.
        local += localHeaderSize + *nameLength + *localExtraLength + *compressed;
        // A descriptor holds a checksum and two sizes, 12 bytes, and may have a signature of 4
        // more in front. In the example the next entry then starts at 158 or 154.
        if (*flags & hasDescriptor) local += zip.u32(local) == descriptorSignature ? 16 : 12;
        if (total + *uncompressed > maxUnpackedSize) refuse("the package unpacks to more than 256 MB");
        total += *uncompressed;
        header += directoryHeaderSize + *nameLength + *extraLength + *commentLength;
    }
    // Catches a gap between the last entry and the directory as well as an entry that runs into
    // it.
    if (local != *directoryOffset) refuse("the package has data outside its entries");
    return total;
}

} // namespace lumivar
