#pragma once
// The player who only ever presses the quick-buy button: whatever level it sells, when
// its price is covered and a cell is free. Merges and keeps the track full like every bot.
#include "app/Bot.h"

namespace carmerge::bot {

class QuickBuyBot final : public Bot {
public:
    using Bot::Bot;

protected:
    bool Buy() override;
};

}  // namespace carmerge::bot
