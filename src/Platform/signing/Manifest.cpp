/*
 * Reduces a bundle to one text that depends only on its identifier and on the listed files' paths,
 * contents and owner's executable bits. The files are first gathered in a map, because a directory
 * walk comes in no fixed order and the text has to be sorted by path. A single file that cannot be
 * listed or read gives nothing at all, never a shorter text.
 */
#include "Platform/signing/Manifest.h"

#include "Platform/crypto/Crypto.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace lumivar::platform::Manifest {
namespace {

namespace fs = std::filesystem;

/// Whether each file is executable, by its path in the bundle.
std::optional<std::map<std::string, bool>> listFiles(const Path& root) try {
    std::map<std::string, bool> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root);
        // Looks at the link itself and not at its target, so a link counts as neither folder nor
        // regular file and refuses the bundle.
        const fs::file_status status = entry.symlink_status();
        if (fs::is_directory(status)) continue;
        if (!fs::is_regular_file(status) || std::ranges::any_of(name, [](unsigned char byte) { return byte < ' '; }))
            return std::nullopt;
        if (name != file && name != signature && name != certificates)
            files[name] = (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
    }
    return files;
} catch (const fs::filesystem_error&) {
    return std::nullopt;
}

} // namespace

std::optional<std::string> describe(const Bundle& bundle) {
    const auto files = listFiles(bundle.path());
    const auto identifier = bundle.identifier();
    if (!files || !identifier || identifier->find('\n') != std::string::npos) return std::nullopt;

    std::string text = fmt::format("identifier {}\n", *identifier);
    for (const auto& [name, executable] : *files) {
        const auto contents = readFile(bundle.path() / name);
        if (!contents) return std::nullopt;
        const Bytes digest = Crypto::sha256({bytesOf(*contents)});
        text += fmt::format("{:02x} {} {}\n", fmt::join(digest, ""), executable ? 'x' : '-', name);
    }
    return text;
}

} // namespace lumivar::platform::Manifest
