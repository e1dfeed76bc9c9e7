#include "LumivarReceiverKit/update/UpdateTrial.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <nlohmann/json.hpp>
#include <stdio.h>

namespace lumivar::receiver {
namespace {

constexpr auto trialKey = "ZURUpdateTrial";

void removeQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

} // namespace

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(UpdateTrial, build, previous, app, backup, launches)

void exchangeItems(const platform::Path& first, const platform::Path& second) {
    if (renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) != 0)
        throw std::system_error(errno, std::generic_category(), first.string());
}

std::optional<UpdateTrial> UpdateTrial::Store::load() const {
    const auto text = defaults_.text(trialKey);
    if (!text) return std::nullopt;
    try {
        return nlohmann::json::parse(*text).get<UpdateTrial>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

void UpdateTrial::Store::save(const std::optional<UpdateTrial>& trial) const {
    if (trial)
        defaults_.set(trialKey, nlohmann::json(*trial).dump());
    else
        defaults_.remove(trialKey);
}

UpdateTrial::Verdict UpdateTrial::check(const std::optional<std::string>& running, const Store& store, const Log& log) {
    auto trial = store.load();
    if (!trial) return Verdict::none;
    if (running != trial->build) {
        store.save(std::nullopt);
        removeQuietly(trial->backup);
        log(fmt::format("Update trial of build {} over: build {} runs", trial->build, running.value_or("none")));
        return Verdict::none;
    }

    const std::int64_t start = trial->launches + 1;
    if (start <= trialStarts) {
        trial->launches = start;
        store.save(trial);
        log(fmt::format("Build {} on trial, start {} of {}: build {} kept until it has run a minute", trial->build,
                        start, trialStarts, trial->previous));
        return Verdict::onTrial;
    }

    store.save(std::nullopt);
    store.defaults().set(failedBuildKey, trial->build);
    try {
        exchangeItems(trial->backup, trial->app);
    } catch (const std::system_error& error) {
        log(fmt::format("Build {} did not last a minute in {} starts, and build {} could not be put back: {}",
                        trial->build, trialStarts, trial->previous, error.code().message()));
        return Verdict::none;
    }
    removeQuietly(trial->backup);
    log(fmt::format("Build {} did not last a minute in {} starts: build {} is back, and the sender's build {} is "
                    "refused from now on",
                    trial->build, trialStarts, trial->previous, trial->build));
    return Verdict::rolledBack;
}

void UpdateTrial::finish(const std::optional<std::string>& running, const Store& store, const Log& log) {
    const auto trial = store.load();
    if (!trial || running != trial->build) return;
    store.save(std::nullopt);
    removeQuietly(trial->backup);
    log(fmt::format("Build {} ran a minute: the update stays, build {} removed", trial->build, trial->previous));
}

} // namespace lumivar::receiver
