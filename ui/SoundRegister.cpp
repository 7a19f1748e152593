/*
 * Turns designer tables of clip names into pairs of id and clip, and hands them to the
 * SoundManager when the component is enabled. LoadItems only fills the two lists, so it has to run
 * before OnEnable for the pairs to be registered. Clear walks the same lists, so replacing them in
 * between would leave the earlier registrations in place.
 */
#include "ui/SoundRegister.h"

#include <string>

#include "engine/data/DataLoader.h"
#include "ui/SoundManager.h"

namespace {

// The index of `name` in the table, or -1.
template <std::size_t N>
int IndexOf(const std::array<std::string_view, N>& names, const std::string& name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// Reads {"IdName": ["clip", ...], ...} into (id, clip) pairs; the table may be absent.
template <class Id, class Pair, std::size_t N>
void ReadTable(const nlohmann::json& doc, std::string_view field, const std::array<std::string_view, N>& names,
               const engine::DataContext& file, std::vector<Pair>& out) {
    const nlohmann::json* table = engine::FindMember(doc, field, file);
    if (!table) return;
    const engine::DataContext at = file.Field(field);
    if (!table->is_object()) at.Fail("expected an object");
    for (const auto& [name, clips] : table->items()) {
        const int id = IndexOf(names, name);
        // Index 0 is "None", which is refused just like the -1 of an unknown name;
        // "MergeCompleted" gives 2 and passes.
        if (id <= 0) at.Field(name).Fail("unknown id");
        for (const std::string& clip : engine::As<std::vector<std::string>>(clips, at.Field(name))) {
            out.push_back({static_cast<Id>(id), engine::AudioClip{clip}});
        }
    }
}

}  // namespace

void SoundRegister::OnEnable() {
    SoundManager* manager = SoundManager::InstanceAwake();
    if (!manager) return;
    for (const SoundProperties& item : soundItems) manager->RegisterSound(item._SoundId, item._AudioClip);
    for (const MusicProperties& item : musicItems) manager->RegisterMusic(item._MusicId, item._AudioClip);
}

void SoundRegister::OnDisable() {
    if (IsAutomaticClear) Clear();
}

void SoundRegister::Clear() {
    // Without a manager there is no table left to remove from.
    SoundManager* manager = SoundManager::Instance();
    if (!manager) return;
    for (const SoundProperties& item : soundItems) manager->RemoveSound(item._SoundId, item._AudioClip);
    for (const MusicProperties& item : musicItems) manager->RemoveMusic(item._MusicId, item._AudioClip);
}

void SoundRegister::LoadItems(const std::filesystem::path& file) {
    const engine::DataContext context = engine::DataContext::ForFile(file);
    const nlohmann::json doc = engine::LoadJsonFile(file);
    // Both tables are read into locals first, so an error in either one leaves the current lists
    // unchanged.
    std::vector<SoundProperties> sounds;
    std::vector<MusicProperties> music;
    ReadTable<SoundId>(doc, "sounds", SoundEnums::SoundName, context, sounds);
    ReadTable<MusicId>(doc, "music", SoundEnums::MusicName, context, music);
    soundItems = std::move(sounds);
    musicItems = std::move(music);
}
