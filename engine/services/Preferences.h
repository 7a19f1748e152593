#pragma once
// The engine's key-value preferences: small values kept beside the game outside the
// player document. The game itself only ever clears them (a debug control); the
// player document is not one of them.
#include <filesystem>
#include <map>
#include <string>

namespace engine {

class IPreferences {
public:
    virtual ~IPreferences() = default;
    // Deletes every entry.
    virtual void DeleteAll() = 0;
};

// Preferences kept in one file (preferences.json in the data directory); deleting
// them all removes the file. A missing file is an empty set.
class DesktopPreferences final : public IPreferences {
public:
    explicit DesktopPreferences(std::filesystem::path file);

    void DeleteAll() override;

    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
};

// Entries in memory, for tests.
class MemoryPreferences final : public IPreferences {
public:
    void DeleteAll() override { entries.clear(); }

    std::map<std::string, std::string> entries;
};

}  // namespace engine
