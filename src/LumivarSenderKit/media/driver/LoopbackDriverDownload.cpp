/*
 * Reads from the property list where the installer lies, downloads it to a `.part` file, renames
 * that to the package's name and has the worker compare size and SHA-256 before the caller gets
 * the path. Control starts in fetch, passes through the reply's signals to check on the worker,
 * and returns by the main queue to finished. The stored callback doubles as the sign that a
 * download is under way, so each exit after it is set goes through finished.
 */
#include "LumivarSenderKit/media/driver/LoopbackDriverDownload.h"

#include "LumivarSenderKit/media/driver/DriverScripts.h"
#include "Platform/crypto/Crypto.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <fmt/format.h>

#include <charconv>
#include <filesystem>

namespace lumivar::sender {
namespace {

namespace fs = std::filesystem;

/// A server that stops sending for this long has gone.
constexpr std::chrono::milliseconds transferTimeout = 30s;

std::optional<std::uint64_t> sizeIn(std::string_view text) {
    std::uint64_t size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    // The whole text must be one number: "12a" stops before the end, and an empty or overflowing
    // text sets the error. Zero is refused too, as no package has that size.
    if (error != std::errc() || end != text.data() + text.size() || size == 0) return std::nullopt;
    return size;
}

} // namespace

std::optional<LoopbackDriverSource> LoopbackDriverSource::configured(const platform::PropertyList& info) {
    const auto address = info.text("ZURLoopbackDriverAddress");
    const auto page = info.text("ZURLoopbackDriverPage");
    const auto size = sizeIn(info.text("ZURLoopbackDriverSize").value_or(""));
    const auto digest = info.text("ZURLoopbackDriverDigest");
    if (!address || !page || !size || !digest || !DriverScripts::isDigest(*digest)) return std::nullopt;
    const QUrl url(QString::fromStdString(*address), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http")) return std::nullopt;
    return LoopbackDriverSource{*address, *page, *size, *digest};
}

LoopbackDriverDownload::LoopbackDriverDownload(Path folder, QueueRef main, QueueRef worker)
    : folder_(std::move(folder)), main_(std::move(main)), worker_(std::move(worker)) {}

LoopbackDriverDownload::~LoopbackDriverDownload() = default;

void LoopbackDriverDownload::fetch(const std::optional<LoopbackDriverSource>& configured,
                                   std::function<void(Result)> done) {
    // Refusals made here call the new `done` directly and leave `done_`, the running download's
    // callback, alone.
    if (done_) return done(std::string("a download is under way"));
    if (!configured) return done(std::string("this build names no place to download it from"));
    done_ = std::move(done);
    const LoopbackDriverSource source = *configured;

    std::error_code error;
    fs::create_directories(folder_, error);
    if (error) return finished(error.message());
    // The bytes go to a side file, so a package from an earlier download keeps its name until a
    // complete one replaces it.
    auto file = std::make_shared<QFile>(QString::fromStdString(package().string() + ".part"));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) return finished(file->errorString().toStdString());

    if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(QUrl(QString::fromStdString(source.address)));
    request.setTransferTimeout(static_cast<int>(transferTimeout.count()));
    QNetworkReply* reply = network_->get(request);
    // More than the package's size is never written: a server that sends without end fills no disk.
    const auto tooLarge = std::make_shared<bool>(false);
    // Runs for each arrival and once more at the end. With a size of 100 and 90 bytes on file, a
    // chunk of 20 would make 110: none of it is written and the reply is aborted. The flag is set
    // before the abort because the finished handler calls this again, and must then neither write
    // nor abort.
    const auto take = [reply, file, tooLarge, size = source.size] {
        const QByteArray bytes = reply->readAll();
        if (*tooLarge || static_cast<std::uint64_t>(file->size() + bytes.size()) <= size) {
            if (!*tooLarge) file->write(bytes);
            return;
        }
        *tooLarge = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, take);
    QObject::connect(reply, &QNetworkReply::finished, [this, reply, file, tooLarge, take, source] {
        reply->deleteLater();
        take();
        file->close();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A status comes only with an HTTP answer; anything else is not checked for one.
        if (status.isValid() && status.toInt() != 200)
            return finished(fmt::format("the server answered {}", status.toInt()));
        // Asked before the reply's own error: the abort in `take` is an error as well, and its
        // text would hide the real reason.
        if (*tooLarge) return finished(fmt::format("not the expected installer (more than {} bytes)", source.size));
        if (reply->error() != QNetworkReply::NoError) return finished(reply->errorString().toStdString());

        std::error_code error;
        fs::remove(package(), error);
        fs::rename(file->fileName().toStdString(), package(), error);
        if (error) return finished(error.message());
        worker_->post([this, source] {
            auto problem = check(package(), source);
            main_->post([this, problem = std::move(problem)] { finished(problem); });
        });
    });
}

std::optional<std::string> LoopbackDriverDownload::check(const Path& package, const LoopbackDriverSource& source) {
    const auto contents = platform::readFile(package);
    if (!contents) return std::string("no file");
    if (contents->size() != source.size)
        return fmt::format("not the expected installer ({} bytes, not {})", contents->size(), source.size);
    const Bytes digest = platform::Crypto::sha256({bytesOf(*contents)});
    // Two digits a byte, so 10 becomes "0a"; lowercase, as isDigest demands of the expected text,
    // since the comparison is exact.
    const std::string text = fmt::format("{:02x}", fmt::join(digest, ""));
    if (text != source.digest) return fmt::format("not the expected installer (SHA-256 {})", text);
    return std::nullopt;
}

void LoopbackDriverDownload::finished(std::optional<std::string> problem) {
    // The callback is taken out first, so that `done` may itself start another fetch without being
    // refused.
    const auto done = std::exchange(done_, nullptr);
    if (problem) return done(*problem);
    done(package());
}

} // namespace lumivar::sender
