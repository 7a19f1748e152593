/*
 * Stores named texts as private files in one data folder, so that a crash or full disk leaves the
 * old text or the whole new one. Write makes sure the folder exists, fills a temporary file beside
 * the target, flushes it, renames it over the target and then flushes the folder. Each step
 * returns a StepFailure with its errno, and Write logs it with the file's name. Read separates
 * "nothing stored" from "cannot be read", so a caller need not mistake a failure for a new game.
 * MemoryStorage gives the same answers from a map.
 */
#include "engine/services/Storage.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::string ErrorText(int error) { return std::system_category().message(error); }


// A descriptor that is closed when it goes out of scope; Close() reports the result
// where it matters (the temporary file of a write).
class FileDescriptor {
public:
    // Takes ownership of the descriptor. A negative value from a failed open is accepted and never
    // closed by the destructor.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // The descriptor is forgotten even when close reports an error. Closing the same number again
    // in the destructor could hit a file that was opened in the meantime.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Only the owner gets access to the folder and its files. The process umask can take further bits
// away but not add any.
constexpr mode_t kDirectoryMode = 0700;
constexpr mode_t kFileMode = 0600;

}  // namespace

std::string StoredText::Reason() const { return state == State::kUnreadable ? ErrorText(error) : std::string(); }

void DesktopStorage::LogFailure(const std::string& name, const StepFailure& failure) {
    Log().error("Storage: cannot write '{}': {} failed: {}", name, failure.step,
                ErrorText(failure.error));
}

// The first usable source wins: data_dir as given, then an absolute XDG_DATA_HOME, then HOME, then
// a folder relative to the working directory. With only HOME=/home/sam set and no application_id,
// the result is /home/sam/.local/share/carmerge. An empty env function is allowed and acts as if
// neither variable were set.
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

// Keeps each name a single entry inside the data folder: "save.json" passes, while "a/b", ".." and
// also "a..b" are refused. A NUL is refused because c_str() would end the path there and open a
// different file.
bool DesktopStorage::IsSafeName(const std::string& name) {
    return !name.empty() && name != "." && name.find('/') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

StoredText DesktopStorage::Read(const std::string& name, std::size_t maxSize) {
    auto unreadable = [&name](int error) {
        Log().error("Storage: cannot read '{}': {}", name, ErrorText(error));
        return StoredText{StoredText::State::kUnreadable, {}, error};
    };
    if (!IsSafeName(name)) {
        Log().error("Storage: refused to read the unsafe name '{}'", name);
        return StoredText{StoredText::State::kUnreadable, {}, EINVAL};
    }
    const std::filesystem::path path = directory_ / name;
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    // The constructor only stores the number, so errno still belongs to open when it is read
    // below.
    FileDescriptor file(fd);
    // Only "no such file" means nothing is stored; any other failure may hide a good copy.
    if (!file.IsOpen()) return errno == ENOENT ? StoredText{} : unreadable(errno);

    auto tooLarge = [&name, maxSize] {
        Log().error("Storage: '{}' is longer than {} bytes; not read", name, maxSize);
        return StoredText{StoredText::State::kTooLarge, {}, 0};
    };
    StoredText result{StoredText::State::kFound, {}, 0};
    struct stat info {};
    // The size is a shortcut for an early refusal and a single allocation. If fstat fails or this
    // is no regular file, the loop below still enforces the limit.
    if (::fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode)) {
        if (static_cast<std::uintmax_t>(info.st_size) > maxSize) return tooLarge();
        result.text.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[16384];
    // The text never grows past maxSize, so the subtraction in the size check cannot wrap. With a
    // limit of 20000, a first read of 16384 bytes leaves 3616, and a following read of 4000 is
    // refused.
    for (;;) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return unreadable(errno);
        }
        // The file may have grown since fstat.
        if (static_cast<std::size_t>(got) > maxSize - result.text.size()) return tooLarge();
        result.text.append(buffer, static_cast<std::size_t>(got));
    }
    return result;
}

