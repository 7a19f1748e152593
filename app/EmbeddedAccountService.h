#pragma once
// The account service a fresh machine plays against: when no service address is set
// (account_api_host empty), the game runs the reference service beside itself as a
// child process on a free loopback port, with its database in the player's data
// folder, and points the settings at it before the game's first request. A configured
// address uses that service and starts nothing.
//
// The child: <account_service_path>, else <dir of this executable>/../tools/
// account_service/account_service, run as
//   --port 0 --db <data>/accounts.db --app-key <key> --app-secret-file <file> --exit-with-parent
// The secret travels in a 0600 file of the data folder, removed as soon as the service
// printed its port (the first line of its stdout, awaited up to portLimit); it is never
// on a command line and never logged. The service logs to <data>/account_service.log.
// It is stopped (SIGTERM, then SIGKILL after stopGrace) when this object goes; it also
// ends on its own when the game dies (--exit-with-parent).
//
// A missing executable or a failed start logs one warning and the game goes on
// offline: its account requests fail through their own failure paths.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/services/ChildProcess.h"

namespace engine {
class Settings;
}

namespace carmerge {

class EmbeddedAccountService {
public:
    struct Options {
        std::filesystem::path executable;
        std::filesystem::path dataDir;
        std::string appKey;
        std::string appSecret;
        std::chrono::milliseconds portLimit{5000};
        std::chrono::milliseconds stopGrace{3000};
    };

    // <dir of /proc/self/exe>/../tools/account_service/account_service.
    static std::filesystem::path DefaultExecutable();

    // Starts the service when account_api_host is empty and sets account_api_host (and
    // analytics_url, when it is empty, to the service's collector). Null when an address
    // is configured, or when the service could not be started (one warning logged).
    static std::unique_ptr<EmbeddedAccountService> StartIfNeeded(engine::Settings& settings);

    // Starts the service and waits for its port; null with `error` set when it fails.
    static std::unique_ptr<EmbeddedAccountService> Start(const Options& options, std::string& error);

    ~EmbeddedAccountService();
    EmbeddedAccountService(const EmbeddedAccountService&) = delete;
    EmbeddedAccountService& operator=(const EmbeddedAccountService&) = delete;

    // Stops the child and reaps it; a second call does nothing.
    void Stop();

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>".
    std::string Host() const;
    pid_t Pid() const { return pid_; }

private:
    EmbeddedAccountService(std::unique_ptr<engine::ChildProcess> child, int port, std::chrono::milliseconds grace)
        : child_(std::move(child)), port_(port), pid_(child_->Pid()), grace_(grace) {}

    std::unique_ptr<engine::ChildProcess> child_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::chrono::milliseconds grace_;
};

}  // namespace carmerge
