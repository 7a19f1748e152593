/*
 * Runs a helper program with its stdout on a pipe and hands that output to the caller line by
 * line. Start builds the pipe and the spawn settings, and only a successful spawn yields an
 * object, which then owns the pid and the read end. ReadLine waits against a deadline and keeps
 * surplus bytes for the next call. Running, Stop and the destructor learn of the child's end
 * through Reap, which stores it in ending_ so the pid is waited for and signalled no more.
 */
#include "engine/services/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// Closes the descriptors it holds unless released.
struct Fds {
    int fds[3] = {-1, -1, -1};
    // Runs on every return from Start. On success it also closes the parent's copy of the pipe's
    // write end; were that left open, ReadLine would never see the end of the output.
    ~Fds() {
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const Options& options, std::string& error) {
    if (options.program.empty()) {
        error = "no program given";
        return nullptr;
    }
    // The path is used as given, with no PATH search, and a missing or non-executable file is
    // reported before anything is opened.
    if (access(options.program.c_str(), X_OK) != 0) {
        error = options.program + ": " + std::strerror(errno);
        return nullptr;
    }
    Fds held;  // [0] pipe read end, [1] pipe write end, [2] stderr file
    int pipeFds[2];
    // Close-on-exec keeps both ends out of other programs the game starts. The child still gets
    // its stdout, because the descriptor made by dup2 does not carry the flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        return nullptr;
    }
    held.fds[0] = pipeFds[0];
    held.fds[1] = pipeFds[1];
    if (!options.stderrFile.empty()) {
        held.fds[2] = open(options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (held.fds[2] < 0) {
            error = options.stderrFile.string() + ": " + std::strerror(errno);
            return nullptr;
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, held.fds[1], STDOUT_FILENO);
    if (held.fds[2] >= 0) {
        posix_spawn_file_actions_adddup2(&actions, held.fds[2], STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }

    // The game's own signal set-up (ignored SIGPIPE and SIGXFSZ, blocked signals) is not
    // the child's: it starts with the defaults, in a process group of its own so a
    // terminal's Ctrl+C reaches the game, which then stops it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Ignored signals stay ignored across exec, so they have to be reset by name.
    for (int signal : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    // The pointers refer to strings inside options, which outlive the spawn call; the list must
    // end with a null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.program.c_str()));
    for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, options.program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        error = options.program + ": " + std::strerror(spawned);
        return nullptr;
    }
    const int outFd = held.fds[0];
    // Released from the guard, since the new object closes this end from now on.
    held.fds[0] = -1;
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, outFd));
}

ChildProcess::~ChildProcess() {
    // Comes before closing the pipe, so a child still writing during its grace period does not hit
    // a broken pipe.
    Stop();
    if (outFd_ >= 0) close(outFd_);
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds limit) {
    // Fixed once, so interrupted polls and partial lines do not extend the wait.
    const auto deadline = Clock::now() + limit;
    while (true) {
        // Buffered text is searched before the descriptor or the time is checked, so complete
        // lines are still returned after the pipe has closed or with a limit of 0. After reading
        // "a\nb" this returns "a" and keeps "b" until its newline arrives.
        const auto newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return line;
        }
        if (outFd_ < 0) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The cast drops fractions, so less than a millisecond left counts as expired.
        if (left.count() <= 0) return std::nullopt;
        pollfd ready{outFd_, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return std::nullopt;
        char chunk[512];
        const ssize_t got = read(outFd_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // The child closed its stdout: no line will come.
            close(outFd_);
            outFd_ = -1;
            return std::nullopt;
        }
        buffered_.append(chunk, static_cast<std::size_t>(got));
    }
}

bool ChildProcess::Reap(bool wait) {
    // waitpid reports an ended child only once, so later calls must answer from the stored result.
    if (ending_) return true;
    int status = 0;
    pid_t got;
    do {
        got = waitpid(pid_, &status, wait ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    // With WNOHANG, 0 means the child is still running.
    if (got == 0) return false;
    Ending ending;
    if (got == pid_) {
        // An exit with code 3 gives exited and code 3; death by SIGTERM leaves exited false and
        // sets signal instead.
        ending.exited = WIFEXITED(status);
        if (ending.exited) ending.code = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
    }
    // got < 0: someone else reaped it (ECHILD); it is gone either way.
    ending_ = ending;
    return true;
}

bool ChildProcess::Running() { return !Reap(false); }

ChildProcess::Ending ChildProcess::Stop(std::chrono::milliseconds grace) {
    // A child that has already ended is not signalled: once reaped, its pid may belong to another
    // process.
    if (Reap(false)) return *ending_;
    kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + grace;
    while (Clock::now() < deadline) {
        if (Reap(false)) return *ending_;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid_, SIGKILL);
    // Blocks until the child is gone, which SIGKILL brings about as it cannot be caught or
    // ignored. Afterwards ending_ is set, so the next line may dereference it.
    Reap(true);
    ending_->killed = true;
    return *ending_;
}

}  // namespace engine
