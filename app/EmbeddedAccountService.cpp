/*
 * Runs the account service as a child process and turns its first output line into the address the
 * game uses. StartIfNeeded gathers the options from the settings and hands them to Start, which
 * writes the secret file, launches the child and waits for the port. Failures travel back as null
 * plus an error text, and the settings are changed only after a successful start. The returned
 * object owns the child, so destroying it stops the service.
 */
#include "app/EmbeddedAccountService.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/services/Settings.h"
#include "engine/services/Storage.h"

namespace carmerge {

namespace {

// Removes the secret's file when it goes out of scope, whatever happened.
struct SecretFile {
    // Empty means there is no file to remove, as when mkostemp failed.
    std::filesystem::path path;
    ~SecretFile() {
        if (!path.empty()) unlink(path.c_str());
    }
};

// A game that died between writing the secret and the service's port left its file;
// the folder's lock says no other game is starting a service from it now.
void RemoveLeftSecrets(const std::filesystem::path& folder) {
    std::error_code error;
    // With the error code overload, a folder that cannot be opened gives an end iterator, so the
    // loop is skipped instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().starts_with("account_service.secret-")) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

bool WriteSecret(const std::filesystem::path& folder, const std::string& secret, SecretFile& file,
                 std::string& error) {
    RemoveLeftSecrets(folder);
    // mkostemp replaces the six X in place, so pattern then holds the real name. The prefix must
    // match the one RemoveLeftSecrets looks for.
    std::string pattern = (folder / "account_service.secret-XXXXXX").string();
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);  // created 0600
    if (fd < 0) {
        error = "cannot create the secret's file in " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    // Set before the first write, so a failed write still gets its partial file removed by the
    // guard.
    file.path = pattern;
    std::size_t written = 0;
    // write may take only part of the data: if 16 of 40 bytes go first, the next call starts at
    // offset 16 with 24 left. An empty secret skips the loop and leaves an empty file.
    while (written < secret.size()) {
        const ssize_t n = write(fd, secret.data() + written, secret.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write the secret's file: " + std::string(std::strerror(errno));
            close(fd);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    close(fd);
    return true;
}

// The whole line must be a decimal number from 1 to 65535: "49152" passes, while "49152 ", "0" and
// "70000" give nullopt.
std::optional<int> PortOf(const std::string& line) {
    int port = 0;
    const char* end = line.data() + line.size();
    const auto [at, failure] = std::from_chars(line.data(), end, port);
    if (failure != std::errc() || at != end || port <= 0 || port > 65535) return std::nullopt;
    return port;
}

}  // namespace

std::filesystem::path EmbeddedAccountService::DefaultExecutable() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    // Two parent steps drop the file name and its folder: /opt/game/bin/app leads to
    // /opt/game/tools/account_service/account_service.
    return self.parent_path().parent_path() / "tools" / "account_service" / "account_service";
}

std::unique_ptr<EmbeddedAccountService> EmbeddedAccountService::StartIfNeeded(engine::Settings& settings) {
    if (!settings.GetString("account_api_host").empty()) return nullptr;
    Options options;
    const std::string configured = settings.GetString("account_service_path");
    options.executable = configured.empty() ? DefaultExecutable() : std::filesystem::path(configured);
    options.dataDir = engine::DataDirectory(settings);
    options.appKey = settings.GetString("account_app_key");
    options.appSecret = settings.GetString("account_app_secret");
    std::string error;
    auto service = Start(options, error);
    if (!service) {
        engine::Log().warn("Account service: not started ({}); the game plays offline", error);
        return nullptr;
    }
    settings.Set("account_api_host", service->Host(), "the embedded account service");
    if (settings.GetString("analytics_url").empty())
        settings.Set("analytics_url", service->Host() + "/analytics/events", "the embedded account service");
    engine::Log().info("Account service: started on {} (pid {})", service->Host(), service->Pid());
    return service;
}

std::unique_ptr<EmbeddedAccountService> EmbeddedAccountService::Start(const Options& options, std::string& error) {
    if (options.executable.empty()) {
        error = "no service executable known";
        return nullptr;
    }
    if (access(options.executable.c_str(), X_OK) != 0) {
        error = options.executable.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    if (const int failed = engine::MakePrivateFolder(options.dataDir)) {
        error = "cannot create " + options.dataDir.string() + ": " + std::strerror(failed);
        return nullptr;
    }
    // Declared here so the file outlives the wait for the port; every later return removes it.
    SecretFile secret;
    if (!WriteSecret(options.dataDir, options.appSecret, secret, error)) return nullptr;

    engine::ChildProcess::Options child;
    child.program = options.executable.string();
    child.arguments = {"--port", "0", "--db", (options.dataDir / "accounts.db").string(), "--app-key",
                       options.appKey, "--app-secret-file", secret.path.string(), "--exit-with-parent",
                       // The game's quit waits for the stop, which waits for idle connections.
                       "--keep-alive", "1"};
    child.stderrFile = options.dataDir / "account_service.log";
    auto process = engine::ChildProcess::Start(child, error);
    if (!process) return nullptr;

    // No line at all and a line that is not a port both leave port empty; line is kept to tell
    // them apart below.
    const std::optional<std::string> line = process->ReadLine(options.portLimit);
    std::optional<int> port = line ? PortOf(*line) : std::nullopt;
    if (!port) {
        // Stopping comes before the error text because its result supplies the exit code.
        const auto ending = process->Stop(options.stopGrace);
        if (!line && ending.exited) {
            error = "it ended with code " + std::to_string(ending.code) + " before it told its port (see " +
                    child.stderrFile.string() + ")";
        } else if (!line) {
            error = "it told no port within " + std::to_string(options.portLimit.count()) + " ms";
        } else {
            error = "its first line is not a port";
        }
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<EmbeddedAccountService>(new EmbeddedAccountService(std::move(process), *port, options.stopGrace));
}

EmbeddedAccountService::~EmbeddedAccountService() { Stop(); }

void EmbeddedAccountService::Stop() {
    // A null child_ marks the service as stopped; port_ and pid_ keep their old values afterwards.
    if (!child_) return;
    const auto ending = child_->Stop(grace_);
    if (ending.killed) engine::Log().warn("Account service: it did not stop on SIGTERM and was killed");
    child_.reset();
}

std::string EmbeddedAccountService::Host() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace carmerge
