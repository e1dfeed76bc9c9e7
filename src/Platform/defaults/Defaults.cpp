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

std::optional<Defaults::Value> valueOf(const Json& json) {
    if (json.is_boolean()) return json.get<bool>();
    if (json.is_number_integer()) return json.get<std::int64_t>();
    if (json.is_number()) return json.get<double>();
    if (json.is_string()) return json.get<std::string>();

    const auto all = [&](auto test) { return std::all_of(json.begin(), json.end(), std::mem_fn(test)); };
    if (json.is_array()) {
        if (all(&Json::is_string)) return json.get<Defaults::Texts>();
        if (all(&Json::is_number_integer)) return json.get<Defaults::Integers>();
    } else if (json.is_object()) {
        if (all(&Json::is_string)) return json.get<Defaults::Record>();
        Defaults::Numbers numbers;
        for (const auto& [key, item] : json.items())
            if (item.is_number()) numbers.emplace(key, item.get<double>());
        if (!numbers.empty()) return numbers;
    }
    return std::nullopt;
}

std::optional<Defaults::Values> parse(const std::string& contents) {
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
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

/// Keeps other processes from changing the file between our reading and our writing, where the folder can be had.
Descriptor lockFolder(const Path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    Descriptor lock(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock) flock(lock.get(), LOCK_EX);
    return lock;
}

void keepAside(const Path& file) {
    Path aside = file.string() + ".damaged";
    for (int number = 2; std::filesystem::exists(aside); ++number)
        aside = fmt::format("{}.damaged-{}", file.string(), number);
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
    if (const auto whole = integer(key)) return static_cast<double>(*whole);
    return typed<double>(key);
}

bool Defaults::set(const std::string& key, Value value) {
    return change([&](Values& values) { values[key] = std::move(value); });
}

bool Defaults::remove(const std::string& key) {
    return !value(key) || change([&](Values& values) { values.erase(key); });
}

bool Defaults::change(const std::function<void(Values&)>& edit) {
    const std::lock_guard lock(mutex_);
    const Descriptor folderLock = lockFolder(file_.parent_path());
    refresh();
    const Values before = values_;
    edit(values_);
    if (values_ == before && !unsaved_) return true;
    try {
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

void Defaults::refresh() const {
    struct stat status {};
    const bool exists = stat(file_.c_str(), &status) == 0;
    const Stamp stamp{status.st_ino, status.st_size, status.st_ctim.tv_sec * 1'000'000'000 + status.st_ctim.tv_nsec};
    if (stamp == stamp_) return;
    stamp_ = stamp;
    auto parsed = exists ? parse(readFile(file_).value_or("")) : Values();
    damaged_ = !parsed;
    values_ = std::move(parsed).value_or(Values());
}

} // namespace lumivar::platform
