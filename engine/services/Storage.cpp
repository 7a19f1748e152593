#include "engine/services/Storage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::string ErrorText(int error) { return std::system_category().message(error); }


// A descriptor that is closed when it goes out of scope; Close() reports the result
// where it matters (the temporary file of a write).
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

}  // namespace

void DesktopStorage::LogFailure(const std::string& name, const StepFailure& failure) {
    Log().error("Storage: cannot write '{}': {} failed: {}", name, failure.step,
                ErrorText(failure.error));
}

std::filesystem::path DataDirectory(const Settings& settings, const Settings::EnvLookup& env) {
    const std::string configured = settings.GetString("data_dir");
    if (!configured.empty()) return configured;

    std::string applicationId = settings.GetString("application_id");
    if (applicationId.empty()) applicationId = "carmerge";
    const std::string xdgDataHome = env ? env("XDG_DATA_HOME").value_or("") : "";
    // XDG asks to ignore a relative XDG_DATA_HOME.
    if (!xdgDataHome.empty() && xdgDataHome.front() == '/') {
        return std::filesystem::path(xdgDataHome) / applicationId;
    }
    const std::string home = env ? env("HOME").value_or("") : "";
    if (!home.empty()) return std::filesystem::path(home) / ".local" / "share" / applicationId;
    Log().warn("Storage: neither XDG_DATA_HOME nor HOME is set; using ./{}", applicationId);
    return std::filesystem::path(applicationId);
}

ssize_t FileOps::Write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int FileOps::Fsync(int fd) { return ::fsync(fd); }
int FileOps::Rename(const char* from, const char* to) { return ::rename(from, to); }

DesktopStorage::DesktopStorage(std::filesystem::path directory, std::shared_ptr<FileOps> ops)
    : directory_(std::move(directory)), ops_(std::move(ops)) {}

bool DesktopStorage::IsSafeName(const std::string& name) {
    return !name.empty() && name != "." && name.find('/') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

std::string DesktopStorage::Read(const std::string& name) {
    if (!IsSafeName(name)) {
        Log().error("Storage: refused to read the unsafe name '{}'", name);
        return {};
    }
    const std::filesystem::path path = directory_ / name;
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen()) {
        if (errno != ENOENT) {
            Log().error("Storage: cannot read '{}': {}", name, ErrorText(errno));
        }
        return {};
    }
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            Log().error("Storage: cannot read '{}': {}", name, ErrorText(errno));
            return {};
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

bool DesktopStorage::Write(const std::string& name, const std::string& text) {
    if (!IsSafeName(name)) {
        Log().error("Storage: refused to write the unsafe name '{}'", name);
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(directory_, error);
    if (error) {
        Log().error("Storage: cannot write '{}': cannot create {}: {}", name, directory_.string(),
                    error.message());
        return false;
    }

    const NamePaths& paths = PathsFor(name);
    const std::filesystem::path& temp = paths.temp;
    const std::filesystem::path& target = paths.target;
    std::optional<StepFailure> failure = WriteTemporary(temp, text);
    if (!failure && ops_->Rename(temp.c_str(), target.c_str()) != 0) {
        failure = StepFailure{"rename", errno};
    }
    if (failure) {
        ::unlink(temp.c_str());
        LogFailure(name, *failure);
        return false;
    }
    // The new text is in place, but until the directory entry is on disk a power
    // cut could still bring the old one back; report that honestly.
    failure = SyncDirectory();
    if (failure) {
        LogFailure(name, *failure);
        return false;
    }
    return true;
}

const DesktopStorage::NamePaths& DesktopStorage::PathsFor(const std::string& name) {
    if (auto it = paths_.find(name); it != paths_.end()) return it->second;
    // One fixed temporary name per file, so a crash mid-write leaves at most one
    // leftover, which the next write of that name replaces.
    NamePaths paths{directory_ / ("." + name + ".tmp"), directory_ / name};
    return paths_.emplace(name, std::move(paths)).first->second;
}

std::optional<DesktopStorage::StepFailure> DesktopStorage::WriteTemporary(
    const std::filesystem::path& temp, const std::string& text) {
    FileDescriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.IsOpen()) return StepFailure{"open of the temporary file", errno};
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t wrote = ops_->Write(file.Get(), data, left);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return StepFailure{"write", errno};
        // A write that makes no progress would loop for ever; treat it as a full disk.
        if (wrote == 0) return StepFailure{"write", ENOSPC};
        data += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
    if (ops_->Fsync(file.Get()) != 0) return StepFailure{"fsync", errno};
    if (file.Close() != 0) return StepFailure{"close", errno};
    return std::nullopt;
}

std::optional<DesktopStorage::StepFailure> DesktopStorage::SyncDirectory() {
    FileDescriptor directory(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.IsOpen()) return StepFailure{"open of the directory", errno};
    if (ops_->Fsync(directory.Get()) != 0) return StepFailure{"fsync of the directory", errno};
    return std::nullopt;
}

bool DesktopStorage::HasStorage() {
    std::error_code error;
    std::filesystem::create_directories(directory_, error);
    return !error && ::access(directory_.c_str(), W_OK) == 0;
}

std::string MemoryStorage::Read(const std::string& name) {
    auto it = files.find(name);
    return it == files.end() ? std::string() : it->second;
}

bool MemoryStorage::Write(const std::string& name, const std::string& text) {
    ++writeCount;
    if (failWrites) return false;
    files[name] = text;
    return true;
}

}  // namespace engine
