/*
 * Builds a zip in a string by letting libarchive write through a callback that appends to it. The
 * folder is walked and sorted first; then the top-level item and everything below it are added one
 * by one, each file read whole into memory. Any failure gives up the whole archive, so a caller
 * gets a complete zip or nothing.
 */
#include "Platform/archive/Zip.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace lumivar::platform::Zip {
namespace {

namespace fs = std::filesystem;

// libarchive takes the returned count as the number of bytes consumed, so it has to be the full
// size.
ssize_t written(archive*, void* out, const void* bytes, std::size_t size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
    return static_cast<ssize_t>(size);
}

// Null `contents` makes the entry a folder; an empty text makes it an empty file. From `status`
// only the owner's executable bit is used: a file of mode 0700 is stored as 0755, one of 0640 as
// 0644.
bool add(archive* writer, const std::string& name, const fs::file_status& status, const std::string* contents) {
    using Entry = std::unique_ptr<archive_entry, void (*)(archive_entry*)>;
    const Entry entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), name.c_str());
    const bool runs = (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
    archive_entry_set_filetype(entry.get(), contents ? AE_IFREG : AE_IFDIR);
    archive_entry_set_perm(entry.get(), !contents || runs ? 0755 : 0644);
    archive_entry_set_size(entry.get(), contents ? static_cast<la_int64_t>(contents->size()) : 0);
    if (archive_write_header(writer, entry.get()) != ARCHIVE_OK) return false;
    return !contents ||
           archive_write_data(writer, contents->data(), contents->size()) == static_cast<la_ssize_t>(contents->size());
}

} // namespace

std::optional<std::string> pack(const Path& folder, const std::string& name) {
    std::vector<Path> items;
    std::error_code error;
    // An error while opening or advancing ends the loop and is told apart from a normal end just
    // below.
    for (fs::recursive_directory_iterator walk(folder, error), end; !error && walk != end; walk.increment(error))
        items.push_back(walk->path());
    if (error) return std::nullopt;
    // The same folder always gives the same bytes.
    std::sort(items.begin(), items.end());

    // Declared before the writer, and so destroyed after it: the writer holds this string's
    // address and may still write to it while being freed.
    std::string zip;
    using Writer = std::unique_ptr<archive, int (*)(archive*)>;
    const Writer writer(archive_write_new(), archive_write_free);
    // A last block of 1 byte means no padding after the end of the zip.
    if (!writer || archive_write_set_format_zip(writer.get()) != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(writer.get(), 1) != ARCHIVE_OK ||
        archive_write_open2(writer.get(), &zip, nullptr, written, nullptr, nullptr) != ARCHIVE_OK)
        return std::nullopt;
    if (!add(writer.get(), name + "/", fs::status(folder), nullptr)) return std::nullopt;
    for (const Path& item : items) {
        // Looks at the item itself rather than at a link's target, so a symbolic link reaches the
        // last branch and fails the pack.
        const fs::file_status status = fs::symlink_status(item, error);
        // With the name `Kit` and the folder `/tmp/x`, the item `/tmp/x/bin/run` becomes
        // `Kit/bin/run`.
        const std::string entry = name + "/" + item.lexically_relative(folder).string();
        if (error) return std::nullopt;
        if (fs::is_directory(status)) {
            if (!add(writer.get(), entry + "/", status, nullptr)) return std::nullopt;
        } else if (fs::is_regular_file(status)) {
            const auto contents = readFile(item);
            if (!contents || !add(writer.get(), entry, status, &*contents)) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // The zip's central directory is written only here; before this the string is no usable
    // archive.
    if (archive_write_close(writer.get()) != ARCHIVE_OK) return std::nullopt;
    return zip;
}

} // namespace lumivar::platform::Zip
