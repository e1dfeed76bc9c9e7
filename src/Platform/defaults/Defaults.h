#pragma once

#include "Platform/folders/Folders.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lumivar::platform {

/// One app's settings: a flat JSON object in one file. Reads see what other processes have written, and a change is on
/// disk when its call returns. A damaged file reads as empty; the first change moves it aside. Any thread.
class Defaults {
public:
    using Texts = std::vector<std::string>;
    using Record = std::map<std::string, std::string>;
    using Integers = std::vector<std::int64_t>;
    using Numbers = std::map<std::string, double>;
    using Value = std::variant<bool, std::int64_t, double, std::string, Texts, Record, Integers, Numbers>;
    using Values = std::map<std::string, Value>;

    explicit Defaults(Path file) : file_(std::move(file)) {}

    /// Those of the running app.
    static Defaults& standard();
    /// Where the app with this bundle identifier keeps its settings. Throws `std::invalid_argument` for an identifier
    /// that is not a plain name.
    static Path fileOf(const std::string& domain, const Folders& folders = Folders::current());

    const Path& file() const { return file_; }

    Values all() const;
    std::optional<Value> value(const std::string& key) const;

    // A value of another type reads as absent, except that an integer is a number too.
    std::optional<bool> flag(const std::string& key) const { return typed<bool>(key); }
    std::optional<std::int64_t> integer(const std::string& key) const { return typed<std::int64_t>(key); }
    std::optional<double> number(const std::string& key) const;
    std::optional<std::string> text(const std::string& key) const { return typed<std::string>(key); }
    std::optional<Texts> texts(const std::string& key) const { return typed<Texts>(key); }
    std::optional<Record> record(const std::string& key) const { return typed<Record>(key); }
    std::optional<Integers> integers(const std::string& key) const { return typed<Integers>(key); }
    /// Entries that are no numbers are left out.
    std::optional<Numbers> numbers(const std::string& key) const { return typed<Numbers>(key); }

    // These answer whether the change reached the disk. One that did not is logged, and holds until the process ends or
    // another one replaces the file.
    bool set(const std::string& key, Value value);
    bool remove(const std::string& key);
    /// Several changes as one.
    bool change(const std::function<void(Values&)>& edit);

private:
    /// Tells one version of the file from the next, without reading it.
    struct Stamp {
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t changedNanoseconds = 0;

        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

    template <class Type>
    std::optional<Type> typed(const std::string& key) const {
        const auto found = value(key);
        if (!found || !std::holds_alternative<Type>(*found)) return std::nullopt;
        return std::get<Type>(*found);
    }

    void refresh() const;

    const Path file_;
    mutable std::mutex mutex_;
    mutable Stamp stamp_;
    mutable Values values_;
    mutable bool damaged_ = false;
    bool unsaved_ = false;
};

} // namespace lumivar::platform
