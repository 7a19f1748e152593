#pragma once
// Named text files of the game: the file side of the companion plugin. The player
// document lives here in three copies, so every write must leave a copy either wholly
// old or wholly new, whatever happens to the process or the disk.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/services/Settings.h"

namespace engine {

class IStorage {
public:
    virtual ~IStorage() = default;
    // The text last stored under name; empty when there is none (or it cannot be read,
    // which is logged).
    virtual std::string Read(const std::string& name) = 0;
    // Stores text whole under name; false (and logged) when it could not be stored, in
    // which case the previous text under name is still there.
    virtual bool Write(const std::string& name, const std::string& text) = 0;
    // True when the storage can be written.
    virtual bool HasStorage() = 0;
};

// The data directory: the setting "data_dir" when set, else
// $XDG_DATA_HOME/<application_id>, else ~/.local/share/<application_id>.
std::filesystem::path DataDirectory(const Settings& settings,
                                    const Settings::EnvLookup& env = Settings::ProcessEnvironment);

// The system calls DesktopStorage makes to write a file. Each returns what the POSIX
// call returns (-1 with errno set on failure); a test derives to make one fail.
class FileOps {
public:
    virtual ~FileOps() = default;
    virtual ssize_t Write(int fd, const void* data, std::size_t size);
    virtual int Fsync(int fd);
    virtual int Rename(const char* from, const char* to);
};

// One file per name in a directory (created on demand). A write goes to a temporary
// file in the same directory, is flushed to disk, renamed over the target and the
// directory is flushed too; a failing step removes the temporary file and leaves the
// target untouched.
class DesktopStorage final : public IStorage {
public:
    explicit DesktopStorage(std::filesystem::path directory,
                            std::shared_ptr<FileOps> ops = std::make_shared<FileOps>());

    // Refuses names that could leave the directory: empty, ".", or holding "/", ".."
    // or a zero byte.
    static bool IsSafeName(const std::string& name);

    std::string Read(const std::string& name) override;
    bool Write(const std::string& name, const std::string& text) override;
    bool HasStorage() override;

    const std::filesystem::path& Directory() const { return directory_; }

private:
    struct StepFailure {
        const char* step;  // which call failed, for the log
        int error;         // its errno
    };
    std::optional<StepFailure> WriteTemporary(const std::filesystem::path& temp,
                                              const std::string& text);
    std::optional<StepFailure> SyncDirectory();
    static void LogFailure(const std::string& name, const StepFailure& failure);

    // The temporary and target paths of a name, built on its first write and kept, as
    // the same few names are written over and over.
    struct NamePaths {
        std::filesystem::path temp;
        std::filesystem::path target;
    };
    const NamePaths& PathsFor(const std::string& name);

    std::filesystem::path directory_;
    std::shared_ptr<FileOps> ops_;
    std::map<std::string, NamePaths, std::less<>> paths_;
};

// Files held in memory; a test can make writes fail.
class MemoryStorage final : public IStorage {
public:
    std::string Read(const std::string& name) override;
    bool Write(const std::string& name, const std::string& text) override;
    bool HasStorage() override { return hasStorage; }

    std::map<std::string, std::string> files;
    bool failWrites = false;  // every Write answers false and stores nothing
    bool hasStorage = true;
    int writeCount = 0;       // Write calls, failed ones included
};

}  // namespace engine
