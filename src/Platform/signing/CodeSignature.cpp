/*
 * Decides whether a bundle is intact and comes from the expected signer. The manifest is computed
 * afresh from the bundle and must equal the stored one; then the identifier is compared. Where an
 * authority is required, the manifest's signature, the certificate chain up to the pinned anchor
 * and the signer's team follow, in that order. The first check that fails determines the verdict.
 */
#include "Platform/signing/CodeSignature.h"

#include "Base/Saturate.h"
#include "Platform/crypto/OpenSSL.h"
#include "Platform/signing/Manifest.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <vector>

namespace lumivar::platform::CodeSignature {
namespace {

using OpenSSL::own;
using Certificate = std::unique_ptr<X509, void (*)(X509*)>;

std::vector<Certificate> certificatesIn(const std::string& pem) {
    // The BIO reads from `pem` without copying it, so the string must outlive the loop below.
    const auto source = own(BIO_new_mem_buf(pem.data(), saturate<int>(pem.size())), BIO_vfree, "reading certificates");
    // Given no password, OpenSSL would ask for one on the terminal.
    char noPassword[] = "";
    std::vector<Certificate> certificates;
    // Ends at the end of the text or at the first certificate that cannot be read, and either way
    // leaves an entry in OpenSSL's error queue, which `check` clears.
    while (X509* certificate = PEM_read_bio_X509(source.get(), nullptr, nullptr, noPassword))
        certificates.emplace_back(certificate, X509_free);
    return certificates;
}

bool signs(X509* signer, std::string_view signature, std::string_view text) {
    const auto context = own(EVP_MD_CTX_new(), EVP_MD_CTX_free, "verifying");
    // Compared with 1 because OpenSSL may report errors as negative numbers, which would count as
    // true.
    return EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, X509_get0_pubkey(signer)) == 1 &&
           EVP_DigestVerify(context.get(), bytesOf(signature).data(), signature.size(), bytesOf(text).data(),
                            text.size()) == 1;
}

/// The store holds the anchor alone, so the system's own roots count for nothing.
bool leadsTo(X509* anchor, const std::vector<Certificate>& chain) {
    const auto store = own(X509_STORE_new(), X509_STORE_free, "verifying");
    const auto others = own(
        sk_X509_new_null(), +[](STACK_OF(X509) * stack) { sk_X509_free(stack); }, "verifying");
    for (const Certificate& certificate : chain)
        sk_X509_push(others.get(), certificate.get());
    const auto context = own(X509_STORE_CTX_new(), X509_STORE_CTX_free, "verifying");
    // The other certificates only help to build the path from the first one; being in the bundle
    // gives them no trust.
    return X509_STORE_add_cert(store.get(), anchor) == 1 &&
           X509_STORE_CTX_init(context.get(), store.get(), chain.front().get(), others.get()) == 1 &&
           X509_verify_cert(context.get()) == 1;
}

// The first organizational unit in the subject, or empty without one. The view points into the
// certificate, which must outlive it.
std::string_view teamOf(X509* certificate) {
    const X509_NAME* subject = X509_get_subject_name(certificate);
    const int index = X509_NAME_get_index_by_NID(subject, NID_organizationalUnitName, -1);
    if (index < 0) return {};
    const ASN1_STRING* unit = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    return {reinterpret_cast<const char*>(ASN1_STRING_get0_data(unit)),
            static_cast<std::size_t>(ASN1_STRING_length(unit))};
}

Verdict checkSigner(const Path& bundle, const std::string& manifest, const Authority& authority) {
    const auto anchors = certificatesIn(authority.anchor);
    // An empty team is refused here, as it would otherwise equal that of a certificate without a
    // unit.
    if (anchors.empty() || authority.team.empty()) return Verdict::badRequirement;

    const auto chain = certificatesIn(readFile(bundle / Manifest::certificates).value_or(""));
    const auto signature = readFile(bundle / Manifest::signature);
    // The signer's certificate must come first in the file. The test for an empty chain has to
    // precede `front()`.
    if (chain.empty() || !signature || !signs(chain.front().get(), *signature, manifest)) return Verdict::badSignature;
    if (!leadsTo(anchors.front().get(), chain)) return Verdict::untrusted;
    return teamOf(chain.front().get()) == authority.team ? Verdict::valid : Verdict::otherTeam;
}

} // namespace

std::optional<Authority> Authority::pinned(const Bundle& verifying) {
    auto anchor = verifying.info().text("ZURSigningAnchor");
    auto team = verifying.info().text("ZURSigningTeam");
    if (!anchor || !team) return std::nullopt;
    return Authority{std::move(*anchor), std::move(*team)};
}

Verdict check(const Path& path, const Requirement& requirement) {
    // With an error code, a path that cannot be examined counts as not signed instead of throwing.
    if (std::error_code ignored; !std::filesystem::is_regular_file(path / Manifest::file, ignored))
        return Verdict::notSigned;

    const Bundle bundle(path);
    const auto manifest = Manifest::describe(bundle);
    // A stored manifest that cannot be read differs from the computed one too, and so counts as
    // altered.
    if (!manifest || manifest != readFile(path / Manifest::file)) return Verdict::altered;
    if (bundle.identifier() != requirement.identifier) return Verdict::otherIdentifier;
    // Without an authority the verdict rests on the contents and the identifier alone; the
    // signature is not read.
    if (!requirement.authority) return Verdict::valid;

    const Verdict verdict = checkSigner(path, *manifest, *requirement.authority);
    // What is left in the thread's error queue would be blamed on its next use of the library.
    ERR_clear_error();
    return verdict;
}

} // namespace lumivar::platform::CodeSignature
