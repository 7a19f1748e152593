// The missions panel as the SDL backend draws it over the game scene (offscreen): each
// row's bar filled to its counter's share of the target, the complete row's bar full,
// the claim buttons green and the descriptions written in the panel's ink. With
// CARMERGE_UPDATE_DOCS set, a good picture replaces docs/missions_panel.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engagement/MissionManager.h"
#include "engagement/UIMissionManager.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/ui/Widgets.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "tests/sdl/SdlFixture.h"

namespace {

using sdltest::Brightness;
using sdltest::Count;
using sdltest::Green;
using sdltest::Picture;
using sdltest::Rgb;

constexpr int kMerge = static_cast<int>(MissionId::Merge);
constexpr int kTap = static_cast<int>(MissionId::TapOnItem);
constexpr int kBox = static_cast<int>(MissionId::TapOnBox);

class MissionPanelSdlTest : public sdltest::OffscreenTest {};

TEST_F(MissionPanelSdlTest, RowsShowTheirProgressAndTheCompleteOneIsFull) {
    carmerge::testing::HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = [] {
        PlayerData::Level = 5;
        PlayerData::SaveLevel();
        PlayerData::_LastTimeDailyQuest = Helper::GetUtcTimeStringNonHours();
        PlayerData::SaveTimeDailyQuest();
        PlayerData::SaveMissionValue(kMerge, 5);  // 5 of 5: complete
        PlayerData::SaveMissionValue(kTap, 4);    // 4 of 10
        PlayerData::SaveMissionValue(kBox, 0);
    };
    carmerge::testing::GameHarness game(options);
    engine::SdlBackendOptions window;
    window.hidden = true;
    engine::SdlBackend backend(game.World(), window);
    const engine::SdlRenderer& drawer = backend.renderer();
    UIMissionManager& panel = *UIMissionManager::Instance();
    // The completed notice of the full row has gone by the time the player looks.
    game.RunSeconds(4);
    panel.EnableHud();
    game.RunFrames(2);
    backend.RunFrame(1.0 / 60);
    const auto file = dir_ / "missions-panel.png";
    ASSERT_TRUE(backend.SaveScreenshot(file));
    Picture shot(file.string());
    ASSERT_TRUE(shot.loaded());

    struct Row {
        int id;
        float share;  // of the bar filled
    };
    for (const Row row : {Row{kMerge, 1.0f}, Row{kTap, 0.4f}, Row{kBox, 0.0f}}) {
        SCOPED_TRACE("mission " + std::to_string(row.id));
        const MissionItems* item = panel.ListedRow(row.id);
        ASSERT_NE(item, nullptr);
        const engine::Image& bar = *item->_ProcessMission;
        const engine::Vector3 centre = bar.transform()->position();
        const float left = centre.x - bar.size.x / 2;
        const float h = bar.size.y * 0.3f;
        if (row.share > 0) {
            EXPECT_GT(Count(shot, drawer, {left + bar.size.x * row.share / 2, centre.y, 0}, 0.1f, h, Green), 0)
                << "the filled part";
        }
        if (row.share < 1) {
            EXPECT_EQ(Count(shot, drawer, {left + bar.size.x * (row.share + 1) / 2, centre.y, 0}, 0.1f, h, Green), 0)
                << "the empty part";
        }
        const engine::Vector3 claim = item->_ButtonReceiveReward->transform()->position();
        EXPECT_GT(Count(shot, drawer, claim + engine::Vector3{0.6f, 0.3f, 0}, 0.15f, 0.08f, Green), 0) << "claim button";
        const engine::Text& description = *item->_DescriptionMission;
        EXPECT_GT(Count(shot, drawer, description.transform()->position() + engine::Vector3{1.2f, 0, 0}, 1.2f, 0.15f,
                        [](Rgb c) { return Brightness(c) < 250; }),
                  20)
            << "no description written";
    }
    EXPECT_EQ(panel.ListedRow(kMerge)->_ValueMission->text(), "5/5");

    sdltest::UpdateDocsPicture(file, "missions_panel.png");
}

}  // namespace
