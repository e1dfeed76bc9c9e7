#include "LumivarCore/services/install/Uninstaller.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/launch/LogFile.h"
#include "Platform/applications/DesktopEntry.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace lumivar {

namespace fs = std::filesystem;

namespace {

/// Strictly below.
bool isWithin(const platform::Path& item, const platform::Path& folder) {
    const auto relative = item.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

/// Removes the folders that held a removed item, as long as they are empty, up to the base folder that they are in:
/// a folder that only our files needed is ours. The base folders themselves are everybody's, and so is any folder
/// outside them, such as the one that the app was downloaded to.
void removeEmptyParents(const platform::Path& item, const platform::Folders& folders) {
    const std::array bases{folders.config, folders.data, folders.state, folders.cache};
    const auto base = std::ranges::find_if(bases, [&](const platform::Path& each) { return isWithin(item, each); });
    if (base == bases.end()) return;
    std::error_code notEmpty;
    for (platform::Path folder = item.parent_path(); isWithin(folder, *base); folder = folder.parent_path())
        if (!fs::remove(folder, notEmpty)) return;
}

} // namespace

bool Uninstaller::confirm(const std::optional<std::string>& adds, const std::optional<std::string>& keeps) const {
    std::string text =
        L10n::t("This removes " + appName +
                    " from this Mac: the app, Open at login, its settings, the Macs paired with it and its log.",
                "이 Mac에서 " + appName + "을(를) 제거합니다: 앱, 로그인 시 열기, 설정, 페어링한 Mac, 로그.");
    if (adds) text += " " + *adds;
    if (keeps) text += "\n\n" + *keeps;
    return installation.ask({.message = L10n::t("Uninstall " + appName + "?", appName + "을(를) 제거할까요?"),
                             .informative = text,
                             .buttons = {L10n::t("Uninstall", "제거"), L10n::t("Cancel", "취소")},
                             .warning = true});
}

std::vector<platform::Path> Uninstaller::leftovers() const {
    const platform::Folders& folders = installation.folders;
    // Throws for an identifier that would name anything but a folder of the app's own.
    std::vector<Path> items{platform::Defaults::fileOf(bundleID, folders).parent_path(), folders.cache / bundleID,
                            folders.data / bundleID};
    std::ranges::move(logFiles(), std::back_inserter(items));
    for (const Path& file : platform::DesktopEntry::files(bundleID, folders))
        items.push_back(file);
    return items;
}

std::vector<platform::Path> Uninstaller::logFiles() const {
    std::vector<Path> files;
    for (const Path& log : logs) {
        files.push_back(log);
        for (int age = 1; age <= LogFile::defaultKeep; ++age)
            files.emplace_back(fmt::format("{}.{}", log.string(), age));
    }
    return files;
}

Uninstaller::Problems Uninstaller::removeData(platform::Keychain& keychain) const {
    Problems problems;
    if (!agent.remove()) problems.push_back(agent.file);
    removeEmptyParents(agent.file, installation.folders);
    removeEmptyParents(agent.entry, installation.folders);

    for (const std::string& service : keychainServices) {
        try {
            keychain.removeAll(service);
        } catch (const platform::KeychainError& error) {
            problems.push_back(fmt::format(
                "{} ({})", L10n::t("the paired Macs' keys in the keychain", "키체인의 페어링 키"), error.what()));
        }
    }

    for (const Path& item : leftovers()) {
        // A log's path is a setting. Whatever it names, it is not emptied.
        std::error_code error;
        if (item.filename() == bundleID)
            fs::remove_all(item, error);
        else
            fs::remove(item, error);
        if (error)
            problems.push_back(item);
        else
            removeEmptyParents(item, installation.folders);
    }
    return problems;
}

std::optional<std::string> Uninstaller::trashApp() const {
    const Path& app = installation.bundle.path();
    if (AppLocation::isOnReadOnlyVolume(app)) return std::nullopt;
    if (!isAppFolder(app, bundleID)) return app;
    try {
        installation.trash(app);
        // The stand-in for the Applications folder holds nothing else as a rule.
        std::error_code notEmpty;
        if (app.parent_path() == installation.folders.applications()) fs::remove(app.parent_path(), notEmpty);
        return std::nullopt;
    } catch (const std::runtime_error&) {
        return app;
    }
}

void Uninstaller::finish(const Problems& problems) const {
    if (!problems.empty())
        installation.ask(
            {L10n::t(appName + " is uninstalled, apart from:", appName + "이(가) 제거되었지만 다음은 남았습니다:"),
             fmt::format("{}", fmt::join(problems, "\n"))});

    // What the app writes while it quits goes too: its settings, its caches and its last lines. A log's path is a
    // setting, so it is only ever unlinked.
    const platform::Folders& folders = installation.folders;
    std::vector<std::string> parameters{agent.target(), platform::Defaults::fileOf(bundleID, folders).parent_path(),
                                        folders.cache / bundleID, folders.logs()};
    for (const Path& file : logFiles())
        parameters.push_back(file);
    try {
        installation.whenThisEnds(
            R"(unit=$1 logs=$4; rm -rf -- "$2" "$3"; shift 4; rm -f -- "$@"; rmdir -- "$logs" 2>/dev/null; )"
            R"(systemctl --user stop -- "$unit" 2>/dev/null; systemctl --user daemon-reload 2>/dev/null; exit 0)",
            parameters);
    } catch (const std::system_error&) {
        // Nobody is left to tell, and the app is gone either way.
    }
}

} // namespace lumivar
