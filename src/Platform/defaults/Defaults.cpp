/*
 * Keeps settings in a JSON file and serves them from a copy in memory. Reads go through `refresh`,
 * which looks at the file's stamp and parses it again only when that has changed. `change` holds
 * the folder's lock, refreshes so that edits by other processes are kept, applies its edit and
 * replaces the file. A file that could not be read cleanly stays where it is until the first
 * write, which moves it aside. `mutex_` guards the copy and the flags that go with it.
 */
#include "Platform/defaults/Defaults.h"

#include "Base/Log.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/posix/Descriptor.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>

namespace lumivar::platform {
namespace {

using Json = nlohmann::json;

/// Settings take a few kilobytes. A file far larger is not ours to read: it would hold up the start, and fill memory.
constexpr std::int64_t largestFile = 1 << 20;
constexpr std::string_view replacement = "\xEF\xBF\xBD";

/// The length of the UTF-8 sequence at the start of `text`, or 0 when it is none (RFC 3629: no overlong forms, no
/// surrogates, nothing past U+10FFFF).
std::size_t sequenceAt(std::string_view text) {
    // Unsigned, as a plain char may be negative and would fail the range tests. `text` must not be
    // empty.
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong forms, F5 and above would pass U+10FFFF, and 80 to BF
    // only continue a sequence, so none of them may lead.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || text.size() < length) return 0;
    for (std::size_t at = 1; at < length; ++at)
        if ((byte(at) & 0xC0) != 0x80) return 0;
    // Some leads narrow the second byte further. ED A0 80 would be the surrogate U+D800, and F4 90
    // 80 80 would be U+110000, so both give 0.
    const unsigned char second = byte(1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

/// An editor that saves "Café" in Latin-1 leaves one byte that is not UTF-8. It costs that character, not the file.
bool mendUTF8(std::string& text) {
    std::string mended;
    bool changed = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceAt(std::string_view(text).substr(at));
        if (length == 0) {
            mended += replacement;
            changed = true;
            // Only one byte is skipped, so what follows is judged afresh. In "Caf\xE9" before a
            // closing quote, E9 announces three bytes but the quote continues nothing: E9 is
            // replaced, the quote stays, and the JSON still parses.
            ++at;
        } else {
            mended.append(text, at, length);
            at += length;
        }
    }
    if (changed) text = std::move(mended);
    return changed;
}

std::optional<Defaults::Value> valueOf(const Json& json) {
    if (json.is_boolean()) return json.get<bool>();
    // Must come before the general number test, which integers pass as well: 3 is kept as an
    // integer and 3.0 as a double.
    if (json.is_number_integer()) return json.get<std::int64_t>();
    if (json.is_number()) return json.get<double>();
    if (json.is_string()) return json.get<std::string>();

    const auto all = [&](auto test) { return std::all_of(json.begin(), json.end(), std::mem_fn(test)); };
    if (json.is_array()) {
        // An empty array passes this first test and becomes empty `Texts`; likewise an empty
        // object becomes an empty `Record`. An array of mixed types matches neither test and gives
        // nullopt.
        if (all(&Json::is_string)) return json.get<Defaults::Texts>();
        if (all(&Json::is_number_integer)) return json.get<Defaults::Integers>();
    } else if (json.is_object()) {
        if (all(&Json::is_string)) return json.get<Defaults::Record>();
        Defaults::Numbers numbers;
        // A mixed object keeps its numbers alone: {"a": 1, "b": "x"} becomes {"a": 1.0}.
        for (const auto& [key, item] : json.items())
            if (item.is_number()) numbers.emplace(key, item.get<double>());
        if (!numbers.empty()) return numbers;
    }
    return std::nullopt;
}

std::optional<Defaults::Values> parse(const std::string& contents) {
    // The false turns exceptions off. Text that does not parse gives a discarded value, which is
    // no object, so one test covers both cases.
    const Json json = Json::parse(contents, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    Defaults::Values values;
    for (const auto& [key, item] : json.items())
        if (auto value = valueOf(item)) values.emplace(key, std::move(*value));
    return values;
}

std::string serialise(const Defaults::Values& values) {
    Json json = Json::object();
    for (const auto& [key, value] : values)
        json[key] = std::visit([](const auto& held) { return Json(held); }, value);
    // With the default handler, `dump` would throw on a string that is not valid UTF-8, which a
    // caller of `set` may have passed.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

/// Keeps other processes from changing the file between our reading and our writing, where the folder can be had.
Descriptor lockFolder(const Path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    Descriptor lock(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Waits until another holder lets go. The lock is advisory, binding only those who also take
    // it, and ends when the descriptor closes. Without a folder to open, the descriptor is empty
    // and the change goes on unlocked.
    if (lock) flock(lock.get(), LOCK_EX);
    return lock;
}

void keepAside(const Path& file) {
    Path aside = file.string() + ".damaged";
    // `symlink_status` does not follow links, so a dangling link also counts as a taken name. The
    // names run ".damaged", ".damaged-2", ".damaged-3".
    for (int number = 2; std::filesystem::exists(std::filesystem::symlink_status(aside)); ++number)
        aside = fmt::format("{}.damaged-{}", file.string(), number);
    // A failure throws `filesystem_error`, which `change` catches as a `system_error` before it
    // has written anything over the damaged file.
    std::filesystem::rename(file, aside);
    logLine(fmt::format("settings: {} could not be read; it is kept as {}", file.string(), aside.string()));
}

} // namespace

Defaults& Defaults::standard() {
    static Defaults defaults(fileOf(Bundle::main().identifier().value_or("lumivar")));
    return defaults;
}

Path Defaults::fileOf(const std::string& domain, const Folders& folders) {
    if (!isPlainName(domain)) throw std::invalid_argument("not a settings domain: " + domain);
    return folders.config / domain / "defaults.json";
}

Defaults::Values Defaults::all() const {
    const std::lock_guard lock(mutex_);
    refresh();
    return values_;
}

std::optional<Defaults::Value> Defaults::value(const std::string& key) const {
    const std::lock_guard lock(mutex_);
    refresh();
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

std::optional<double> Defaults::number(const std::string& key) const {
    const auto found = value(key);
    if (!found) return std::nullopt;
    // A whole number in the file, such as 2, is as good as 2.0 here.
    if (const auto* whole = std::get_if<std::int64_t>(&*found)) return static_cast<double>(*whole);
    if (const auto* real = std::get_if<double>(&*found)) return *real;
    return wrongType(key, "number");
}

std::nullopt_t Defaults::wrongType(const std::string& key, const char* expected) const {
    const std::lock_guard lock(mutex_);
    // `insert` reports true only the first time, so each key is logged once per `Defaults` object,
    // however often it is read.
    if (wronglyTyped_.insert(key).second)
        logLine(fmt::format("settings: \"{}\" in {} is not a {}; its default is used", key, file_.string(), expected));
    return std::nullopt;
}

bool Defaults::set(const std::string& key, Value value) {
    return change([&](Values& values) { values[key] = std::move(value); });
}

bool Defaults::remove(const std::string& key) {
    // A key that is not there counts as removed, with no lock on the folder and no write.
    return !value(key) || change([&](Values& values) { values.erase(key); });
}

bool Defaults::change(const std::function<void(Values&)>& edit) {
    const std::lock_guard lock(mutex_);
    const Descriptor folderLock = lockFolder(file_.parent_path());
    // Must come after the folder's lock; otherwise another process could write in between, and its
    // change would be lost.
    refresh();
    const Values before = values_;
    edit(values_);
    // After a failed save the edit stays in `values_` while the file's stamp is unchanged. Setting
    // the same value again then alters nothing, yet `unsaved_` makes it try the write once more.
    if (values_ == before && !unsaved_) return true;
    try {
        // The damaged file must move before the write takes over its name.
        if (damaged_) keepAside(file_);
        damaged_ = false;
        writeFileAtomically(file_, serialise(values_), 0600);
        // The next read goes to the file, whatever its stamp turns out to be.
        stamp_ = {.size = -1};
        unsaved_ = false;
    } catch (const std::system_error& error) {
        logLine(fmt::format("settings: not saved: {}", error.what()));
        unsaved_ = true;
    }
    return !unsaved_;
}

// The caller holds `mutex_`.
void Defaults::refresh() const {
    struct stat status {};
    const bool exists = stat(file_.c_str(), &status) == 0;
    // A missing file has a stamp too, from the zeroed `status`, so its appearing or vanishing
    // counts as a change. The change time is used because, unlike the modification time, a program
    // cannot simply set it back.
    const Stamp stamp{status.st_ino, status.st_size, status.st_ctim.tv_sec * 1'000'000'000 + status.st_ctim.tv_nsec};
    if (stamp == stamp_) return;
    stamp_ = stamp;
    values_.clear();
    damaged_ = false;
    if (!exists) return;

    // Said once for each version of the file, which is all that is read again.
    const auto contents =
        S_ISREG(status.st_mode) && status.st_size <= largestFile ? readRegularFile(file_, largestFile) : std::nullopt;
    if (!contents) {
        logLine(fmt::format("settings: {} is not a regular file of at most {} KiB; it is not read, and the defaults "
                            "are used",
                            file_.string(), largestFile / 1024));
        damaged_ = true;
        return;
    }
    std::string text = *contents;
    if (mendUTF8(text))
        logLine(fmt::format("settings: {} holds bytes that are not UTF-8; each reads as U+FFFD", file_.string()));
    auto parsed = parse(text);
    // Mended text counts as damaged even when it parses: its values are used, but the original
    // bytes are kept aside before the first write. An empty file does not parse and is treated as
    // damaged too.
    damaged_ = !parsed || text != *contents;
    values_ = std::move(parsed).value_or(Values());
}

} // namespace lumivar::platform
