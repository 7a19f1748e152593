#pragma once
// Entry point of the more-cash multiplier. The more-cash work fills this in; until
// then it only logs, and no scene creates this controller yet.
#include "frame/Singleton.h"

class MoreCashManager : public Singleton<MoreCashManager> {
public:
    // End check of the timed coin multiplier, after its time changed.
    void RefreshMultiRewardCoins();
};
