#include "LumivarSenderKit/media/driver/DriverScripts.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include <fmt/format.h>

namespace lumivar::sender::DriverScripts {
namespace {

using platform::CodeSignature::Authority;

std::string joined(const std::vector<std::string>& steps) {
    return fmt::format("{}", fmt::join(steps, " && "));
}

/// The working folder `d`, root's alone, beside the installed drivers; the audio host loads only `*.driver` there.
std::string opening(const Path& destination) {
    const Path folder = destination.parent_path();
    return fmt::format("d=; export LC_ALL=C; /usr/bin/mkdir -p -- {} && d=$(/usr/bin/mktemp -d {})",
                       shellWord(folder.string()), shellWord((folder / ".install.XXXXXX").string()));
}

/// Runs after success and failure alike, and ends with the status of the steps.
constexpr std::string_view closing = "; s=$?; [ -z \"$d\" ] || /usr/bin/rm -rf -- \"$d\"; exit $s";

/// Steps that must all hold, or the job stops with one line that says why.
std::string checked(const std::vector<std::string>& steps, std::string_view failure) {
    return fmt::format("{{ {{ {}; }} || {{ echo {} >&2; false; }}; }}", joined(steps), shellWord(failure));
}

/// The checks that `CodeSignature::check` makes, written again with the system's tools for root's copy `$c`: the
/// manifest described anew and compared, the bundle's identifier, and with an authority the signature, the chain to
/// its anchor and the team.
std::string signatureCheck(std::string_view identifier, const std::optional<Authority>& authority) {
    const std::string signature = "\"$c\"/Contents/_CodeSignature/";
    std::vector<std::string> steps = {
        // Plain files and folders, plainly named, are all that a manifest can describe.
        "[ -z \"$(/usr/bin/find \"$c\" ! -type f ! -type d -o -name '*[[:cntrl:]]*')\" ]",
        fmt::format("[ \"$(/usr/bin/tr -d '\\n' <\"$c\"/Contents/Info.plist | /usr/bin/sed -E "
                    "'s|.*<key>CFBundleIdentifier</key>[[:space:]]*<string>([^<]*)<.*|\\1|')\" = {} ]",
                    shellWord(identifier)),
        fmt::format("(cd \"$c\" && printf 'identifier %s\\n' {} && /usr/bin/find . -type f "
                    "! -path ./Contents/_CodeSignature/Manifest ! -path ./Contents/_CodeSignature/Signature "
                    "! -path ./Contents/_CodeSignature/Certificates.pem -printf '%P\\n' | /usr/bin/sort | "
                    "while IFS= read -r f; do m=$(/usr/bin/find \"./$f\" -perm -u=x -printf x) && "
                    "h=$(/usr/bin/sha256sum <\"$f\") && printf '%s %s %s\\n' \"${{h%% *}}\" \"${{m:--}}\" \"$f\" "
                    "|| exit 1; done) >\"$d\"/manifest",
                    shellWord(identifier)),
        "/usr/bin/cmp -s \"$d\"/manifest " + signature + "Manifest",
    };
    if (authority) {
        const std::string certificates = signature + "Certificates.pem";
        steps.insert(steps.end(),
                     {
                         "printf '%s\\n' " + shellWord(authority->anchor) + " >\"$d\"/anchor.pem",
                         "/usr/bin/openssl x509 -in " + certificates + " -noout -pubkey >\"$d\"/key.pem 2>/dev/null",
                         "/usr/bin/openssl dgst -sha256 -verify \"$d\"/key.pem -signature " + signature + "Signature " +
                             signature + "Manifest >/dev/null 2>&1",
                         // The anchor alone is trusted, so the system's own roots count for nothing.
                         "/usr/bin/openssl verify -no-CApath -no-CAstore -CAfile \"$d\"/anchor.pem -untrusted " +
                             certificates + " " + certificates + " >/dev/null 2>&1",
                         "[ \"$(/usr/bin/openssl x509 -in " + certificates +
                             " -noout -subject -nameopt multiline,-esc_msb | /usr/bin/sed -n "
                             "'s/^ *organizationalUnitName *= //p' | /usr/bin/head -n 1)\" = " +
                             shellWord(authority->team) + " ]",
                     });
    }
    return checked(steps, "the copy does not pass its signature check");
}

} // namespace

std::string shellWord(std::string_view text) {
    std::string word = "'";
    for (const char character : text)
        word += character == '\'' ? std::string("'\\''") : std::string(1, character);
    return word + "'";
}

bool isPlainIdentifier(std::string_view identifier) {
    return !identifier.empty() && std::ranges::all_of(identifier, [](unsigned char character) {
        return std::isalnum(character) || character == '.' || character == '-';
    });
}

bool isDigest(std::string_view digest) {
    return digest.size() == 64 && std::ranges::all_of(digest, [](char character) {
               return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f');
           });
}

std::optional<std::string> install(const Path& source, const Path& destination, std::string_view identifier,
                                   const std::optional<Authority>& authority) {
    if (!isPlainIdentifier(identifier)) return std::nullopt;
    const std::vector<std::string> steps = {
        opening(destination),
        // The working copy's name is the destination's, which a user may have chosen: it is quoted like any path.
        "c=\"$d\"/" + shellWord(destination.filename().string()),
        // No extended attribute, access list or owner comes along.
        "/usr/bin/cp -R -- " + shellWord(source.string()) + " \"$c\"",
        signatureCheck(identifier, authority),
        "/usr/bin/chown -R 0:0 \"$c\"",
        "/usr/bin/chmod -R u-s,g-s,go-w \"$c\"",
        // Only now is the installed copy touched, so a copy that fails its check replaces nothing.
        "/usr/bin/rm -rf -- " + shellWord(destination.string()),
        "/usr/bin/mv -- \"$c\" " + shellWord(destination.string()),
    };
    return joined(steps) + std::string(closing);
}

std::optional<std::string> installPackage(const Path& package, std::string_view digest, const Path& destination) {
    if (!isDigest(digest)) return std::nullopt;
    const std::string bundle = "\"$d\"/x/" + shellWord(destination.filename().string());
    const std::vector<std::string> steps = {
        opening(destination),
        "/usr/bin/cp -- " + shellWord(package.string()) + " \"$d\"/b.pkg",
        // Checked again on root's copy: the user's file may have changed since the app looked at it.
        checked({"[ \"$(/usr/bin/sha256sum \"$d\"/b.pkg | /usr/bin/cut -d ' ' -f 1)\" = " + shellWord(digest) + " ]"},
                "not the expected installer"),
        "/usr/bin/mkdir -- \"$d\"/x",
        // GNU tar leaves out members that climb out of the folder.
        "/usr/bin/tar -x --no-same-owner -f \"$d\"/b.pkg -C \"$d\"/x",
        checked({"[ -d " + bundle + " ]", "[ ! -L " + bundle + " ]"}, "the installer holds no driver"),
        "/usr/bin/chmod -R u-s,g-s,go-w \"$d\"/x",
        "/usr/bin/rm -rf -- " + shellWord(destination.string()),
        "/usr/bin/mv -- " + bundle + " " + shellWord(destination.string()),
    };
    return joined(steps) + std::string(closing);
}

std::string remove(const Path& installed) {
    return "/usr/bin/rm -rf -- " + shellWord(installed.string());
}

} // namespace lumivar::sender::DriverScripts
