#pragma once
// Named text files of the game: the file side of the companion plugin. The player
// document lives here in three copies, so every write must leave a copy either wholly
// old or wholly new, whatever happens to the process or the disk.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/services/Settings.h"

namespace engine {

// What a read found under a name. "Missing" and "unreadable" must stay apart: a copy
// that exists but cannot be read may hold the only good save, so its caller must not
// take it for a first start.
struct StoredText {
    enum class State {
        kFound,       // text is what is stored (possibly empty)
        kMissing,     // nothing is stored under the name
        kUnreadable,  // something is stored but could not be read; error says why
        kTooLarge,    // what is stored is longer than the caller accepts; not read
    };
    State state = State::kMissing;
    std::string text;
    int error = 0;  // the errno of an unreadable read

    bool Found() const { return state == State::kFound; }
    // The error as text ("Permission denied"); empty unless unreadable.
    std::string Reason() const;
};

class IStorage {
public:
    static constexpr std::size_t kAnySize = std::numeric_limits<std::size_t>::max();

    virtual ~IStorage() = default;
    // What is stored under name; a text longer than maxSize bytes is not read
    // (kTooLarge). Failures are logged.
    virtual StoredText Read(const std::string& name, std::size_t maxSize = kAnySize) = 0;
    // Stores text whole under name; false (and logged) when it could not be stored, in
    // which case the previous text under name is still there.
    virtual bool Write(const std::string& name, const std::string& text) = 0;
    // True when the storage can be written.
    virtual bool HasStorage() = 0;
    // Where the texts live, as the player would look for them (a folder).
    virtual std::string Location() const = 0;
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

// One file per name in a directory, created on demand and private to the player
// (folder 0700, files 0600). A write goes to a temporary file of its own process in
// the same directory, is flushed to disk, renamed over the target and the directory
// is flushed too; a failing step removes the temporary file and leaves the target
// untouched. A temporary file left by a process that died is removed by the next
// process that writes the name.
class DesktopStorage final : public IStorage {
public:
    explicit DesktopStorage(std::filesystem::path directory,
                            std::shared_ptr<FileOps> ops = std::make_shared<FileOps>());

    // Refuses names that could leave the directory: empty, ".", or holding "/", ".."
    // or a zero byte.
    static bool IsSafeName(const std::string& name);

    StoredText Read(const std::string& name, std::size_t maxSize = kAnySize) override;
    bool Write(const std::string& name, const std::string& text) override;
    bool HasStorage() override;
    std::string Location() const override { return directory_.string(); }

    const std::filesystem::path& Directory() const { return directory_; }

private:
    struct StepFailure {
        const char* step;  // which call failed, for the log
        int error;         // its errno
    };
    std::optional<StepFailure> EnsureDirectory();
    std::optional<StepFailure> WriteTemporary(const std::filesystem::path& temp,
                                              const std::string& text);
    std::optional<StepFailure> SyncDirectory();
    static void LogFailure(const std::string& name, const StepFailure& failure);
    void RemoveStaleTemporaries(const std::string& name) const;

    // The temporary and target paths of a name, built on its first write and kept, as
    // the same few names are written over and over. The temporary name carries the
    // process id, so they are built again in a forked child.
    struct NamePaths {
        std::filesystem::path temp;
        std::filesystem::path target;
    };
    const NamePaths& PathsFor(const std::string& name);

    std::filesystem::path directory_;
    std::shared_ptr<FileOps> ops_;
    std::map<std::string, NamePaths, std::less<>> paths_;
    pid_t pathsPid_ = 0;  // the process paths_ was built for
};

// Texts held in memory; a test can make reads or writes fail.
class MemoryStorage final : public IStorage {
public:
    StoredText Read(const std::string& name, std::size_t maxSize = kAnySize) override;
    bool Write(const std::string& name, const std::string& text) override;
    bool HasStorage() override { return hasStorage; }
    std::string Location() const override { return location; }

    std::map<std::string, std::string> files;
    std::map<std::string, int> readErrors;  // name -> the errno every Read of it fails with
    bool failWrites = false;                // every Write answers false and stores nothing
    bool hasStorage = true;
    std::string location = "memory";
    int readCount = 0;   // Read calls, failed ones included
    int writeCount = 0;  // Write calls, failed ones included
};

}  // namespace engine
