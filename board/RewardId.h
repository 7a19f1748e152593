#pragma once
// Kinds of reward: what a lucky-wheel slice pays and which icon a reward shows.
#include <cstdint>

enum class RewardId : std::int32_t {
    X5RewardCoins = 0,
    Diamonds = 1,
    SpeedUp = 2,
    Box = 3,
    Cash = 4,  // not paid by the wheel
};
