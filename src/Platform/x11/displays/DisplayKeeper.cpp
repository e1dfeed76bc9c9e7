#include "Platform/x11/displays/DisplayKeeper.h"

#include "Base/Clock.h"
#include "Base/Log.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/posix/Process.h"
#include "Platform/x11/displays/DisplayEditor.h"

#include <fcntl.h>
#include <unistd.h>

#include <thread>

namespace lumivar::platform {
namespace {

constexpr std::string_view programName = "lumivar-display-keeper";
/// The server lets a client's selections go once it has seen the client's connection close, a moment after the
/// process has ended; a server that takes longer is not answering anyway.
constexpr Duration releasePatience = 5s;
constexpr Duration releasePoll = 10ms;

} // namespace

std::optional<Path> DisplayKeeper::carried() {
    const Path program = Bundle::main().library() / "Displays" / programName;
    std::error_code ignored;
    return std::filesystem::exists(program, ignored) ? std::optional(program) : std::nullopt;
}

DisplayKeeper::DisplayKeeper(std::optional<Path> program, std::string token)
    : program_(std::move(program)), token_(std::move(token)) {}

void DisplayKeeper::start() {
    if (!program_ || std::exchange(tried_, true)) return;
    int ends[2];
    try {
        if (pipe2(ends, O_CLOEXEC) != 0) throwSystemError("pipe");
        const Descriptor keepers(ends[0]);
        held_ = Descriptor(ends[1]);
        // In a session of its own, so that a signal to the app's terminal or group leaves it, as the app's unit
        // leaves all but its main process; our standard error, which is the app's log, is its own.
        startWatcher({{program_->string(), token_}}, keepers.get());
    } catch (const std::system_error& error) {
        held_.reset();
        logLine(std::string("displays: nothing undoes the added display if the app ends without quitting (") +
                error.what() + "); its next launch does");
    }
}

int DisplayKeeper::keep(const std::string& token) {
    // Nothing is ever written: the read ends when the last writer, the app, has gone.
    for (char ignored = 0;;) {
        const ssize_t count = read(STDIN_FILENO, &ignored, 1);
        if (count == 0 || (count < 0 && errno != EINTR)) break;
    }

    std::unique_ptr<X11Connection> connection;
    try {
        connection = std::make_unique<X11Connection>();
    } catch (const X11Error&) {
        // The desktop has ended, and what was done to it with it.
        return 0;
    }
    const Instant deadline = Clock::now() + releasePatience;
    while (DisplayJournal::held(*connection, token) && Clock::now() < deadline)
        std::this_thread::sleep_for(releasePoll);
    try {
        DisplayEditor undoing(*connection);
    } catch (const X11Error& error) {
        logLine(std::string("displays: could not undo what the app left (") + error.what() + ")");
        return 1;
    }
    return 0;
}

} // namespace lumivar::platform
