#pragma once
// The lucky wheel's slices in wheel order (each a reward kind, its amount, its weight in
// the draw and its picture) and how the wheel turns: degrees per frame, whole turns
// added to every spin, the number of equal parts drawn on the wheel. Designer data from
// data/wheel.json; read-only once loaded.
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/RewardId.h"
#include "engine/data/DataLoader.h"
#include "engine/ui/Widgets.h"

namespace engine {
class RandomSource;
}

struct WheelLuckyProperty {
    RewardId Id = RewardId::X5RewardCoins;
    int Quantity = 0;  // seconds (x5 coins, speed-up), diamonds, or boxes
    int Percent = 0;   // weight in the draw (not a share of 100)
    engine::Sprite Icon;
};

class WheelLuckyData {
public:
    int GetSize() const { return static_cast<int>(_WheelLuckyProperties.size()); }
    // The weighted draw: r uniform in [0, total weight); the first slice whose running
    // sum of weights is at least r wins, so the first slice also takes r = 0.
    RewardId GetRandomReward() const;
    RewardId GetRandomReward(engine::RandomSource& random) const;
    // Index of the first slice paying `id`; 0 when none does.
    int GetIndexReward(RewardId id) const;
    // Quantity of the first slice paying `id`; with none, that of a slice drawn uniformly.
    int GetQuantity(RewardId id) const;
    // Icon of the first slice paying `id`; null when none does.
    const engine::Sprite* GetIcon(RewardId id) const;
    // By slice index: null / 0 beyond the last slice.
    const engine::Sprite* GetIcon(int index) const;
    int GetQuantity(int index) const;

    static WheelLuckyData Load();
    // Throws engine::DataError naming the file and field for: no slices, a reward the
    // wheel cannot pay (Cash or an unknown name), a quantity or weight not above 0, more
    // slices than parts, parts that do not divide the circle, no whole turn per spin,
    // or a speed not below half a part (the last step could then leave the slice).
    static WheelLuckyData LoadFile(const std::filesystem::path& file);
    static WheelLuckyData Parse(const nlohmann::json& document, const engine::DataContext& at);

    std::vector<WheelLuckyProperty> _WheelLuckyProperties;
    float _SpeedRotation = 9;    // degrees added per frame while turning
    int _MaxRoundRotation = 4;   // whole turns added to every spin
    int _MaxPartItem = 4;        // equal parts drawn on the wheel
};