bool DesktopStorage::Write(const std::string& name, const std::string& text) {
    if (!IsSafeName(name)) {
        Log().error("Storage: refused to write the unsafe name '{}'", name);
        return false;
    }
    // The folder must exist before PathsFor runs, since that scans it for leftovers.
    if (std::optional<StepFailure> failure = EnsureDirectory()) {
        LogFailure(name, *failure);
        return false;
    }

    const NamePaths& paths = PathsFor(name);
    const std::filesystem::path& temp = paths.temp;
    const std::filesystem::path& target = paths.target;
    std::optional<StepFailure> failure = WriteTemporary(temp, text);
    // Both paths are in the same folder, so rename can replace the target in one step: a reader
    // sees the old text or the new one, never a part.
    if (!failure && ops_->Rename(temp.c_str(), target.c_str()) != 0) {
        failure = StepFailure{"rename", errno};
    }
    // The errno of the failed step is already stored in failure, so the unlink cannot overwrite it
    // before it is logged.
    if (failure) {
        ::unlink(temp.c_str());
        LogFailure(name, *failure);
        return false;
    }
    // The new text is in place, but until the directory entry is on disk a power
    // cut could still bring the old one back; report that honestly.
    failure = SyncDirectory();
    // False here does not mean the old text is still in place: Read already returns the new one.
    if (failure) {
        LogFailure(name, *failure);
        return false;
    }
    return true;
}

// Builds the two paths of a name once and caches them, so the scan for leftovers runs once per
// name and process. A forked child has another pid and starts with an empty cache, or it would
// write to its parent's temporary file. The returned reference survives later insertions because
// std::map does not move its elements.
const DesktopStorage::NamePaths& DesktopStorage::PathsFor(const std::string& name) {
    const pid_t pid = ::getpid();
    if (pid != pathsPid_) {
        paths_.clear();
        pathsPid_ = pid;
    }
    if (auto it = paths_.find(name); it != paths_.end()) return it->second;
    RemoveStaleTemporaries(name);
    // Two processes writing the same folder must never share a temporary file.
    NamePaths paths{directory_ / ("." + name + "." + std::to_string(pid) + ".tmp"), directory_ / name};
    return paths_.emplace(name, std::move(paths)).first->second;
}

void DesktopStorage::RemoveStaleTemporaries(const std::string& name) const {
    // Earlier versions used one temporary name for every process.
    const std::string shared = "." + name + ".tmp";
    const std::string prefix = "." + name + ".";
    const std::string_view suffix = ".tmp";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
        const std::string file = entry.path().filename().string();
        bool stale = file == shared;
        // The size check keeps prefix and suffix from overlapping and leaves at least one
        // character for the pid. For "save.json" and ".save.json.4242.tmp", 11 characters of
        // prefix and 4 of suffix leave "4242".
        if (!stale && file.size() > prefix.size() + suffix.size() && file.starts_with(prefix) &&
            file.ends_with(suffix)) {
            const char* first = file.data() + prefix.size();
            const char* last = file.data() + file.size() - suffix.size();
            pid_t owner = 0;
            // The whole middle part must be a positive number. Signal 0 sends nothing and only
            // asks whether the process exists; just ESRCH proves it is gone, as EPERM means it
            // runs under another user.
            const auto [end, parsed] = std::from_chars(first, last, owner);
            // A live owner may be writing it right now.
            stale = parsed == std::errc() && end == last && owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH;
        }
        // A failed removal is ignored, since a leftover does not stop the coming write.
        if (stale) std::filesystem::remove(entry.path(), error);
    }
}

