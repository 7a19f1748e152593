// A walk through every panel the game scene can open: each HUD button pressed where it
// is drawn, a merge to a new car level, a merge completing a player level. Every panel
// that opens must draw something, show a close control wholly inside the window, and
// give the board its touch back when that control is pressed with the real pointer.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/GameManager.h"
#include "engagement/MessageManager.h"
#include "engine/core/GameObject.h"
#include "frame/ApplicationManager.h"
#include "tests/harness/GameHarness.h"
#include "tests/harness/PanelWalk.h"

namespace {

using namespace carmerge::testing;

std::vector<PanelOpener> Openers() {
    HarnessOptions probe;
    probe.startScene = false;
    GameHarness game(probe);
    return PanelOpeners(game.SceneValues());
}

TEST(PanelWalkTest, EveryPanelDrawsShowsACloseControlInTheWindowAndGivesTheBoardBack) {
    std::set<std::string> opened;  // the panels reached, by their object's name
    std::set<std::string> openedBy;
    for (const PanelOpener& opener : Openers()) {
        SCOPED_TRACE(opener.name);
        GameHarness game(opener.options);
        ASSERT_NE(game.Board(), nullptr);
        // A gated entrance the player does not see (no account here) is not pressed.
        if (opener.shown && !opener.shown(game)) continue;
        opener.open(game);
        engine::Component* panel = OpenPanel(game);
        if (!panel) {
            // Panels that are not in the game yet: the button must not lock the board, and
            // it must say on screen why nothing opened.
            EXPECT_TRUE(game.Board()->_IsTouchReady) << "the board is locked with no panel open";
            // Its alert has had its time while the walk waited: press once more and look.
            if (!opener.press) continue;
            opener.press(game);
            game.RunFrames(2);
            const MessageManager* messages = MessageManager::Instance();
            ASSERT_NE(messages, nullptr);
            EXPECT_FALSE(messages->ShownMessage().empty())
                << "the button opened nothing and said nothing";
            continue;
        }
        opened.insert(panel->gameObject()->name());
        openedBy.insert(opener.name);
        EXPECT_FALSE(game.Board()->_IsTouchReady);

        const DrawnWidgets drawn = DrawnUnder(game, *panel);
        EXPECT_FALSE(drawn.pictures.empty()) << panel->gameObject()->name() << " draws no picture";
        EXPECT_FALSE(drawn.texts.empty()) << panel->gameObject()->name() << " draws no text";

        const WindowRect window = Window(game);
        engine::Button* close = nullptr;
        for (engine::Button* button : CloseControls(game, *panel)) {
            const engine::Vector2 half = HalfSize(*button, button->size);
            const auto* picture = button->GetComponent<engine::SpriteRenderer>();
            const bool visible = picture && !picture->sprite.empty() && picture->color.a > 0.5f;
            if (button->interactable && visible && half.x > 0.2f && half.y > 0.2f &&
                window.Holds(button->transform()->position(), half))
                close = button;
        }
        ASSERT_NE(close, nullptr) << panel->gameObject()->name() << " has no visible close control in the window";

        game.Tap(close->transform()->position());
        game.RunFrames(2);
        EXPECT_EQ(OpenPanel(game), nullptr) << panel->gameObject()->name() << " did not close";
        EXPECT_FALSE(game.Application()->IsDialogEnable);
        EXPECT_TRUE(game.Board()->_IsTouchReady);
        EXPECT_TRUE(BoardAnswers(game)) << "the board does not answer after closing " << panel->gameObject()->name();
    }
    // The panels the scene has today were all reached.
    for (const char* name : {"Shop", "FreeCarManager", "LevelPlayer", "Unlock", "SettingManager"})
        EXPECT_EQ(opened.count(name), 1u) << name << " was never opened";
    for (const char* by : {"HUD button Shop (OpenKittyShop)", "HUD button Upgrade (OpenUpgradeShop)",
                           "HUD button QuickBuy (InteractBuyItems)"})
        EXPECT_EQ(openedBy.count(by), 1u) << by << " opened no panel";
}

}  // namespace
