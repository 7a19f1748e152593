#include <gtest/gtest.h>

#include "board/GameIdleAction.h"
#include "tests/board/GameActionTestFixture.h"

namespace {

using actiontest::ActionSceneTest;

// An earner that counts its payouts and can be told to stop.
class CountingEarner : public IIdle {
public:
    void IdleRegister() override {}
    void IdleUnRegister() override {}
    void EarnCoins() override { ++payouts; }
    engine::Vector3 GetPosition() const override { return {}; }
    bool IsStop() const override { return stopped; }
    int payouts = 0;
    bool stopped = false;
};

TEST_F(ActionSceneTest, IdleEarnerIsPaidOncePerPeriodAfterARandomFirstDelay) {
    BuildScene();
    CountingEarner earner;
    idle_->RegisterIdle(&earner, 2);
    RunSeconds(1.95);
    EXPECT_EQ(earner.payouts, 0) << "the first payout comes after the delay and one period";
    // Delay under 1 s: payouts at d + 2, d + 4, ... so 5 of them by 11 s (d + 10 < 11).
    RunSeconds(11 - 1.95);
    EXPECT_EQ(earner.payouts, 5);
}

TEST_F(ActionSceneTest, RegisteringTheSameEarnerTwiceRunsOneRoutine) {
    BuildScene();
    CountingEarner once;
    CountingEarner twice;
    idle_->RegisterIdle(&once, 1);
    idle_->RegisterIdle(&twice, 1);
    idle_->RegisterIdle(&twice, 1);
    EXPECT_EQ(idle_->idle_object.size(), 2u);
    EXPECT_EQ(idle_->handle_idle_enumerator.size(), 2u);
    RunSeconds(6.5);
    EXPECT_GE(twice.payouts, 5);
    EXPECT_LE(twice.payouts, 6) << "a second routine would double the payouts";
}

TEST_F(ActionSceneTest, UnregisteredOrStoppedEarnersAreNoLongerPaid) {
    BuildScene();
    CountingEarner left;
    CountingEarner stopping;
    idle_->RegisterIdle(&left, 1);
    idle_->RegisterIdle(&stopping, 1);
    RunSeconds(2.5);
    const int leftPaid = left.payouts;
    EXPECT_GE(leftPaid, 1);

    idle_->UnRegisterIdle(&left);
    stopping.stopped = true;
    RunSeconds(1.5);  // the stopping earner may finish the period it was waiting in
    const int stoppedPaid = stopping.payouts;
    RunSeconds(3);
    EXPECT_EQ(left.payouts, leftPaid);
    EXPECT_EQ(stopping.payouts, stoppedPaid);
    EXPECT_FALSE(idle_->IsRegistered(&left));
    EXPECT_FALSE(idle_->IsRegistered(&stopping)) << "a stopped earner leaves the schedule";

    // Both can register again and are paid again.
    stopping.stopped = false;
    idle_->RegisterIdle(&stopping, 1);
    RunSeconds(2.1);
    EXPECT_GT(stopping.payouts, stoppedPaid);
}

}  // namespace
