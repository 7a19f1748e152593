#include "app/BotBoosts.h"

namespace carmerge::bot {

// Boosts first: speed-up and more cash pay more than any reward a video buys.
bool BoostsBot::TakeExtra() {
    return TakeABoost(*pointer_, backend_) || TakeAReward(*pointer_, backend_, taken_);
}

}  // namespace carmerge::bot
