// The HUD's account gem counter: its refresh rhythm and its number text.
#include <gtest/gtest.h>

#include "board/Gem.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "tests/progression/ShopSceneSetup.h"

namespace {

// Checks the gem counter's number text, and that it asks for the value at start and then every
// fifteen seconds of game time.
TEST(GemTest, PrintsTheShortestFormOfTheValue) {
    EXPECT_EQ(Gem::FormatGem(0), "0");
    EXPECT_EQ(Gem::FormatGem(12.5f), "12.5");
    EXPECT_EQ(Gem::FormatGem(0.1f), "0.1");
    EXPECT_EQ(Gem::FormatGem(-3), "-3");
    EXPECT_EQ(Gem::FormatGem(1e7f), "1E+07");
}

TEST(GemTest, AsksAtStartAndAgainAfterEachFifteenSeconds) {
    shoptest::ShopScene scene;
    Gem* gem = Gem::Instance();
    // The scene may already hold a counter; a new one gets one frame to start.
    if (!gem) {
        engine::GameObject* object = engine::GameObject::Create("Gem");
        gem = object->AddComponent<Gem>();
        gem->text = object->AddComponent<engine::Text>();
        scene.game.RunFrames(1);
    }
    const int atStart = gem->QueryCount();
    EXPECT_GE(atStart, 1);
    scene.game.RunSeconds(14.5);
    EXPECT_EQ(gem->QueryCount(), atStart);
    scene.game.RunSeconds(1);
    EXPECT_EQ(gem->QueryCount(), atStart + 1);
    // After 15.5 seconds the timer has restarted, with about half a second on it.
    EXPECT_LT(gem->time, 1);

    gem->OnGemValue(42.75f);
    EXPECT_EQ(gem->text->text(), "42.75");
}

}  // namespace
