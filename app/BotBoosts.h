#pragma once
// The shop player who also takes everything offered: the videos for speed-up, more cash
// and the free diamonds whenever they are to be had, diamonds spent on speed-up, the
// welcome-back video, completed missions claimed, the drifting bonus tapped (its video
// offers watched) and the lucky wheel spun for videos.
#include "app/BotShop.h"

namespace carmerge::bot {

class BoostsBot final : public ShopBot {
public:
    using ShopBot::ShopBot;

protected:
    bool TakeExtra() override;
    bool WatchesOfflineVideo() const override { return true; }
};

}  // namespace carmerge::bot
