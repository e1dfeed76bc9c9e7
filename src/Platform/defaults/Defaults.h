#pragma once

#include "Platform/folders/Folders.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace lumivar::platform {

/// One app's settings: a flat JSON object in one file. Reads see what other processes have written, and a change is on
/// disk when its call returns. A damaged file reads as what can be read of it, and the first change moves it aside:
/// text that is not UTF-8 costs only its characters, but a file that is cut short or no JSON object reads as empty.
/// What is not a regular file, or far larger than settings ever are, is not read at all. Any thread.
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

    // A value of another type reads as absent, and is logged once, except that an integer is a number too.
    std::optional<bool> flag(const std::string& key) const { return typed<bool>(key, "true or false"); }
    std::optional<std::int64_t> integer(const std::string& key) const {
        return typed<std::int64_t>(key, "whole number");
    }
    std::optional<double> number(const std::string& key) const;
    std::optional<std::string> text(const std::string& key) const { return typed<std::string>(key, "text"); }
    std::optional<Texts> texts(const std::string& key) const { return typed<Texts>(key, "list of texts"); }
    std::optional<Record> record(const std::string& key) const { return typed<Record>(key, "set of texts"); }
    std::optional<Integers> integers(const std::string& key) const {
        return typed<Integers>(key, "list of whole numbers");
    }
    /// Entries that are no numbers are left out.
    std::optional<Numbers> numbers(const std::string& key) const { return typed<Numbers>(key, "set of numbers"); }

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
    std::optional<Type> typed(const std::string& key, const char* expected) const {
        const auto found = value(key);
        if (!found) return std::nullopt;
        if (!std::holds_alternative<Type>(*found)) return wrongType(key, expected);
        return std::get<Type>(*found);
    }

    /// Logs, once for each key, that it holds a value of another type.
    std::nullopt_t wrongType(const std::string& key, const char* expected) const;
    void refresh() const;

    const Path file_;
    mutable std::mutex mutex_;
    mutable Stamp stamp_;
    mutable Values values_;
    mutable bool damaged_ = false;
    /// Said in the log once, as a file can be read many times a second.
    mutable std::set<std::string> wronglyTyped_;
    bool unsaved_ = false;
};

} // namespace lumivar::platform
