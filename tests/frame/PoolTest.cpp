/*
 * Runs pooled game objects through a headless world: registers fill pools from rows of templates,
 * objects are taken and given back through the static PoolExtension calls, and the manager's
 * counts confirm the result. The PoolTest fixture holds the world, the backend and one manager,
 * and its templates count their copies, so a test can tell a reused object from a new one. Adding
 * a register runs one frame before returning, so its pools can be used at once. Destruction and
 * timed returns need further frames, which the tests run themselves. The last two tests do without
 * the fixture, one of them because it needs a world with no manager.
 */
#include "frame/PoolManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "frame/PoolComponent.h"
#include "frame/PoolEnums.h"
#include "frame/PoolExtension.h"
#include "frame/PoolRegister.h"

namespace {

using PoolEnums::PoolId;

constexpr std::int32_t kSunshine = static_cast<std::int32_t>(PoolId::FxSunshine);

class PoolTest : public testing::Test {
protected:
    // The constructor body runs after world_ and backend_ are built, so the manager's object has a
    // world to be created in.
    PoolTest() { manager_ = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>(); }

    // A template that counts the copies it makes; with `duration` the copies return themselves.
    PoolTemplate Template(std::int32_t id, float duration = 0) {
        // The lambda keeps the fixture's address to count copies, so it must not be called after
        // the fixture is gone; id and duration are captured by value because they end with this
        // call.
        return [this, id, duration](engine::Transform* parent) {
            ++copies_;
            engine::GameObject* copy = engine::GameObject::Create("Fx" + std::to_string(id), parent);
            copy->AddComponent<PoolComponent>(id, duration);
            return copy;
        };
    }
    PoolRegister* AddRegister(const std::string& name, std::vector<PoolData> rows) {
        auto* poolRegister = engine::GameObject::Create(name)->AddComponent<PoolRegister>(std::move(rows));
        backend_.RunFrame();  // its Start fills the pools
        return poolRegister;
    }

