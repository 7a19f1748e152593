#pragma once
// The player who opens the game for five minutes three times a day, eight hours apart,
// and plays those minutes as the shop player does: the welcome-back panel's coins
// collected plain, the time away earning what the offline table pays.
#include "app/BotShop.h"

namespace carmerge::bot {

class IdleBot final : public ShopBot {
public:
    using ShopBot::ShopBot;

protected:
    int SessionsPerDay() const override { return 3; }
    double SessionSeconds() const override { return 5 * 60; }
};

}  // namespace carmerge::bot
