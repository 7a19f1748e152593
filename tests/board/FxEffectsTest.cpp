/*
 * Runs three board effects in simulated time and checks where they end up: a level-up label taken
 * from a pool, gems that fly to a counter, and a carrier drifting between two points. Each test
 * builds the fixture's scene, starts the effect, advances frames, then compares positions, active
 * flags and pool or queue counts. Label text and random state are process-wide, so one test
 * restores the text and another picks a seed before it creates its carrier.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/FxLevelUp.h"
#include "board/FxMoving.h"
#include "board/GemFx.h"
#include "engine/ui/Widgets.h"
#include "tests/board/GameActionTestFixture.h"
#include "ui/ApplicationLanguage.h"

namespace {

using actiontest::ActionSceneTest;
using PoolEnums::PoolId;

TEST_F(ActionSceneTest, LevelUpLabelRisesThenHidesAndTheObjectReturnsToItsPool) {
    BuildScene();
    // The text is static and outlives the test. It is put back right after the label starts,
    // before the first ASSERT, because a failed ASSERT leaves the test at once and would skip a
    // later restore.
    const std::string saved = ApplicationLanguage::Text_label_level_up_upgrade;
    ApplicationLanguage::Text_label_level_up_upgrade = "Level up!";
    const auto pool = static_cast<int>(PoolId::FxLevelUp);
    const std::size_t before = PoolManager::Instance()->PooledCount(pool);

    actions_->InstanceFxLevelUp(2, 3, 0);
    FxLevelUp* label = world_->FindObjectOfType<FxLevelUp>();
    ApplicationLanguage::Text_label_level_up_upgrade = saved;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(PoolManager::Instance()->PooledCount(pool), before - 1);
    EXPECT_FLOAT_EQ(label->transform()->position().x, 2);
    EXPECT_FLOAT_EQ(label->transform()->position().y, 3);
    engine::GameObject* text = label->text_level_up.get();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->activeSelf());
    EXPECT_EQ(text->GetComponent<engine::Text>()->text(), "Level up!");

    // Started again mid-rise: the old rise ends without hiding the new one.
    RunSeconds(0.1);
    label->Init(2, 3, 0);
    EXPECT_TRUE(text->activeSelf());
    // After 0.1 s the text was part of the way up, so a local y of 0 shows that Init rewinds the
    // rise instead of continuing it.
    EXPECT_NEAR(text->transform()->localPosition().y, 0, 1e-4);

    // Times count from the second Init: by 0.4 s the text stands one unit up and is hidden. The
    // pool count is checked another 0.1 s later.
    RunSeconds(0.4);
    EXPECT_NEAR(text->transform()->localPosition().y, 1, 1e-4);
    EXPECT_FALSE(text->activeSelf());
    RunSeconds(0.1);
    EXPECT_EQ(PoolManager::Instance()->PooledCount(pool), before);
}

TEST_F(ActionSceneTest, GemsFlyToTheCounterAndAreReusedFromTheQueue) {
    BuildScene();
    engine::GameObject* holder = engine::GameObject::Create("GemFx");
    // The gems fly to this object's position; they start at x 0, so the landing check at x 3.9
    // proves that they travelled.
    holder->transform()->SetPosition({3.9f, 6.4f, 0});
    GemFx* gems = holder->AddComponent<GemFx>();

    gems->fx(0, 0, 0, 0);
    EXPECT_EQ(gems->CreatedCount(), 0) << "no gem for a count of 0";

    gems->fx(0, 0, 0, 2);
    EXPECT_EQ(gems->CreatedCount(), 2);
    RunSeconds(0.9);
    ASSERT_EQ(gems->queue.size(), 2u) << "landed gems wait in the queue";
    for (const auto& gem : gems->queue) {
        ASSERT_TRUE(gem);
        EXPECT_FALSE(gem->activeSelf());
        EXPECT_NEAR(gem->transform()->position().x, 3.9f, 1e-4);
        EXPECT_NEAR(gem->transform()->localScale().x, GemFx::kGemScale, 1e-4);
    }

    gems->fx(1, 1, 0, 3);
    EXPECT_EQ(gems->CreatedCount(), 3) << "two gems came from the queue, one was made";
}

// A carrier whose first random direction is toward the end.
FxMoving* MakeCarrierMovingTowardTheEnd() {
    // The direction is random, so seeds 1 to 99 are tried until one gives the wanted value. The
    // object is created inactive so that its fields are set before activation, and a rejected
    // carrier is destroyed before the next attempt. Null means no seed worked.
    for (std::uint32_t seed = 1; seed < 100; ++seed) {
        engine::Random::InitState(seed);
        engine::GameObject* object = engine::GameObject::Create("Carrier", nullptr, false);
        auto* carrier = object->AddComponent<FxMoving>();
        carrier->_PositionStart = {-3, 5, 0};
        carrier->_PositionEnd = {3, 5, 0};
        carrier->_OffsetRandomUp = {0, 0.5f, 0};
        carrier->_OffsetRandomDown = {0, 0.25f, 0};
        object->SetActive(true);
        if (carrier->_Direction) return carrier;
        engine::GameObject::Destroy(object);
    }
    return nullptr;
}

TEST_F(ActionSceneTest, CarrierDriftsFromTheStartAndTurnsWhenItReachesTheEnd) {
    BuildScene();
    FxMoving* carrier = MakeCarrierMovingTowardTheEnd();
    ASSERT_NE(carrier, nullptr);
    EXPECT_FLOAT_EQ(carrier->_TransformPosition.x, -3);
    // The start height is 5 plus a random offset between -0.25 and +0.5, hence 4.75 to 5.5.
    EXPECT_GE(carrier->_TransformPosition.y, 4.75f);
    EXPECT_LE(carrier->_TransformPosition.y, 5.5f);
    EXPECT_GE(carrier->_Speed, FxMoving::kMinSpeed);
    EXPECT_LE(carrier->_Speed, FxMoving::kMaxSpeed);
    EXPECT_FLOAT_EQ(carrier->transform()->localEulerAngles().y, 0);
    int turns = 0;
    const int id = carrier->AddOnMovingEnd([&] { ++turns; });

    float lastX = carrier->_TransformPosition.x;
    while (carrier->_Direction) {
        backend_->RunFrame();
        // The frame that turns the carrier may already have carried it past x 3, so the strict
        // bounds apply only while it still heads for the end.
        if (carrier->_Direction) {
            EXPECT_GT(carrier->_TransformPosition.x, lastX);
            EXPECT_LT(carrier->_TransformPosition.x, 3) << "no turn before the end";
            lastX = carrier->_TransformPosition.x;
        }
        // Ends the loop if the carrier runs past the end without turning.
        ASSERT_LT(lastX, 4) << "never turned";
    }
    EXPECT_EQ(turns, 1);
    EXPECT_GE(carrier->_TransformPosition.x, 3);
    EXPECT_FLOAT_EQ(carrier->transform()->localEulerAngles().y, 180);
    EXPECT_FLOAT_EQ(carrier->transform()->localPosition().x, carrier->_TransformPosition.x);

    carrier->RemoveOnMovingEnd(id);
    backend_->RunSeconds(8);  // back across to the start
    EXPECT_EQ(turns, 1) << "a removed callback is not run";
    // The direction is true again only because the carrier has also turned at the start.
    EXPECT_TRUE(carrier->_Direction);
}

}  // namespace
