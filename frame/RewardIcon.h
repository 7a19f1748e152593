#pragma once
// Reward pictures by RewardId (lucky-wheel slices, reward panels). Designer data from
// the "RewardIcon" section of data/icons.json; rows are searched in order.
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/RewardId.h"
#include "engine/data/DataLoader.h"
#include "engine/ui/Widgets.h"

struct RewardIconProperty {
    RewardId Id = RewardId::X5RewardCoins;
    engine::Sprite Icon;
};

class RewardIcon {
public:
    // The icon of the first row with that id; null when none matches.
    const engine::Sprite* GetIcon(RewardId id) const;

    // Loads the section from data/icons.json under the data root.
    static RewardIcon Load();
    // Throws engine::DataError naming the file and field when the section is missing,
    // empty or malformed, or a row names an unknown reward.
    static RewardIcon LoadFile(const std::filesystem::path& file);
    static RewardIcon Parse(const nlohmann::json& object, const engine::DataContext& at);

    // The id of a reward name ("X5RewardCoins", "Diamonds", "SpeedUp", "Box", "Cash");
    // throws engine::DataError at `at` for any other text.
    static RewardId ParseId(const nlohmann::json& value, const engine::DataContext& at);

    std::vector<RewardIconProperty> _RewardIconProperties;
};
