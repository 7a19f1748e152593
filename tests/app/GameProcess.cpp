/*
 * Runs the game as a child process with its two output streams on pipes, and collects what it
 * prints and how it ends. The constructor forks and leaves the parent with the read ends; Pump
 * moves bytes from them into out_ and err_, and both WaitForOutput and Wait are built on it. A
 * pid_ above zero stands for a child not yet reaped, a descriptor of -1 for a closed pipe. Wait
 * reaps the child, so it comes last.
 */
#include "tests/app/GameProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace carmerge::testing {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> Environment(const ProcessOptions& options) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        bool replaced = false;
        // The "=" belongs to the match: an override of HOME drops "HOME=/root" but keeps
        // "HOMEDIR=/x". Dropping the inherited entry leaves no duplicate name for the child to
        // choose between.
        for (const auto& [name, value] : options.environment) replaced |= text.rfind(name + "=", 0) == 0;
        if (!replaced) entries.push_back(std::move(text));
    }
    for (const auto& [name, value] : options.environment) entries.push_back(name + "=" + value);
    return entries;
}

// The pointers refer into `texts`, which must outlive them and stay unchanged. The closing null is
// how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::string GameExecutable() { return CARMERGE_EXECUTABLE; }
std::string ShippedDataRoot() { return CARMERGE_SOURCE_DIR "/data"; }

GameProcess::GameProcess(const std::vector<std::string>& arguments, const ProcessOptions& options) {
    // Everything the child needs is built before the fork: only exec-safe calls after it.
    std::vector<std::string> argvTexts{GameExecutable()};
    argvTexts.insert(argvTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envTexts = Environment(options);
    std::vector<char*> argv = Pointers(argvTexts);
    std::vector<char*> envp = Pointers(envTexts);

    // Close-on-exec keeps the original pipe ends out of the game; the copies dup2 makes on stdout
    // and stderr lack the flag and survive.
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (pid_ == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        // The game decides for itself how it answers these.
        for (int signal : {SIGTERM, SIGINT, SIGXFSZ, SIGPIPE}) std::signal(signal, SIG_DFL);
        // A blocked signal stays blocked across exec, so a mask inherited from the test could keep
        // SIGTERM from arriving.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (options.fileSizeLimit) {
            rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit), static_cast<rlim_t>(*options.fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // With the parent's write ends closed, a read reports end of file once the last writer in the
    // child is gone.
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
}

GameProcess::~GameProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) ::close(outFd_);
    if (errFd_ >= 0) ::close(errFd_);
}

bool GameProcess::Pump(std::chrono::milliseconds wait) {
    pollfd fds[2];
    nfds_t count = 0;
    if (outFd_ >= 0) fds[count++] = {outFd_, POLLIN, 0};
    if (errFd_ >= 0) fds[count++] = {errFd_, POLLIN, 0};
    if (count == 0) return false;
    // A timeout or an interrupted poll still returns true: the pipes are open and the caller's
    // deadline decides.
    if (::poll(fds, count, static_cast<int>(wait.count())) <= 0) return true;
    for (nfds_t i = 0; i < count; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        // Decided before the close below, which overwrites the descriptor it compares with.
        const bool isOut = fds[i].fd == outFd_;
        if (n > 0) {
            (isOut ? out_ : err_).append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            ::close(fds[i].fd);
            (isOut ? outFd_ : errFd_) = -1;
        }
    }
    return true;
}

bool GameProcess::WaitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (out_.find(text) == std::string::npos) {
        // Less than a millisecond left truncates to zero and counts as expired.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || outFd_ < 0) return false;
        Pump(std::min(left, std::chrono::milliseconds(100)));
    }
    return true;
}

void GameProcess::Signal(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
}

ProcessEnd GameProcess::Wait(std::chrono::milliseconds timeout) {
    // One deadline covers both loops. Draining comes before reaping because a child blocked on a
    // full pipe would never exit.
    const auto deadline = Clock::now() + timeout;
    while ((outFd_ >= 0 || errFd_ >= 0) && Clock::now() < deadline) Pump(std::chrono::milliseconds(100));
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        ::usleep(10000);
    }
    // The reaped number may go to another process, so Signal and the destructor must no longer use
    // it.
    pid_ = -1;
    ProcessEnd end;
    end.exited = WIFEXITED(status);
    // A failed execve shows as code 127 and signal 0; a kill after the timeout as code -1 and
    // signal 9.
    end.code = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.out = out_;
    end.err = err_;
    return end;
}

ProcessEnd RunGame(const std::vector<std::string>& arguments, const ProcessOptions& options,
                   std::chrono::milliseconds timeout) {
    GameProcess process(arguments, options);
    return process.Wait(timeout);
}

}  // namespace carmerge::testing
