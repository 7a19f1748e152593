#pragma once
// One running game per data folder: an exclusive flock on a lock file inside it, held
// while the object lives. A second process on the same folder is refused; the kernel
// drops the lock when the holder ends, even by a crash, so a stale file never blocks.
// The file is opened close-on-exec, so child processes do not keep the folder locked.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class DataFolderLock {
public:
    static constexpr const char* kFileName = "instance.lock";

    // Creates the folder when it is missing and locks it; nothing with `error` when
    // another process holds it (the message says the folder is in use, and by which
    // process when known) or when the folder or its lock file cannot be used.
    static std::optional<DataFolderLock> Acquire(const std::filesystem::path& folder, std::string& error);

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    const std::filesystem::path& folder() const { return folder_; }

private:
    DataFolderLock(std::filesystem::path folder, int fd) : folder_(std::move(folder)), fd_(fd) {}
    void Release();

    std::filesystem::path folder_;
    int fd_ = -1;
};

}  // namespace engine
