/*
 * Turns the feed's JSON into an UpdateFeed and then judges it in stages. parse looks only at the
 * form of the fields, so its result is unproven until refusal has checked the signature.
 * archiveRefusal in turn measures the downloaded bytes against the digest that this signature
 * covers, so its answer counts only after refusal has returned nothing.
 */
#include "SenderUpdates/UpdateFeed.h"

#include "Base/Base64.h"
#include "LumivarCore/services/AppVersion.h"
#include "LumivarCore/services/L10n.h"
#include "Platform/crypto/Crypto.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace lumivar::sender {
namespace {

using L10n::t;

bool isWholeNumber(std::string_view text) {
    // At most eighteen digits, so that the number, up to 999999999999999999, fits a signed 64-bit
    // integer.
    return !text.empty() && text.size() <= 18 && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool isDigest(std::string_view text) {
    return text.size() == 64 &&
           std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

/// Fetched from beside the feed, and never from anywhere else.
bool isPlainZipName(std::string_view name) {
    // The bytes are compared as unsigned, so that those of UTF-8 names, from 0x80 up, do not count
    // as below a space.
    return name.size() > 4 && name.size() <= 255 && name.ends_with(".zip") && name.front() != '.' &&
           std::ranges::none_of(name, [](unsigned char c) { return c < ' ' || c == '/' || c == '\\' || c == 0x7F; });
}

} // namespace

std::optional<UpdateFeed> UpdateFeed::parse(std::string_view json) {
    const auto object = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!object.is_object()) return std::nullopt;
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const auto found = object.find(key);
        if (found == object.end() || !found->is_string()) return std::nullopt;
        return found->get<std::string>();
    };
    const auto size = object.find("size");
    UpdateFeed feed{text("build").value_or(""), text("archive").value_or(""), 0, text("sha256").value_or(""),
                    text("signature").value_or("")};
    // A missing text has become an empty one, which fails here for build, archive and digest; a
    // missing signature is left to refusal. A size of -5, 1.5 or "7" is no unsigned number and
    // fails too.
    if (size == object.end() || !size->is_number_unsigned() || *size == 0 || !isWholeNumber(feed.build) ||
        !isPlainZipName(feed.archive) || !isDigest(feed.sha256))
        return std::nullopt;
    feed.size = size->get<std::uint64_t>();
    return feed;
}

std::optional<std::string> UpdateFeed::refusal(std::string_view key) const {
    const auto signature = Base64::decode(this->signature);
    const std::string message = signedMessage();
    if (!signature || !platform::Crypto::verifiesEd25519(key, bytesOf(message), *signature))
        return t("The update feed's signature is not valid", "업데이트 피드의 서명이 올바르지 않습니다");
    if (size > largestArchive)
        return t(fmt::format("The update states {} bytes, more than an update may have", size),
                 fmt::format("업데이트 크기가 {}바이트로, 업데이트에 허용된 크기를 넘습니다", size));
    return std::nullopt;
}

bool UpdateFeed::isNewerThan(std::string_view running) const {
    return AppVersion::isNewer(build, running);
}

std::optional<std::string> UpdateFeed::archiveRefusal(ByteSpan archive) const {
    const Bytes digest = platform::Crypto::sha256({archive});
    // Each byte prints as two digits, 0x0a as "0a", so 32 bytes give the 64 characters that parse
    // demanded.
    if (archive.size() != size || fmt::format("{:02x}", fmt::join(digest, "")) != sha256)
        return t("The downloaded update is not the one that the feed signed",
                 "내려받은 업데이트가 피드가 서명한 것과 다릅니다");
    return std::nullopt;
}

} // namespace lumivar::sender
