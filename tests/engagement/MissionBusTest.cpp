// The mission bus: same rules as the action bus (shared engine), keyed by MissionId,
// and fed only above player level 2.
#include "engagement/MissionEventDispatcher.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engagement/MissionManagerExtension.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "state/PlayerData.h"

namespace {

// The member order matters: world_ exists before backend_ is built on it, and both exist before
// the constructor body creates the dispatcher's game object. PlayerData::Level is static and
// shared by the tests in the process, so savedLevel_ takes its value at construction and the
// destructor writes it back.
class MissionBusTest : public testing::Test {
protected:
    MissionBusTest() {
        bus_ = engine::GameObject::Create("MissionEventDispatcher")->AddComponent<MissionEventDispatcher>();
    }
    ~MissionBusTest() override { PlayerData::Level = savedLevel_; }

    ActionCallback Counting(int tag, std::vector<int>* seen) {
        // The owner and the tag identify a callback, not the lambda. A second Counting(1, ...)
        // therefore removes what the first one registered, although its function object is new.
        // The vector is held by pointer and must outlive the registration.
        return ActionCallback::Tagged(this, tag, [seen](const ActionParam& param) { seen->push_back(UnboxInt(param, -1)); });
    }

    engine::World world_;
    engine::HeadlessBackend backend_{world_};
    MissionEventDispatcher* bus_ = nullptr;
    int savedLevel_ = PlayerData::Level;
};

TEST_F(MissionBusTest, PostsReachListenersOnlyAbovePlayerLevelTwoAndDroppedOnesNeverCountLater) {
    std::vector<int> merges;
    MissionManagerExtension::RegisterMissionEvent(nullptr, MissionId::Merge, Counting(1, &merges));

    struct Case { int level; bool delivered; };
    // Levels 2 and 3 straddle the gate. Clearing the vector in each round exposes late delivery:
    // had the posts at 0, 1 and 2 been queued, the round at level 3 would see four entries instead
    // of one. The loop leaves the level at 20, which the posts below it need.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{3, true}, Case{20, true}}) {
        merges.clear();
        PlayerData::Level = c.level;
        MissionManagerExtension::PostMissionEvent(nullptr, MissionId::Merge, c.level);
        EXPECT_EQ(merges.size(), c.delivered ? 1u : 0u) << "level " << c.level;
    }

    // Another id's listeners do not hear it; removal stops delivery.
    std::vector<int> taps;
    MissionManagerExtension::RegisterMissionEvent(nullptr, MissionId::TapOnItem, Counting(2, &taps));
    merges.clear();
    MissionManagerExtension::PostMissionEvent(nullptr, MissionId::Merge);
    EXPECT_EQ(merges.size(), 1u);
    EXPECT_TRUE(taps.empty());
    MissionManagerExtension::RemoveMissionEvent(nullptr, MissionId::Merge, Counting(1, &merges));
    MissionManagerExtension::PostMissionEvent(nullptr, MissionId::Merge);
    EXPECT_EQ(merges.size(), 1u);
    EXPECT_EQ(bus_->ListenerCount(MissionId::TapOnItem), 1u);
}

TEST(MissionBusWithoutDispatcherTest, EveryCallIsIgnoredAndKeysAreDistinct) {
    engine::World world;
    engine::HeadlessBackend backend(world);
    // Level 10 is above the gate, so the callback can stay silent only because this world has no
    // dispatcher, not because of the level.
    PlayerData::Level = 10;
    bool ran = false;
    const ActionCallback callback = ActionCallback::Tagged(nullptr, 1, [&](const ActionParam&) { ran = true; });
    MissionManagerExtension::RegisterMissionEvent(nullptr, MissionId::Spin, callback);
    MissionManagerExtension::PostMissionEvent(nullptr, MissionId::Spin);
    EXPECT_FALSE(ran);
    PlayerData::Level = 0;

    std::set<std::string_view> keys(MissionEnums::MissionKey.begin(), MissionEnums::MissionKey.end());
    // A set drops duplicates, so its size equals the number of ids only if no two missions share a
    // key.
    EXPECT_EQ(keys.size(), static_cast<std::size_t>(MissionEnums::GetSize()));
    EXPECT_EQ(MissionEnums::GetKey(MissionId::TapOnBox), "tap_box");
    EXPECT_EQ(MissionEnums::GetKey(static_cast<MissionId>(11)), "");
}

}  // namespace
