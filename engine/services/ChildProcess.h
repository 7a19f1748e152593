#pragma once
// A program the game runs beside itself (the embedded account service): started with
// an argument vector (no shell reads it), its stdout on a pipe the game reads lines
// from with a time limit, its stderr appended to a file, and stopped with SIGTERM, then
// SIGKILL when it does not go within a grace time. The destructor stops it too, so a
// child never outlives its owner's scope. POSIX only; main thread only.
//
//   std::string error;
//   auto child = ChildProcess::Start({"/usr/bin/service", {"--port", "0"}}, error);
//   if (child) if (auto line = child->ReadLine(std::chrono::seconds(5))) ...;
//   child->Stop(std::chrono::seconds(2));
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ChildProcess {
public:
    struct Options {
        std::string program;  // a path; not looked up in PATH
        std::vector<std::string> arguments;  // without the program name
        // Where the child's stderr goes (appended, created 0600); empty: /dev/null.
        std::filesystem::path stderrFile;
    };

    // How a stopped child ended.
    struct Ending {
        bool exited = false;  // through exit(); else killed by `signal`
        int code = -1;
        int signal = 0;
        bool killed = false;  // it outlived SIGTERM's grace time and got SIGKILL
    };

    // Starts the program; null with `error` set when it cannot be started (no such
    // file, not executable, no pipe).
    static std::unique_ptr<ChildProcess> Start(const Options& options, std::string& error);

    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of the child's stdout without its newline; nothing when `limit`
    // passes first or the child closes its stdout (it ended).
    std::optional<std::string> ReadLine(std::chrono::milliseconds limit);

    // SIGTERM, up to `grace` for it to end, then SIGKILL; waits for it and reaps it.
    // A second call answers the first ending.
    Ending Stop(std::chrono::milliseconds grace = std::chrono::seconds(3));

    // Whether it still runs (reaps it when it has ended on its own).
    bool Running();
    pid_t Pid() const { return pid_; }

private:
    ChildProcess(pid_t pid, int outFd) : pid_(pid), outFd_(outFd) {}
    // Reaps the child without waiting; true when it has ended.
    bool Reap(bool wait);

    pid_t pid_ = -1;
    int outFd_ = -1;
    std::string buffered_;  // read from stdout after the last line handed out
    std::optional<Ending> ending_;
};

}  // namespace engine
