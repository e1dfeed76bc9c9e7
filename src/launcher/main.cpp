// The app's main program. It picks the role and hands the process to that role's library, so that a display never loads
// what only a computer needs.

#include "Base/Log.h"
#include "LumivarCore/services/MachineFacts.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/defaults/Defaults.h"
#include "launcher/RoleChoice.h"

#include <dlfcn.h>
#include <sysexits.h>

#include <cstdint>

namespace lumivar {
namespace {

void report(const std::string& line) {
    logLine("[launcher] " + line);
}

int fail(const std::string& reason) {
    report(reason);
    return EX_SOFTWARE;
}

int launch(const Arguments& arguments) {
    AppRole role =
        chosenRole(arguments, platform::Defaults::standard().text(AppRoles::key), HardwareModel::identifier());
    if (role == AppRole::sender && !AppRoles::senderRuns()) {
        report("the computer's role needs macOS 14.2: this Mac is the display");
        role = AppRole::receiver;
    }

    const platform::Bundle& bundle = platform::Bundle::main();
    if (std::error_code ignored; !std::filesystem::is_directory(bundle.frameworks(), ignored))
        return fail("no Frameworks folder in " + bundle.path().string());

    const std::string path = bundle.frameworks() / (role == AppRole::sender ? "Sender.dylib" : "Receiver.dylib");
    void* const library = dlopen(path.c_str(), RTLD_LOCAL | RTLD_NOW);
    if (!library) {
        const char* reason = dlerror();
        return fail("cannot load " + path + ": " + (reason ? reason : "no reason given"));
    }

    const auto entry = reinterpret_cast<std::int32_t (*)()>(dlsym(library, "zur_role_main"));
    return entry ? entry() : fail(path + " has no zur_role_main");
}

} // namespace
} // namespace lumivar

int main(int count, char** words) {
    return lumivar::launch(lumivar::Arguments({words, words + count}));
}
