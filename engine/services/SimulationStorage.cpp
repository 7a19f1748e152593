/*
 * Keeps written texts in a map in front of another storage, which Read falls back to for names not
 * in the map. Write touches only the map, and SaveToStorage later passes its content on.
 */
#include "engine/services/SimulationStorage.h"

#include <algorithm>
#include <vector>

namespace engine {

SimulationStorage::SimulationStorage(std::unique_ptr<IStorage> folder) : folder_(std::move(folder)) {}

StoredText SimulationStorage::Read(const std::string& name, std::size_t maxSize) {
    const auto it = texts_.find(name);
    if (it == texts_.end()) return folder_->Read(name, maxSize);
    if (it->second.text.size() > maxSize) return StoredText{StoredText::State::kTooLarge, {}, 0};
    return StoredText{StoredText::State::kFound, it->second.text, 0};
}

bool SimulationStorage::Write(const std::string& name, const std::string& text) {
    ++writes_;
    // The current size is the order number: the first name gets 0, the second 1. A name already
    // present keeps its old number.
    auto [it, added] = texts_.try_emplace(name, Text{texts_.size(), {}});
    // Into the text already there: once grown, a save allocates nothing.
    it->second.text.assign(text);
    return true;
}

std::string SimulationStorage::Location() const { return folder_->Location() + " (in memory)"; }

bool SimulationStorage::SaveToStorage() {
    std::vector<const std::pair<const std::string, Text>*> ordered;
    for (const auto& entry : texts_) ordered.push_back(&entry);
    // The first copy first, as a save on disk writes them.
    std::sort(ordered.begin(), ordered.end(),
              [](const auto* a, const auto* b) { return a->second.order < b->second.order; });
    bool saved = true;
    // The write stands before the &&, so one failure does not skip the remaining texts.
    for (const auto* entry : ordered) saved = folder_->Write(entry->first, entry->second.text) && saved;
    return saved;
}

}  // namespace engine
