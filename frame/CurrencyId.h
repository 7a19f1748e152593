#pragma once
// The currencies a price can be paid in.
#include <cstdint>

enum class CurrencyId : std::int32_t {
    Diamonds = 0,  // premium currency, a plain count (PlayerData::Diamonds)
    Coca = 1,      // second soft currency, an amount (Coca, CocaUnit)
    Cash = 2,      // coins, an amount (Coins, CoinUnit)
    Ads = 3,       // paid for by watching a rewarded advertisement
    Lock = 4,      // not purchasable
};
