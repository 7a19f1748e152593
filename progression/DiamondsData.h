#pragma once
// Designer data of the two side currencies, from data/diamonds.json: the diamond shop's
// free offer (diamonds paid for a rewarded video, its caption and optional sale label,
// the wait between two offers) and the coin-to-coca exchange (coins per coca, the
// colours of an affordable and an unaffordable amount). Read-only once loaded.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"
#include "engine/ui/Widgets.h"

struct FreeDiamondsOffer {
    int Diamonds = 3;          // paid per video watched
    std::string CaptionKey;    // language key of the price caption
    std::string SaleKey;       // language key of the sale label; empty: no label
    int WaitSeconds = 120;     // from one offer taken to the next one
};

struct CocaExchangeData {
    double CoinsPerCoca = 10000;  // coins at unit 0
    engine::Color AffordableColor{0.1f, 0.28f, 0.72f, 1};
    engine::Color UnaffordableColor{0.7f, 0.15f, 0.12f, 1};
};

struct DiamondsData {
    FreeDiamondsOffer FreeDiamonds;
    CocaExchangeData CocaExchange;

    static DiamondsData Load();
    // Throws engine::DataError naming the file and field for a missing section, a
    // diamond count or wait below 1, a language key the game does not have, a rate that
    // is not above 0 or beyond 1,000,000 coins, or a colour that is not [r, g, b] in 0..1.
    static DiamondsData LoadFile(const std::filesystem::path& file);
    static DiamondsData Parse(const nlohmann::json& document, const engine::DataContext& at);
};