    // Declared before backend_, which is built from a reference to it; members are destroyed in
    // reverse, so the world also outlives the backend.
    engine::World world_;
    engine::HeadlessBackend backend_{world_};
    PoolManager* manager_ = nullptr;
    // Shared by every template of the fixture, so a test that adds several registers compares
    // against an earlier value instead of zero.
    int copies_ = 0;
};

TEST_F(PoolTest, StartFillsThePoolsWithInactiveCopiesAndRegisters) {
    // A row gives the id, the template, the copies made up front and whether an empty pool may
    // make more. The second row asks for 0 copies, so 3 + 0 are made even though it may expand.
    PoolRegister* poolRegister = AddRegister("Pools", {{kSunshine, Template(kSunshine), 3, false}, {kSunshine + 1, Template(kSunshine + 1), 0, true}});

    EXPECT_EQ(copies_, 3);
    EXPECT_EQ(manager_->PooledCount(kSunshine), 3u);
    EXPECT_EQ(manager_->RegisterCount(), 1);
    for (engine::Transform* child : poolRegister->transform()->children()) EXPECT_FALSE(child->gameObject()->activeSelf());

    // Start has already registered it, so this second call must leave the count at 1.
    PoolExtension::RegisterPoolExtension(poolRegister);
    EXPECT_EQ(manager_->RegisterCount(), 1) << "a register is kept once";
}

TEST_F(PoolTest, AnEmptyPoolExpandsOnlyWhenItsRowAllows) {
    for (bool expand : {true, false}) {
        SCOPED_TRACE(expand ? "expanding" : "fixed");
        const int before = copies_;
        // The first round's register is still in the world during the second, so a separate id
        // keeps its expanding row from serving the fixed pool.
        const std::int32_t id = expand ? 4 : 5;
        AddRegister("Pools", {{id, Template(id), 0, expand}});

        engine::GameObject* taken = PoolExtension::GetPool(id, true);

        EXPECT_EQ(taken != nullptr, expand);
        EXPECT_EQ(copies_ - before, expand ? 1 : 0);
    }
}

TEST_F(PoolTest, ExpansionAsksTheFirstRowOfEachRegisterInOrder) {
    // The first register's first row of the pool refuses, so its second row is never used.
    AddRegister("Fixed", {{kSunshine, Template(kSunshine), 0, false}, {kSunshine, Template(kSunshine), 0, true}});
    PoolRegister* open = AddRegister("Open", {{kSunshine, Template(kSunshine), 0, true}});

    engine::GameObject* taken = PoolExtension::GetPool(PoolId::FxSunshine, true);

    ASSERT_NE(taken, nullptr);
    // Both templates give their copies the same name, so the parent is what tells which register
    // made this one.
    EXPECT_EQ(taken->transform()->parent(), open->transform());
}

TEST_F(PoolTest, TakingHonoursActivateAndGivingBackKeepsOneEntry) {
    AddRegister("Pools", {{kSunshine, Template(kSunshine), 2, false}});

    engine::GameObject* burst = PoolExtension::GetPool(kSunshine, false);
    engine::GameObject* shown = PoolExtension::GetPool(kSunshine, true);
    ASSERT_NE(burst, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(burst->activeSelf());
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_EQ(PoolExtension::GetPool(kSunshine, true), nullptr) << "both copies are out";

    PoolExtension::SetPool(kSunshine, shown);
    // Giving back the same object twice must leave one entry; with two, later takes could hand one
    // object to two users.
    PoolExtension::SetPool(kSunshine, shown);
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_EQ(manager_->PooledCount(kSunshine), 1u);

    // The oldest given-back object is taken first.
    PoolExtension::SetPool(kSunshine, burst);
    EXPECT_EQ(PoolExtension::GetPool(kSunshine, true), shown);
    EXPECT_EQ(PoolExtension::GetPool(kSunshine, true), burst);
    EXPECT_EQ(PoolExtension::GetPool(kSunshine, true), nullptr);
}

TEST_F(PoolTest, ADestroyedPooledObjectCountsAsNone) {
    struct Case {
        bool expand;
        bool flushed;  // false: taken in the frame of the destroy, before it is carried out
    };
    std::int32_t id = 4;
    for (const Case c : {Case{false, true}, Case{true, true}, Case{false, false}, Case{true, false}}) {
        SCOPED_TRACE(std::string(c.expand ? "expanding" : "fixed") + (c.flushed ? ", destroyed" : ", being destroyed"));
        // Registers of earlier cases remain, so each case takes a new id, 5 to 8, and no older row
        // can expand its pool.
        ++id;
        PoolRegister* poolRegister = AddRegister("Pools", {{id, Template(id), 1, c.expand}});
        engine::GameObject* pooled = poolRegister->transform()->GetChild(0)->gameObject();
        engine::GameObject::Destroy(pooled);
        // Destroy only marks the object until a frame runs; skipping the frame leaves the pool
        // holding an object that still exists but is on its way out.
        if (c.flushed) backend_.RunFrame();

        engine::GameObject* taken = PoolExtension::GetPool(id, true);

        if (c.expand) {
            ASSERT_NE(taken, nullptr);
            // The object handed out must be a fresh copy, not the marked one.
            EXPECT_FALSE(taken->isDestroying());
            EXPECT_TRUE(taken->activeSelf());
        } else {
            EXPECT_EQ(taken, nullptr);
        }
    }
}

TEST_F(PoolTest, RemovingARegisterForgetsItsPoolKeys) {
    PoolRegister* poolRegister = AddRegister("Pools", {{kSunshine, Template(kSunshine), 2, true}});
    ASSERT_TRUE(manager_->HasPoolKey(kSunshine));

    engine::GameObject::Destroy(poolRegister->gameObject());
    // The keys and the register's entry are checked only after the frame that carries out the
    // destroy.
    backend_.RunFrame();

    EXPECT_FALSE(manager_->HasPoolKey(kSunshine));
    EXPECT_EQ(manager_->RegisterCount(), 0);
    EXPECT_EQ(PoolExtension::GetPool(kSunshine, true), nullptr) << "no register is left to expand the pool";
}

TEST_F(PoolTest, RemovingKeysWithDestroyDestroysThePooledObjects) {
    PoolRegister* poolRegister = AddRegister("Pools", {{kSunshine, Template(kSunshine), 2, false}});

    PoolExtension::RemovePoolKeyExtension(kSunshine, true);
    backend_.RunFrame();

    EXPECT_FALSE(manager_->HasPoolKey(kSunshine));
    // The copies are children of the register, so an empty child list shows they were destroyed
    // and not just forgotten.
    EXPECT_EQ(poolRegister->transform()->childCount(), 0);
}

TEST_F(PoolTest, AnEffectWithoutDurationNeverReturnsByItself) {
    AddRegister("Pools", {{kSunshine, Template(kSunshine, 0), 1, false}});
    engine::GameObject* effect = PoolExtension::GetPool(kSunshine, true);

    backend_.RunSeconds(3);

    EXPECT_TRUE(effect->activeSelf());
    EXPECT_EQ(manager_->PooledCount(kSunshine), 0u);
}

TEST_F(PoolTest, AnEffectReturnsItsDurationAfterEachActivation) {
    AddRegister("Pools", {{kSunshine, Template(kSunshine, 0.5f), 1, false}});

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The pool has one copy and may not expand, so the second round gets an object only if the
        // first round's return worked.
        engine::GameObject* effect = PoolExtension::GetPool(kSunshine, true);
        ASSERT_NE(effect, nullptr);
        backend_.RunSeconds(0.4);
        EXPECT_TRUE(effect->activeSelf());
        // 0.4 + 0.2 = 0.6 seconds since activation, past the duration of 0.5; at 0.4 the effect
        // was still out.
        backend_.RunSeconds(0.2);
        EXPECT_FALSE(effect->activeSelf());
        EXPECT_EQ(manager_->PooledCount(kSunshine), 1u);
    }
}

TEST_F(PoolTest, ABurstTakenInactiveStartsItsReturnWhenActivated) {
    AddRegister("Pools", {{kSunshine, Template(kSunshine, 0.5f), 1, false}});
    engine::GameObject* burst = PoolExtension::GetPool(kSunshine, false);

    backend_.RunSeconds(1);
    EXPECT_EQ(manager_->PooledCount(kSunshine), 0u) << "an inactive burst has no pending return";

    burst->SetActive(true);
    backend_.RunSeconds(0.3);
    // Deactivation cancels the pending return; the next activation starts a new one.
    burst->SetActive(false);
    // 0.3 + 0.5 = 0.8 seconds after the first activation, so a return that had not been cancelled
    // would have happened by now.
    backend_.RunSeconds(0.5);
    EXPECT_EQ(manager_->PooledCount(kSunshine), 0u);

    burst->SetActive(true);
    // The full 0.5 seconds count again: had the 0.2 left from the first activation been kept, the
    // burst would already be back at 0.4.
    backend_.RunSeconds(0.4);
    EXPECT_TRUE(burst->activeSelf());
    backend_.RunSeconds(0.2);
    EXPECT_FALSE(burst->activeSelf());
    EXPECT_EQ(manager_->PooledCount(kSunshine), 1u);
}

TEST(PoolExtensionTest, WithoutAManagerTakingLogsAndTheRestDoesNothing) {
    engine::World world;
    engine::HeadlessBackend backend(world);
    engine::LogCapture log;
    engine::GameObject* effect = engine::GameObject::Create("Fx");

    EXPECT_EQ(PoolExtension::GetPool(PoolId::FxSunshine, true), nullptr);
    EXPECT_TRUE(log.Contains("PoolManager missing"));

    PoolExtension::SetPool(PoolId::FxSunshine, effect);
    PoolExtension::RemovePoolKeyExtension(kSunshine, true);
    // Gives a wrongly requested destroy the frame it needs to take effect, so the checks below
    // would notice it.
    backend.RunFrame();
    EXPECT_TRUE(effect->activeSelf()) << "nothing took the object";
    EXPECT_NE(engine::GameObject::Find("Fx"), nullptr);
}

TEST(PoolEnumsTest, APoolKeyIsTheIdInDecimal) {
    for (std::int32_t id = 0; id < static_cast<std::int32_t>(PoolEnums::kPoolCount); ++id)
        EXPECT_EQ(PoolEnums::GetPoolKey(id), std::to_string(id));
    EXPECT_EQ(PoolEnums::GetPoolKey(PoolId::FxLevelUpItem), "23");
    EXPECT_EQ(PoolEnums::GetPoolKey(130), "130");
}

}  // namespace
