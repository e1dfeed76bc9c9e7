#pragma once

#include "Base/Queue.h"
#include "Platform/bundle/PropertyList.h"
#include "Platform/posix/Files.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

class QNetworkAccessManager;

namespace lumivar::sender {

using platform::Path;

/// Where the outside loopback driver's installer comes from and what it must be. No Linux package of it exists, so a
/// build that offers it names all four in its information property list; a build that does not offers no download.
struct LoopbackDriverSource {
    std::string address;
    /// The maker's page of the driver, where the user can install it by hand.
    std::string page;
    std::uint64_t size = 0;
    /// SHA-256, as 64 lowercase hexadecimal digits.
    std::string digest;

    /// Nothing unless all four are there, the address is HTTP or HTTPS, the size is a number and the digest a digest.
    static std::optional<LoopbackDriverSource> configured(const platform::PropertyList& info);
    bool operator==(const LoopbackDriverSource&) const = default;
};

/// Fetches the installer into the download folder and checks it before anyone installs it: a package that fails a
/// check stays where it is, for whoever wants to look. Main thread, which Qt's network replies arrive on; the check of
/// the finished file runs on the worker.
class LoopbackDriverDownload {
public:
    /// The package that passed the checks, or why there is none, as the user reads it.
    using Result = std::variant<Path, std::string>;

    /// The package's name, which its maker gives it.
    static constexpr const char* packageName = "BlackHole2ch-0.6.1.pkg";

    LoopbackDriverDownload(Path folder, QueueRef main, QueueRef worker);
    ~LoopbackDriverDownload();

    /// `done` runs on the main queue, once. A download that is under way is left to finish, and this one refused.
    void fetch(const std::optional<LoopbackDriverSource>& source, std::function<void(Result)> done);

    /// What is wrong with the file, or none. Any thread; reads the whole file.
    static std::optional<std::string> check(const Path& package, const LoopbackDriverSource& source);

    Path package() const { return folder_ / packageName; }

private:
    void finished(std::optional<std::string> problem);

    const Path folder_;
    const QueueRef main_;
    const QueueRef worker_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::function<void(Result)> done_;
};

} // namespace lumivar::sender
