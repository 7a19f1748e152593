// Balances as the store keeps them: an amount text and a unit for the coins and for the
// second currency, one per line of the input, loaded into the player's fields, shown as
// the HUD shows them and added to as income adds.
#include <cmath>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "state/Unit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Process();
    static const Unit units = Unit::Load();
    fuzz::FreshStore();
    std::vector<std::string> lines(4);
    const std::string text = fuzz::Text(data, size);
    std::size_t start = 0;
    for (std::string& line : lines) {
        if (start > text.size()) break;
        const std::size_t end = std::min(text.find('\n', start), text.size());
        line = text.substr(start, end - start);
        start = end + 1;
    }
    DataHelper::Document& document = DataHelper::GetData();
    document[PlayerData::KeyCoins] = lines[0];
    document[PlayerData::KeyCoinsUnit] = lines[1];
    document[PlayerData::KeyCoca] = lines[2];
    document[PlayerData::KeyCocaUnit] = lines[3];

    PlayerData::ResetForTests();
    PlayerData::Load();
    if (!std::isfinite(PlayerData::Coins) || !std::isfinite(PlayerData::Coca))
        fuzz::Fail("a stored amount loaded as a value that is not finite");

    for (int decimals = 0; decimals <= 2; ++decimals) {
        Helper::AppendCashAmount(units, PlayerData::Coins, PlayerData::CoinUnit, decimals);
        Helper::AppendAmount(units, PlayerData::Coca, PlayerData::CocaUnit, decimals);
    }
    double coins = PlayerData::Coins;
    int unit = PlayerData::CoinUnit;
    Helper::AddValue(coins, unit, PlayerData::Coca, PlayerData::CocaUnit);
    Helper::FixUnit(coins, unit);
    Helper::AppendCashAmount(units, coins, unit);
    Helper::IsSmaller(coins, unit, PlayerData::Coins, PlayerData::CoinUnit);
    return 0;
}
