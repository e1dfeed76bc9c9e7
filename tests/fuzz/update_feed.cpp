// The update feed, as a server on the way would send it: any text. What parses must hold to the forms that the feed
// promises, and nothing may pass the signature check, since the key was made for this run and its private half thrown
// away.

#include "SenderUpdates/UpdateFeed.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

using namespace lumivar;

namespace {

bool isDigits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

std::string newPublicKey() {
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                                  EVP_PKEY_free);
    const std::unique_ptr<BIO, decltype(&BIO_free)> pem(BIO_new(BIO_s_mem()), BIO_free);
    if (!key || !pem || PEM_write_bio_PUBKEY(pem.get(), key.get()) != 1) std::abort();
    char* text = nullptr;
    const long length = BIO_get_mem_data(pem.get(), &text);
    return {text, std::size_t(length)};
}

const std::string& publicKey() {
    static const std::string key = newPublicKey();
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto feed = sender::UpdateFeed::parse(text);
    if (!feed) return 0;
    if (!isDigits(feed->build) || feed->archive.empty() || feed->archive.find('/') != std::string::npos ||
        feed->sha256.size() != 64)
        std::abort();
    if (!feed->refusal(publicKey())) std::abort();
    (void)feed->isNewerThan("1");
    (void)feed->archiveRefusal({data, size});
    return 0;
}
