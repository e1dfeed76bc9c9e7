/*
 * Finds out which shared objects a piece of loading brings into the process, and later drops their
 * resident, unwritten pages. `track` compares the loaded objects before and after the load and
 * adds the newcomers to one guarded set for the whole process; `release` matches the paths of the
 * memory map against that set. Objects that were not tracked are left alone, so the load has to go
 * through `track` first.
 */
#include "Platform/gpu/DriverPages.h"

#include "Base/Guarded.h"
#include "Platform/posix/Files.h"

#include <link.h>
#include <sys/mman.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace lumivar::platform::gpu::DriverPages {
namespace {

Guarded<std::set<std::string>> driverObjects;

/// By the names that the memory map gives them: with every link resolved.
std::set<std::string> loadedObjects() {
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* object, std::size_t, void* found) {
            std::error_code error;
            // An empty name, as the main program has, and one that does not resolve to a file are
            // left out.
            if (object->dlpi_name && *object->dlpi_name)
                if (auto path = std::filesystem::canonical(object->dlpi_name, error); !error)
                    static_cast<std::set<std::string>*>(found)->insert(path.string());
            return 0;
        },
        &names);
    return names;
}

/// One mapping of `/proc/self/smaps`.
struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool writable = false;
    std::string path;
    std::size_t residentKiB = 0;
    // Also nonzero where pages were written before the mapping was made read-only, such as
    // relocated data; `writable` alone would miss those.
    std::size_t anonymousKiB = 0;
};

std::vector<Mapping> mappings() {
    std::vector<Mapping> found;
    std::istringstream lines(readFile("/proc/self/smaps").value_or(""));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        // A header starts with an address range, and the figures after it belong to it until the
        // next header. From `1000-3000 r-xp` come start 0x1000, end 0x3000 and, since the second
        // letter is `-`, not writable.
        if (const auto dash = first.find('-'); dash != first.npos && first.back() != ':') {
            Mapping& mapping = found.emplace_back();
            mapping.start = std::stoull(first.substr(0, dash), nullptr, 16);
            mapping.end = std::stoull(first.substr(dash + 1), nullptr, 16);
            std::string permissions, offset, device, inode;
            fields >> permissions >> offset >> device >> inode >> std::ws;
            mapping.writable = permissions.size() > 1 && permissions[1] == 'w';
            // A mapping without a file leaves `path` empty, which matches no tracked object.
            std::getline(fields, mapping.path);
        } else if (!found.empty() && (first == "Rss:" || first == "Anonymous:")) {
            fields >> (first == "Rss:" ? found.back().residentKiB : found.back().anonymousKiB);
        }
    }
    return found;
}

} // namespace

void track(const std::function<void()>& load) {
    const std::set<std::string> before = loadedObjects();
    load();
    std::set<std::string> brought = loadedObjects();
    std::erase_if(brought, [&](const std::string& name) { return before.contains(name); });
    driverObjects.with([&](std::set<std::string>& known) { known.merge(brought); });
}

std::size_t release() {
    const std::set<std::string> objects = driverObjects.get();
    std::size_t released = 0;
    for (const Mapping& mapping : mappings()) {
        // A page of a private mapping that was written is the only copy of what it holds; one that was not is the
        // file's, and is read again when it is next touched.
        if (mapping.writable || mapping.anonymousKiB != 0 || mapping.residentKiB == 0 ||
            !objects.contains(mapping.path))
            continue;
        if (madvise(reinterpret_cast<void*>(mapping.start), mapping.end - mapping.start, MADV_DONTNEED) == 0)
            released += mapping.residentKiB * 1024;
    }
    return released;
}

} // namespace lumivar::platform::gpu::DriverPages
