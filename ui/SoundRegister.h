#pragma once
// The clips one scene brings: registers its pairs with the SoundManager when it becomes
// active and, when IsAutomaticClear is set, removes them again when it becomes inactive.
#include <filesystem>
#include <vector>

#include "engine/core/Component.h"
#include "engine/services/Audio.h"
#include "ui/SoundEnums.h"

struct SoundProperties {
    SoundId _SoundId = SoundId::None;
    engine::AudioClip _AudioClip;
};

struct MusicProperties {
    MusicId _MusicId = MusicId::None;
    engine::AudioClip _AudioClip;
};

class SoundRegister : public engine::Component {
public:
    // Registers every pair when a SoundManager exists.
    void OnEnable() override;
    // Unregisters every pair when IsAutomaticClear.
    void OnDisable() override;

    // Removes this register's pairs from the SoundManager.
    void Clear();

    // Fills soundItems and musicItems from the "sounds" and "music" tables of a designer
    // file ({"MergeCompleted": ["merge_a", "merge_b"], ...}); throws engine::DataError
    // naming the file and field on an unknown id or a malformed entry.
    void LoadItems(const std::filesystem::path& file);

    std::vector<SoundProperties> soundItems;
    std::vector<MusicProperties> musicItems;
    bool IsAutomaticClear = false;
};