std::optional<DesktopStorage::StepFailure> DesktopStorage::WriteTemporary(
    const std::filesystem::path& temp, const std::string& text) {
    FileDescriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode));
    if (!file.IsOpen()) return StepFailure{"open of the temporary file", errno};
    const char* data = text.data();
    std::size_t left = text.size();
    // write may take fewer bytes than asked. If it takes 4096 of 10000, the pointer moves on by
    // 4096 and the next round offers the other 5904.
    while (left > 0) {
        const ssize_t wrote = ops_->Write(file.Get(), data, left);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return StepFailure{"write", errno};
        // A write that makes no progress would loop for ever; treat it as a full disk.
        if (wrote == 0) return StepFailure{"write", ENOSPC};
        data += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
    // The content must be on disk before the caller renames the file. Otherwise a power cut could
    // leave the target's name on an empty or partial text.
    if (ops_->Fsync(file.Get()) != 0) return StepFailure{"fsync", errno};
    // Closed by hand because some file systems report a write error only at close, and the
    // destructor would drop it.
    if (file.Close() != 0) return StepFailure{"close", errno};
    return std::nullopt;
}

std::optional<DesktopStorage::StepFailure> DesktopStorage::SyncDirectory() {
    FileDescriptor directory(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.IsOpen()) return StepFailure{"open of the directory", errno};
    if (ops_->Fsync(directory.Get()) != 0) return StepFailure{"fsync of the directory", errno};
    return std::nullopt;
}

std::optional<DesktopStorage::StepFailure> DesktopStorage::EnsureDirectory() {
    // The usual case, the folder already there, costs two calls and no allocation.
    auto made = [this]() -> std::optional<StepFailure> {
        if (::mkdir(directory_.c_str(), kDirectoryMode) == 0) return std::nullopt;
        // EEXIST says only that the name is taken, so the stat below checks that it is a folder.
        // An existing folder keeps the permissions it has.
        if (errno != EEXIST) return StepFailure{"creation of the folder", errno};
        struct stat info {};
        if (::stat(directory_.c_str(), &info) != 0) return StepFailure{"creation of the folder", errno};
        if (!S_ISDIR(info.st_mode)) return StepFailure{"creation of the folder", ENOTDIR};
        return std::nullopt;
    };
    std::optional<StepFailure> failure = made();
    // ENOENT points to a missing parent, the one failure worth repairing here. Success and other
    // errors go straight back.
    if (!failure || failure->error != ENOENT) return failure;
    // The parents are ordinary folders; only the data folder itself is private.
    std::error_code error;
    std::filesystem::path folder = directory_.lexically_normal();
    // "/data/game/" has no filename, so one step up gives "/data/game" and the next "/data".
    // Without this, create_directories would make the data folder itself, with default permissions
    // instead of kDirectoryMode.
    if (!folder.has_filename()) folder = folder.parent_path();  // a trailing "/"
    const std::filesystem::path parent = folder.parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    if (error) return StepFailure{"creation of the folder", error.value()};
    return made();
}

// Creates the folder if it can, so asking has a side effect. EnsureDirectory returns an empty
// optional on success, hence the negation.
bool DesktopStorage::HasStorage() {
    return !EnsureDirectory() && ::access(directory_.c_str(), W_OK) == 0;
}

// The counter includes reads that fail. An entry in readErrors wins over a stored text of the same
// name, so a file can be made unreadable without removing it.
StoredText MemoryStorage::Read(const std::string& name, std::size_t maxSize) {
    ++readCount;
    if (auto error = readErrors.find(name); error != readErrors.end()) {
        return StoredText{StoredText::State::kUnreadable, {}, error->second};
    }
    auto it = files.find(name);
    if (it == files.end()) return StoredText{};
    if (it->second.size() > maxSize) return StoredText{StoredText::State::kTooLarge, {}, 0};
    return StoredText{StoredText::State::kFound, it->second, 0};
}

// Counts attempts, including those refused by failWrites, which leave the earlier text untouched.
bool MemoryStorage::Write(const std::string& name, const std::string& text) {
    ++writeCount;
    if (failWrites) return false;
    files[name] = text;
    return true;
}

}  // namespace engine
