#pragma once
// The bonus offers and the drifting item that carries them. Designer data from
// data/bonus.json: the offer table (which offer, its quantity, its picture and its
// weight in the draw) and the item's look, tap rectangle and drift path. Read-only
// once loaded.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Widgets.h"

enum class BonusId : std::int32_t {
    None = 0,
    X5RewardCoins = 1,  // not offered by the drifting item
    RandomBox = 2,      // not offered by the drifting item
    FreeDiamonds = 3,   // diamonds for a rewarded video
    FreeCash = 4,       // cash paid at once on tap, no video
    X5Cash = 5,         // cash for a rewarded video
};

struct BonusProperty {
    BonusId _BonusId = BonusId::None;
    int quantity = 0;       // diamonds, or seconds of income for the cash offers
    engine::Sprite Icon;
    int Percents = 0;       // weight in the draw
};

// A picture on the item: where it sits on the item and how large it is (world units).
struct BonusItemPicture {
    engine::Vector3 position;
    engine::Vector2 size{1, 1};
};

// The item's look and motion. Positions in world units; the drift bounds are the two
// ends of a pass, the height is drawn anew at each end within [y - down, y + up].
struct BonusItemLayout {
    engine::Sprite sprite;
    engine::Vector2 size{1, 1};
    int sortingOrder = 50;
    float width_bonus_currency = 1;   // tap rectangle
    float height_bonus_currency = 1;
    BonusItemPicture rewardIcon, currencyIcon;
    engine::Vector3 driftStart, driftEnd;
    float driftUp = 0, driftDown = 0;
};

class BonusData {
public:
    // Weighted draw: r uniform in [0, sum of weights), then PickBonus(r).
    BonusId GetRandomBonus() const;
    // The walk of the draw for a given r: the first entry whose running total of
    // weights reaches r (so r = 0 gives the first); past the last entry, a random one.
    BonusId PickBonus(int r) const;
    // The quantity of the first entry with that id, else of a random entry.
    int GetQuantity(BonusId id) const;
    // The picture of the first entry with that id, else null.
    const engine::Sprite* GetIcon(BonusId id) const;
    int TotalPercents() const;

    static BonusData Load();
    // Throws engine::DataError naming the file and field for a missing or empty table,
    // an id the item does not offer, a weight or quantity below 1, a tap rectangle not
    // above 0, or a drift path whose ends meet.
    static BonusData LoadFile(const std::filesystem::path& file);
    static BonusData Parse(const nlohmann::json& document, const engine::DataContext& at);

    // The id of an offer name as the file writes it; BonusId::None for any other.
    static BonusId ParseId(const std::string& name);
    static const char* Name(BonusId id);

    std::vector<BonusProperty> _BonusProperties;
    BonusItemLayout item;
};
