/*
 * Takes an exclusive, non-blocking flock on a file in the data folder and ties it to an object's
 * life. Acquire creates the folder, opens the file, locks it and only then writes its process id,
 * which a refused process reads to name the holder. The open descriptor carries the lock: a move
 * hands it over and Release closes it.
 */
#include "engine/services/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

namespace engine {

namespace {

// The holder's process id as it wrote it, or empty.
std::string ReadHolder(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return {};
    std::string_view id(text, static_cast<std::size_t>(n));
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.remove_suffix(1);
    // Content other than digits counts as unknown, so "4711\n" gives "4711" and "47x" gives
    // nothing.
    for (char c : id)
        if (c < '0' || c > '9') return {};
    return std::string(id);
}

// The holder's id helps whoever has to find the other game; failing to write it
// changes nothing about the lock itself.
void WriteHolder(int fd) {
    const std::string id = std::to_string(::getpid()) + "\n";
    // Emptied first, as "97\n" written over "12345\n" would leave "97\n45\n", which ReadHolder
    // rejects.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, id.data(), id.size(), 0);
    }
}

}  // namespace

std::optional<DataFolderLock> DataFolderLock::Acquire(const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        error = "cannot use the data folder " + folder.string() + ": " +
                (ec ? ec.message() : std::string("not a folder"));
        return std::nullopt;
    }
    const std::filesystem::path file = folder / kFileName;
    // No O_TRUNC: the lock is not held yet, and truncating would wipe the holder's id.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open the lock file " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    int status;
    do {
        status = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (status != 0 && errno == EINTR);
    if (status != 0) {
        // Saved at once, as the calls below may change errno.
        const int cause = errno;
        if (cause == EWOULDBLOCK) {
            const std::string holder = ReadHolder(fd);
            error = "the data folder " + folder.string() + " is in use by " +
                    (holder.empty() ? std::string("another process") : "process " + holder);
        } else {
            error = "cannot lock the data folder " + folder.string() + ": " + std::strerror(cause);
        }
        ::close(fd);
        return std::nullopt;
    }
    WriteHolder(fd);
    return DataFolderLock(folder, fd);
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : folder_(std::move(other.folder_)), fd_(other.fd_) {
    // Keeps the moved-from destructor from closing the descriptor this object now owns.
    other.fd_ = -1;
}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far must go first, or its descriptor would stay open and locked with no
        // owner.
        Release();
        folder_ = std::move(other.folder_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

DataFolderLock::~DataFolderLock() { Release(); }

void DataFolderLock::Release() {
    // Closing drops the lock; the file stays, so the next game locks the same inode.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace engine
