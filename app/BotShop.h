#pragma once
// The player who shops: buys the level sold for coins that gives most level-1 cars per
// coin, in the shop's car panel (which leaves that level on the quick-buy button, pressed
// while it stays the best), merges and keeps the track full. No videos, no boosts.
#include "app/Bot.h"

namespace carmerge::bot {

class ShopBot : public Bot {
public:
    using Bot::Bot;

protected:
    bool Buy() override;
};

}  // namespace carmerge::bot
