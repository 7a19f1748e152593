/*
 * Plays the storage permission gate through headless frames and checks the toasts, the requests,
 * the loaded diamonds and the scene change that follow. The fixture puts the services and a stored
 * save in place first; a test then installs its own permissions service and only after that starts
 * the gate. Answers come in as the services are polled, so the gate's reactions are checked after
 * running frames, not straight after the start.
 */
#include "state/Permission.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "state/DataHelper.h"
#include "state/PlayerData.h"

namespace {

using engine::Services;

// The first scene's gate over a memory store that already holds a saved game, with
// recorded toasts; the frame loop polls the services as the game's does.
class PermissionGateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        Services::Install(std::make_unique<engine::Settings>(
            std::map<std::string, std::string>{{"store_key", "h4nq8rvw2yjc6tpx"}, {"store_iv", "Wp3kRt9mQx2bLv7N"}},
            nullptr));
        Services::Install(std::make_unique<engine::TestDevice>());
        Services::Install(std::make_unique<engine::MemoryStorage>());
        auto toasts = std::make_unique<engine::RecordingToasts>();
        // The raw pointer has to be taken before the move, which leaves the local empty and hands
        // ownership to Services.
        toasts_ = toasts.get();
        Services::Install(std::move(toasts));
        // Scripted answers are delivered by PollAll, so this hook is what lets a request be
        // answered while frames run.
        backend_.SetAfterFrame([] { Services::PollAll(); });
        // The builder only counts, so the tests see the scene change without building any real
        // scene content.
        world_.scenes().Register("Scene-Init", [this] { ++initScenesBuilt_; });

        // A saved game from an earlier run; this process has not read it yet.
        DataHelper::SetInt(PlayerData::KeyDiamonds, 7);
        // Dropping the helper's in-process state means the 7 expected later has to come from the
        // store.
        DataHelper::ResetForTests();
    }

    void TearDown() override { ResetProcessState(); }

    void StartGate() { engine::GameObject::Create("Permission")->AddComponent<Permission>(); }

    std::vector<std::string> ToastTexts() const {
        std::vector<std::string> texts;
        for (const engine::Toast& toast : toasts_->shown) texts.push_back(toast.text);
        return texts;
    }

    engine::World world_;
    // Declared after world_ because members are built in declaration order and the backend takes
    // the world in its constructor.
    engine::HeadlessBackend backend_{world_};
    engine::RecordingToasts* toasts_ = nullptr;
    int initScenesBuilt_ = 0;
};

TEST_F(PermissionGateTest, GrantedPermissionsLoadThePlayerDataAtOnceWithoutAToast) {
    Services::Install(std::make_unique<engine::DesktopPermissions>());
    StartGate();

    // No toast delay is expected here, so a gate that needs more than two frames to load and
    // switch fails.
    backend_.RunFrames(2);

    EXPECT_TRUE(toasts_->shown.empty());
    EXPECT_EQ(PlayerData::Diamonds, 7);
    EXPECT_EQ(initScenesBuilt_, 1);
    EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), "Scene-Init");
}

TEST_F(PermissionGateTest, RefusalsAskAgainUntilGrantedAndDisablingOpensTheSettings) {
    // One entry is used per request: the first is refused, the second disabled, the third granted.
    auto scripted = std::make_unique<engine::ScriptedPermissions>("fail,disabling,success");
    engine::ScriptedPermissions* permissions = scripted.get();
    Services::Install(std::move(scripted));
    StartGate();

    // Toast, 250 ms, request, answer "fail": nothing goes on yet.
    backend_.RunSeconds(0.3);
    EXPECT_EQ(permissions->RequestedCodes(), (std::vector<int>{1}));
    EXPECT_EQ(PlayerData::Diamonds, 0);
    EXPECT_EQ(initScenesBuilt_, 0);

    // Covers the second and third requests; the limit makes a gate that stops asking fail instead
    // of running forever.
    EXPECT_TRUE(backend_.RunUntil([&] { return initScenesBuilt_ == 1; }, 5));

    // Three requests give three opening toasts, and the two unsuccessful answers add one each, so
    // five in all, with the settings toast at index 3.
    EXPECT_EQ(ToastTexts(), (std::vector<std::string>{
                                Permission::TextNeedPermission,
                                Permission::TextRefused,
                                Permission::TextNeedPermission,
                                Permission::TextGoToSettings,
                                Permission::TextNeedPermission,
                            }));
    // The settings-page toast is the long one.
    EXPECT_EQ(toasts_->shown[3].length, 1);
    EXPECT_EQ(toasts_->shown[0].length, 0);
    EXPECT_EQ(permissions->SettingsOpened(), 1);
    // Each retry takes a new code, so an answer can be matched to its own request.
    EXPECT_EQ(permissions->RequestedCodes(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(permissions->RequestedNames().front(),
              (std::vector<std::string>{"android.permission.WRITE_EXTERNAL_STORAGE",
                                        "android.permission.READ_EXTERNAL_STORAGE"}));
    EXPECT_EQ(PlayerData::Diamonds, 7);
}

}  // namespace
