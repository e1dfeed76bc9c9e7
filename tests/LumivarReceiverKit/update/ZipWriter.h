#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::test {

/// Writes a zip of stored entries byte by byte, so that a test can make one that no archiver would.
struct ZipEntry {
    std::string name;
    std::string data;
    /// The upper half of the external attributes, for an entry made on Unix: type and permissions.
    std::uint16_t mode = 0100644;
    std::string extra;
    std::uint16_t flags = 0;
};

class ZipWriter {
public:
    std::vector<ZipEntry> entries;
    /// Bytes before the first entry, which the offsets count, as in a self-extracting archive.
    std::string stub;
    std::string gap;
    std::string comment;
    /// Replaces the entry count of the end record, when set.
    std::optional<std::uint16_t> statedEntries;

    std::string bytes() const {
        std::string out = stub;
        std::string directory;
        for (const ZipEntry& entry : entries) {
            const auto crc = static_cast<std::uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
            const auto offset = static_cast<std::uint32_t>(out.size());
            const auto size = static_cast<std::uint32_t>(entry.data.size());
            put32(out, 0x04034b50), put16(out, 20), put16(out, entry.flags), put16(out, 0), put32(out, 0);
            put32(out, crc), put32(out, size), put32(out, size);
            put16(out, entry.name.size()), put16(out, entry.extra.size());
            out += entry.name + entry.extra + entry.data;

            put32(directory, 0x02014b50), put16(directory, 0x0300 | 20), put16(directory, 20);
            put16(directory, entry.flags), put16(directory, 0), put32(directory, 0);
            put32(directory, crc), put32(directory, size), put32(directory, size);
            put16(directory, entry.name.size()), put16(directory, entry.extra.size()), put16(directory, 0);
            put16(directory, 0), put16(directory, 0), put32(directory, std::uint32_t(entry.mode) << 16);
            put32(directory, offset);
            directory += entry.name + entry.extra;
        }
        out += gap;
        const auto directoryOffset = static_cast<std::uint32_t>(out.size());
        out += directory;
        put32(out, 0x06054b50), put16(out, 0), put16(out, 0);
        put16(out, statedEntries.value_or(entries.size())), put16(out, statedEntries.value_or(entries.size()));
        put32(out, directory.size()), put32(out, directoryOffset), put16(out, comment.size());
        return out + comment;
    }

    /// An Info-ZIP Unicode path field: the name that an unpacker takes in place of the one in the headers.
    static std::string unicodePath(const std::string& headerName, const std::string& name) {
        std::string field;
        put16(field, 0x7075), put16(field, 5 + name.size());
        field += '\1';
        put32(field, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(headerName.data()),
                                                      static_cast<uInt>(headerName.size()))));
        return field + name;
    }

private:
    static void put16(std::string& out, std::size_t value) {
        out += char(value & 0xFF), out += char((value >> 8) & 0xFF);
    }
    static void put32(std::string& out, std::uint32_t value) { put16(out, value & 0xFFFF), put16(out, value >> 16); }
};

} // namespace lumivar::test
