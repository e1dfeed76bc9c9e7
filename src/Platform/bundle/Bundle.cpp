/*
 * Finds the folder that the program runs from and answers from its property list, read once at
 * construction, and from the files on disk.
 */
#include "Platform/bundle/Bundle.h"

namespace lumivar::platform {
namespace {

Path enclosingBundle() {
    std::error_code ignored;
    const Path folder = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
    // /opt/Some.app/Contents/MacOS/tool gives /opt/Some.app, and /usr/bin/tool gives /usr/bin.
    const bool bundled = folder.filename() == "MacOS" && folder.parent_path().filename() == "Contents";
    return bundled ? folder.parent_path().parent_path() : folder;
}

} // namespace

Bundle::Bundle(Path path)
    : path_(std::move(path)),
      info_(PropertyList::parse(readFile(path_ / "Contents/Info.plist").value_or("")).value_or(PropertyList())) {}

const Bundle& Bundle::main() {
    static const Bundle bundle(enclosingBundle());
    return bundle;
}

std::optional<Path> Bundle::executable() const {
    const auto name = info_.text("CFBundleExecutable");
    // The name becomes part of a path, so one that is not a plain file name gives nothing.
    if (!name || !isPlainName(*name)) return std::nullopt;
    return path_ / "Contents/MacOS" / *name;
}

std::optional<Path> Bundle::resource(const Path& name) const {
    std::error_code ignored;
    if (!std::filesystem::exists(resources() / name, ignored)) return std::nullopt;
    return resources() / name;
}

} // namespace lumivar::platform
