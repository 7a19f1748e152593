/*
 * Hands each purchase to the base's PressQuickBuy, without choosing a level.
 */
#include "app/BotQuickBuy.h"

namespace carmerge::bot {

bool QuickBuyBot::Buy() { return PressQuickBuy(); }

}  // namespace carmerge::bot
