// Text boxes and the drawn area of a panel: the arithmetic the backends and effects use.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

namespace {

using engine::GameObject;
using engine::Text;
using engine::Vector2;

// A box side of 0 sets no limit in that direction; expected is the factor applied to the text's
// size.
struct FitCase {
    const char* name;
    Vector2 size;
    Vector2 box;
    float expected;
};

// The factor is the smallest of 1, box width / text width and box height / text height, leaving
// out sides without a limit. For a 400x60 text in a 100x30 box that is min(1, 0.25, 0.5) = 0.25.
TEST(WidgetsTest, TextShrinksByTheTighterSideOfItsBoxAndNeverGrows) {
    const FitCase cases[] = {
        {"no box", {500, 40}, {0, 0}, 1},
        {"fits", {80, 20}, {100, 30}, 1},
        {"exactly fits", {100, 30}, {100, 30}, 1},
        {"too wide", {200, 20}, {100, 30}, 0.5f},
        {"too tall", {50, 60}, {100, 30}, 0.5f},
        {"both, width tighter", {400, 60}, {100, 30}, 0.25f},
        {"width limit only", {300, 500}, {150, 0}, 0.5f},
        {"height limit only", {3000, 50}, {0, 25}, 0.5f},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(Text::FitScale(c.size, c.box), c.expected);
    }
}

class DrawnAreaTest : public ::testing::Test {
protected:
    // GameObject::Create takes no world, so the fixture's world has to be current before a test
    // creates objects.
    void SetUp() override { world_.MakeCurrent(); }
    engine::World world_;
};

TEST_F(DrawnAreaTest, CoversPicturesAndTextsOfActiveChildrenInWorldUnits) {
    GameObject* bar = GameObject::Create("Bar");
    // Centred on y = 7, the 9 x 1.2 picture covers x from -4.5 to 4.5 and y from 6.4 to 7.6.
    bar->transform()->SetPosition({0, 7});
    auto* picture = bar->AddComponent<engine::SpriteRenderer>();
    picture->sprite.name = "ui/panel";
    picture->size = {9, 1.2f};

    // A text hanging below the bar, on a child scaled by 2: 1.2 font sizes a line.
    GameObject* holder = GameObject::Create("Holder", bar->transform());
    holder->transform()->SetLocalPosition({-2, -1.5f, 0});
    holder->transform()->SetLocalScale({2, 2, 1});
    GameObject* label = GameObject::Create("Label", holder->transform());
    auto* text = label->AddComponent<Text>();
    text->fontSize = 0.25f;
    text->SetText("$24.77/s");

    // Hidden pieces and a sprite without a picture do not count.
    GameObject* hidden = GameObject::Create("Hidden", bar->transform());
    // Were this image counted, it would pull the lower edge down to 7 - 5 - 0.5 = 1.5.
    hidden->transform()->SetLocalPosition({0, -5, 0});
    hidden->AddComponent<engine::Image>()->size = {1, 1};
    hidden->SetActive(false);
    GameObject* empty = GameObject::Create("Empty", bar->transform());
    empty->transform()->SetLocalPosition({0, -4, 0});
    empty->AddComponent<engine::SpriteRenderer>();

    engine::WorldRect area = engine::DrawnArea(*bar);
    ASSERT_FALSE(area.empty);
    EXPECT_FLOAT_EQ(area.xMin, -4.5f);
    EXPECT_FLOAT_EQ(area.xMax, 4.5f);
    EXPECT_FLOAT_EQ(area.yMax, 7.6f);
    // The label's centre is at 7 - 1.5 = 5.5. Its line is 1.2 * 0.25 * 2 = 0.6 high, so the lower
    // edge lies 0.3 below, at 5.2.
    EXPECT_NEAR(area.yMin, 5.5f - 1.2f * 0.25f * 2 / 2, 1e-5);

    // An empty text draws nothing; a boxed one is as wide as its box.
    text->SetText("");
    // With the text gone, only the picture's lower edge at 6.4 is left.
    EXPECT_FLOAT_EQ(engine::DrawnArea(*bar).yMin, 6.4f);
    text->SetText("$1,234,567,890");
    text->box = {1, 0};
    text->align = Text::Align::Left;
    holder->transform()->SetLocalPosition({-5, -0.2f, 0});
    area = engine::DrawnArea(*bar);
    EXPECT_FLOAT_EQ(area.xMin, -5.0f) << "left-aligned: the box starts at the transform";
    // The box is 1 wide and the holder's scale doubles it, so the text runs from -5 to -3.
    // Measuring from the holder leaves out the bar's picture, which would reach 4.5.
    EXPECT_FLOAT_EQ(engine::DrawnArea(*holder).xMax, -3.0f);

    GameObject* nothing = GameObject::Create("Nothing");
    // An object that draws nothing reports an empty area, so callers must check that flag before
    // they use the edges.
    EXPECT_TRUE(engine::DrawnArea(*nothing).empty);
}

}  // namespace
