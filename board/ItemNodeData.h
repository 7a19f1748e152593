#pragma once
// One car level of the catalogue, as the designer wrote it in data/catalogue.json.
// Amounts are value and unit pairs (value x 1000^unit).
#include <string>

struct ItemNodeData {
    std::string Name;                        // display name of the car
    int CurrencyId = 2;                      // currency the shop sells it for (Cash)
    int Level = 0;                           // item level, the key of the catalogue
    float PerCircleTime = 0;                 // seconds per lap; also sets the idle period
    float ProfitPerSec = 0;                  // earning per second on the track
    int ProfitPerSecUnit = 0;
    int Exp = 0;                             // experience when a merge produces this level
    float Prices = 0;                        // shop base price
    int PricesUnit = 0;
    float PricesUpgrade = 0;                 // base upgrade price
    int PricesUnitUpgrade = 0;
    float PricesCoefficient = 1;             // price growth per car bought
    float PriceUpgradeCoefficient = 1;       // upgrade price growth per upgrade
    float ProfitPerUpgradeCoefficient = 1;   // profit growth per upgrade
    int BuyFromLevel = 0;                    // used by the shop
};
