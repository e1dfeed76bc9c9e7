#pragma once

#include "Platform/bundle/PropertyList.h"
#include "Platform/posix/Files.h"

namespace lumivar::platform {

/// A folder with `Contents/Info.plist`, as it was when it was read. Any thread.
class Bundle {
public:
    /// A missing or damaged property list reads as an empty one.
    explicit Bundle(Path path);

    /// The bundle that this process started from; for a program outside any bundle, the program's folder. It is read
    /// once, because after an update has swapped the folders the kernel's name for our executable is the old build's.
    static const Bundle& main();

    const Path& path() const { return path_; }
    const PropertyList& info() const { return info_; }

    std::optional<std::string> identifier() const { return info_.text("CFBundleIdentifier"); }
    /// Nothing unless the property list gives a plain file name.
    std::optional<Path> executable() const;
    Path frameworks() const { return path_ / "Contents/Frameworks"; }
    Path library() const { return path_ / "Contents/Library"; }
    Path resources() const { return path_ / "Contents/Resources"; }
    /// Nothing unless it exists.
    std::optional<Path> resource(const Path& name) const;

private:
    Path path_;
    PropertyList info_;
};

} // namespace lumivar::platform
