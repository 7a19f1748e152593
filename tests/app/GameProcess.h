#pragma once
// The real executable as a child process, for tests of what only a whole process
// shows: signals, exit codes, file-size limits, two games on one folder. Its output
// is read through pipes; a child still running when its test ends is killed.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace carmerge::testing {

struct ProcessOptions {
    // Extra environment variables (NAME, value) on top of the test's own.
    std::vector<std::pair<std::string, std::string>> environment;
    // RLIMIT_FSIZE for the child, in bytes.
    std::optional<std::size_t> fileSizeLimit;
};

struct ProcessEnd {
    bool exited = false;  // ended through exit(); else killed by `signal`
    int code = -1;        // exit code when exited
    int signal = 0;       // the signal that ended it otherwise
    std::string out;
    std::string err;
};

class GameProcess {
public:
    // Starts the executable with these arguments (without the program name).
    explicit GameProcess(const std::vector<std::string>& arguments, const ProcessOptions& options = {});
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Reads until `text` shows on stdout; false when the process ends or the time runs
    // out first.
    bool WaitForOutput(std::string_view text, std::chrono::milliseconds timeout);
    const std::string& out() const { return out_; }

    void Signal(int signal);
    // Reads the rest and waits for the end; a child still running after `timeout` is
    // killed (and reported as killed by SIGKILL).
    ProcessEnd Wait(std::chrono::milliseconds timeout);

private:
    // Reads what is there within `wait`; false once both pipes are closed.
    bool Pump(std::chrono::milliseconds wait);

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string out_;
    std::string err_;
};

// Runs the executable to its end.
ProcessEnd RunGame(const std::vector<std::string>& arguments, const ProcessOptions& options = {},
                   std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Where the executable and the shipped designer data are.
std::string GameExecutable();
std::string ShippedDataRoot();

}  // namespace carmerge::testing
