/*
 * Works out the best-value level afresh at each purchase, as buying changes prices.
 */
#include "app/BotShop.h"

namespace carmerge::bot {

bool ShopBot::Buy() { return BuyInShop(BestValueLevel()); }

}  // namespace carmerge::bot
