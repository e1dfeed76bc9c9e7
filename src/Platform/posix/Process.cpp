/*
 * Starts programs and either collects their output or lets them run on. All starts go through one
 * spawn, which gives the child a clean signal state, its own session and only the three standard
 * descriptors. A collected run polls both pipes and the child's end together until the child exits
 * or its time is up. Every child is waited for exactly once, here or on a detached thread, so none
 * stays behind as a zombie.
 */
#include "Platform/posix/Process.h"

#include "Platform/posix/Descriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string_view>
#include <system_error>
#include <thread>

namespace lumivar::platform {
namespace {

constexpr std::size_t keptOutputBytes = 1 << 20;

// Variables that the command names replace the inherited ones, and a name without a value is
// removed: with LANG set to empty optional, the child has no LANG at all.
std::vector<std::string> environmentFor(const Command& command) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text = *entry;
        if (!command.environment.contains(std::string(text.substr(0, text.find('='))))) entries.emplace_back(text);
    }
    for (const auto& [name, value] : command.environment)
        if (value) entries.push_back(name + '=' + *value);
    return entries;
}

// The pointers borrow from `texts`, which must stay alive and unchanged while they are used; the
// null ends the list as exec expects.
std::vector<char*> pointersTo(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

/// Starts the child as the leader of a new session. A negative descriptor stands for /dev/null.
pid_t spawn(const Command& command, int input, int output, int errors) {
    // Throws `std::out_of_range` when there are no arguments.
    const std::string& program = command.arguments.at(0);
    const auto environment = environmentFor(command);
    const auto arguments = pointersTo(command.arguments);
    const auto variables = pointersTo(environment);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (const auto& [from, to] : {std::pair(input, STDIN_FILENO), {output, STDOUT_FILENO}, {errors, STDERR_FILENO}}) {
        if (from >= 0)
            posix_spawn_file_actions_adddup2(&files, from, to);
        else
            posix_spawn_file_actions_addopen(&files, to, "/dev/null", O_RDWR, 0);
    }
    // Comes after the duplications, whose sources it may close.
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Blocked and ignored signals pass through exec, so the child gets an empty mask and default
    // actions instead of the parent's.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    // The new session makes the child's pid its process group's id too, which the kill on timeout
    // relies on.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    pid_t child = 0;
    const int error = posix_spawnp(&child, program.c_str(), &files, &attributes, arguments.data(), variables.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    // `posix_spawnp` returns its error rather than setting `errno`.
    if (error != 0) throw std::system_error(error, std::generic_category(), "start " + program);
    return child;
}

int awaitStatus(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // An exit with 3 gives 3; death by SIGKILL, signal 9, gives 137, as in a shell.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// One of a child's output streams.
struct Capture {
    Descriptor reader;
    Descriptor writer;
    std::string text;

    Capture() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) throwSystemError("pipe");
        reader = Descriptor(ends[0]);
        writer = Descriptor(ends[1]);
        fcntl(reader.get(), F_SETFL, O_NONBLOCK);
    }

    /// Takes what the pipe holds now: it has room for no more than one block.
    void drain() {
        char block[65536];
        const ssize_t count = reader ? read(reader.get(), block, sizeof block) : 0;
        // The end of the stream. The descriptor becomes -1, which `poll` skips; left open it would
        // wake every poll at once.
        if (count == 0) reader.reset();
        // Past the cap, bytes are still read but dropped, so the child never stalls on a full
        // pipe.
        if (count > 0) text.append(block, std::min(static_cast<std::size_t>(count), keptOutputBytes - text.size()));
    }
};

} // namespace

ProcessResult runProcess(const Command& command, std::optional<Duration> timeout) {
    Capture output;
    Capture errors;
    const pid_t child = spawn(command, -1, output.writer.get(), errors.writer.get());
    // While the parent held a writing end, the reader would never see the end of the stream.
    output.writer.reset();
    errors.writer.reset();

    // The pipes cannot tell when it has ended: a daemon that it started may hold them open.
    const Descriptor ended(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
    const Instant deadline = timeout ? Clock::now() + *timeout : Instant::max();
    bool timedOut = false;
    for (bool running = true; running && !timedOut;) {
        // Rounded up, so that a remaining 0.4 ms does not become a busy loop of zero waits. The
        // cap of one second keeps the checks going even without a pidfd.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::min<Duration>(deadline - Clock::now(), 1s));
        pollfd watched[] = {
            {output.reader.get(), POLLIN, 0}, {errors.reader.get(), POLLIN, 0}, {ended.get(), POLLIN, 0}};
        poll(watched, 3, static_cast<int>(std::max(wait, 0ms).count()));
        siginfo_t state{};
        // WNOWAIT leaves the child unreaped, so its pid cannot be reused before the kill and the
        // final wait. Checking before draining means that what the child wrote before its end is
        // already in the pipes.
        running =
            waitid(P_PID, static_cast<id_t>(child), &state, WEXITED | WNOHANG | WNOWAIT) == 0 && state.si_pid == 0;
        output.drain();
        errors.drain();
        timedOut = running && Clock::now() >= deadline;
    }
    // A negative pid reaches the whole group, including helpers that the child started in it.
    if (timedOut) kill(-child, SIGKILL);
    return {awaitStatus(child), timedOut, std::move(output.text), std::move(errors.text)};
}

int startDetached(const Command& command) {
    const pid_t child = spawn(command, -1, -1, -1);
    // Only the reaping matters here; the status is discarded.
    std::thread(awaitStatus, child).detach();
    return child;
}

int startWatcher(const Command& command, int input) {
    // The child's error output goes to this process's own.
    const pid_t child = spawn(command, input, -1, STDERR_FILENO);
    std::thread(awaitStatus, child).detach();
    return child;
}

} // namespace lumivar::platform
