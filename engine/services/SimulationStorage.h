#pragma once
// The store of a simulation or a benchmark: texts are kept in memory and never reach
// the disk while the run lasts, so hours of simulated play cost no file replaces. A
// name not yet written reads through to the data folder's storage, so a run starts from
// the player's saved game; SaveToStorage writes what the run stored back there, when
// the run was asked to keep it.
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "engine/services/Storage.h"

namespace engine {

class SimulationStorage final : public IStorage {
public:
    // folder: the storage read from for names not yet written, and written by SaveToStorage.
    explicit SimulationStorage(std::unique_ptr<IStorage> folder);

    StoredText Read(const std::string& name, std::size_t maxSize = kAnySize) override;
    bool Write(const std::string& name, const std::string& text) override;
    bool HasStorage() override { return true; }
    std::string Location() const override;

    // Writes every text stored in memory to the folder's storage, in the order the names
    // were first written; false when one of them failed (the folder keeps its text).
    bool SaveToStorage();

    long long writeCount() const { return writes_; }

private:
    struct Text {
        std::size_t order;  // when the name was first written
        std::string text;
    };
    std::unique_ptr<IStorage> folder_;
    std::map<std::string, Text, std::less<>> texts_;
    long long writes_ = 0;
};

}  // namespace engine
