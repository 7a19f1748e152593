// The free-car offer in the game scene: its panel, the dialog slot, the touch lock and
// the watch button's branches, pressed with the real pointer where a player would.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "board/BoxBehaviour.h"
#include "board/FreeCarManager.h"
#include "board/GameManager.h"
#include "board/NodeGridComponent.h"
#include "frame/ApplicationManager.h"
#include "tests/progression/ShopSceneSetup.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "frame/GameData.h"
#include "ui/ApplicationLanguage.h"
#include "state/PlayerData.h"
#include "ui/StringExtensions.h"
#include "ui/UIGameManager.h"

namespace {

using shoptest::ShopScene;

// World position of the widget's centre, the form in which the scene's Tap takes its target.
engine::Vector3 At(const engine::Component* widget) { return widget->transform()->position(); }

// Whether a widget of that size lies wholly on the 540 x 960 screen (9 x 16 world units
// around the camera at the origin) and is drawn at a visible scale.
bool OnScreen(const engine::Component* widget, engine::Vector2 size) {
    // Checks the whole chain of parents, so a widget that is active itself but sits in a closed
    // panel does not count.
    if (!widget || !widget->gameObject()->activeInHierarchy()) return false;
    const engine::Vector3 at = widget->transform()->position();
    const engine::Vector3 scale = widget->transform()->lossyScale();
    // Half the size after the scale of all parents. A widget 2 units wide at scale 1 may be
    // centred at x = 3.5 at most, where its right edge reaches 4.5. The 0.1 limit rejects one
    // shrunk to almost nothing, which would otherwise pass the edge tests.
    const float hw = size.x * scale.x / 2, hh = size.y * scale.y / 2;
    return hw > 0.1f && hh > 0.1f && at.x - hw >= -4.5f && at.x + hw <= 4.5f && at.y - hh >= -8 && at.y + hh <= 8;
}

// The pictures and texts the panel draws, shown and on the screen.
struct Drawn {
    // Pointers into the scene's own objects, valid only as long as the scene keeps them.
    std::vector<const engine::SpriteRenderer*> pictures;
    std::vector<const engine::Text*> texts;
};

Drawn DrawnUnder(engine::GameObject* root) {
    Drawn drawn;
    // A std::function, because the lambda has to call itself by name for the children. An inactive
    // node ends the walk there, so nothing below it is collected even if it is active itself.
    std::function<void(engine::Transform*)> visit = [&](engine::Transform* node) {
        if (!node->gameObject()->activeSelf()) return;
        // A renderer without a sprite draws nothing and is not counted.
        if (auto* picture = node->gameObject()->GetComponent<engine::SpriteRenderer>();
            picture && !picture->sprite.empty() && OnScreen(picture, picture->size))
            drawn.pictures.push_back(picture);
        if (auto* text = node->gameObject()->GetComponent<engine::Text>(); text && !text->text().empty())
            drawn.texts.push_back(text);
        for (engine::Transform* child : node->children()) visit(child);
    };
    visit(root->transform());
    return drawn;
}

// The network has no video to offer.
shoptest::HarnessOptions WithoutVideos() {
    shoptest::HarnessOptions options = shoptest::Options();
    // Only rewarded videos are answered with no fill. The options have to be handed to the scene's
    // constructor, as the tests below do.
    options.scriptAds = [](engine::ScriptedAdNetwork& ads) {
        ads.SetLoadAnswer(engine::AdFormat::RewardedVideo, engine::ScriptedAdNetwork::LoadAnswer::NoFill);
    };
    return options;
}

// A fresh player without coins parks two equal cars.
void ParkTwoCars(ShopScene& scene) {
    // These assertions end only this helper, not the calling test. The cars are equal and side by
    // side so that a later drag from one to the other can merge them.
    ASSERT_NE(scene.game.PlaceCar(1, 0, 0), nullptr);
    ASSERT_NE(scene.game.PlaceCar(1, 0, 1), nullptr);
}

// Goes through the pointer and the button on the screen rather than calling the purchase, so the
// tests also cover that the press reaches the HUD.
void PressQuickBuy(ShopScene& scene) {
    UIGameManager* hud = UIGameManager::Instance();
    ASSERT_NE(hud, nullptr);
    scene.game.Tap(hud->transform_box.get()->transform()->position());
}

// Follows the offer from the press to the closing. The merge at the end is the real proof that the
// touch lock is gone: the flag alone could be right while the board still ignored the pointer.
TEST(FreeCarManagerTest, QuickBuyWithoutCoinsShowsTheOfferedCarAndItsCloseButtonGivesTheBoardBack) {
    ShopScene scene;
    ParkTwoCars(scene);
    PressQuickBuy(scene);
    FreeCarManager* offer = scene.FreeCar();
    ASSERT_TRUE(offer->IsOpen());
    ASSERT_FALSE(scene.Board()->_IsTouchReady);

    // The panel draws the car on offer, its texts and its two buttons on the screen.
    const Drawn drawn = DrawnUnder(offer->panel.get());
    const auto car = std::find_if(drawn.pictures.begin(), drawn.pictures.end(), [](const engine::SpriteRenderer* p) {
        // True only when the name begins with the prefix, since the search may match at position 0
        // and nowhere else.
        return p->sprite.name.rfind("cars/", 0) == 0;
    });
    EXPECT_NE(car, drawn.pictures.end()) << "no car picture";
    EXPECT_GE(drawn.texts.size(), 2u);
    engine::Button* watch = offer->_ButtonWatch.get();
    engine::Button* close = offer->_ButtonClose.get();
    ASSERT_TRUE(watch && close);
    EXPECT_TRUE(OnScreen(watch, watch->size));
    // Must hold before going on, because the next step taps the button at this place.
    ASSERT_TRUE(OnScreen(close, close->size));

    scene.game.Tap(At(close));
    EXPECT_FALSE(offer->IsOpen());
    EXPECT_FALSE(offer->panel->activeSelf());
    EXPECT_EQ(scene.game.Application()->CurrentDialog(), nullptr);
    EXPECT_TRUE(scene.Board()->_IsTouchReady);
    // The board answers again: the two cars merge.
    scene.game.DragTo(scene.game.CellPoint(0, 0), scene.game.CellPoint(0, 1));
    // Gives the merge time to finish before the cell is read; two level 1 cars leave one of level
    // 2 in the target cell.
    scene.game.RunSeconds(1);
    ASSERT_NE(scene.game.ItemAt(0, 1), nullptr);
    EXPECT_EQ(scene.game.ItemAt(0, 1)->GetLevel(), 2);
}

// Reaches the no-video branch with real taps from start to end. The test further down calls
// WatchVideo directly, so if only this one fails, look at the button or the pointer rather than at
// the branch.
TEST(FreeCarManagerTest, TheWatchButtonAnswersWithTheNoVideoAlertAndThePanelStaysOpen) {
    ShopScene scene(WithoutVideos());
    ParkTwoCars(scene);
    PressQuickBuy(scene);
    FreeCarManager* offer = scene.FreeCar();
    ASSERT_TRUE(offer->IsOpen());
    ASSERT_NE(offer->_ButtonWatch.get(), nullptr);
    scene.game.Tap(At(offer->_ButtonWatch.get()));
    EXPECT_EQ(scene.LastAlert(), ApplicationLanguage::Text_description_no_more_ads);
    EXPECT_TRUE(offer->IsOpen());
    EXPECT_TRUE(scene.Boxes().empty());
}

// Opening takes the dialog slot and the board's touch together, and closing must give back both.
// The touch is checked before opening too, so that the later false is known to come from the
// offer.
TEST(FreeCarManagerTest, OfferHoldsTheDialogSlotAndTheBoardTouchWhileOpen) {
    ShopScene scene;
    FreeCarManager* offer = scene.FreeCar();
    ApplicationManager* application = scene.game.Application();
    ASSERT_TRUE(scene.Board()->_IsTouchReady);

    offer->EnableHud();
    EXPECT_TRUE(offer->IsOpen());
    EXPECT_TRUE(offer->panel->activeSelf());
    EXPECT_EQ(application->CurrentDialog(), offer);
    EXPECT_FALSE(scene.Board()->_IsTouchReady);

    offer->DisableHud();
    EXPECT_FALSE(offer->panel->activeSelf());
    EXPECT_EQ(application->CurrentDialog(), nullptr);
    EXPECT_TRUE(scene.Board()->_IsTouchReady);
}

TEST(FreeCarManagerTest, WithoutAVideoTheNoAdsAlertShowsAndThePanelStaysOpen) {
    ShopScene scene(WithoutVideos());
    FreeCarManager* offer = scene.FreeCar();
    offer->EnableHud();
    offer->WatchVideo();
    EXPECT_EQ(scene.LastAlert(), ApplicationLanguage::Text_description_no_more_ads);
    // Two empty strings would be equal as well, so without this check a missing alert with a
    // missing text could pass the comparison above.
    EXPECT_FALSE(ApplicationLanguage::Text_description_no_more_ads.empty());
    EXPECT_TRUE(offer->IsOpen());
    EXPECT_TRUE(scene.Boxes().empty());
}

// Unlike a missing video, which leaves the panel open, a full board closes it: watching could not
// bring a car while there is no cell for it.
TEST(FreeCarManagerTest, AFullBoardSaysSoAndClosesThePanel) {
    ShopScene scene;
    scene.FillBoard();
    FreeCarManager* offer = scene.FreeCar();
    offer->EnableHud();
    offer->WatchVideo();
    EXPECT_EQ(scene.LastAlert(), ApplicationLanguage::Text_description_no_more_park);
    EXPECT_FALSE(ApplicationLanguage::Text_description_no_more_park.empty());
    EXPECT_FALSE(offer->IsOpen());
    EXPECT_TRUE(scene.Board()->_IsTouchReady);
}

// The last free cell takes only a car that leaves a merge: a car on offer that would
// not is refused before the video, not after it.
TEST(FreeCarManagerTest, AnOfferTheLastFreeCellCannotTakeSaysSoBeforeTheVideo) {
    ShopScene scene;
    FreeCarManager* offer = scene.FreeCar();
    offer->EnableHud();
    // The level is drawn when the panel opens, so it has to be read after EnableHud and before the
    // board is filled around it.
    const int offered = offer->OfferedLevel();
    ASSERT_GT(offered, 0);
    GameManager* board = scene.Board();
    int level = 1;
    for (int row = 0; row < board->_Row; ++row)
        for (int column = 0; column < board->_Column; ++column) {
            if (!board->IsUsableCell(column, row) || board->GetFreeCount() == 1) continue;
            // Skips the offered level, and the rising count keeps the others apart. With an offer
            // of 2 the cars are 1, 3, 4 and so on, so neither two parked cars nor a parked car and
            // the offered one could merge.
            if (level == offered) ++level;
            scene.game.PlaceCar(level++, row, column);
        }
    ASSERT_EQ(board->GetFreeCount(), 1);
    // Confirms the setup: one cell is free, yet this car may not have it. Otherwise the alert
    // below could come from a different branch.
    ASSERT_FALSE(board->CanTakeNewCar(offered));

    offer->WatchVideo();
    EXPECT_EQ(scene.LastAlert(), ApplicationLanguage::Text_description_no_more_park);
    EXPECT_FALSE(offer->IsOpen());
    EXPECT_TRUE(scene.Boxes().empty());
    EXPECT_EQ(board->GetFreeCount(), 1);
}

// Reports the video's outcome to the offer directly, without the ad network. The failed one comes
// first on the same open panel, which shows that it leaves the offer usable for the successful
// one.
TEST(FreeCarManagerTest, AWatchedVideoDropsAFreeBoxAndClosesAFailedOneChangesNothing) {
    ShopScene scene;
    FreeCarManager* offer = scene.FreeCar();
    offer->EnableHud();

    offer->OnWatchVideoCompleted(false);
    EXPECT_TRUE(offer->IsOpen());
    EXPECT_TRUE(scene.Boxes().empty());

    offer->OnWatchVideoCompleted(true);
    EXPECT_FALSE(offer->IsOpen());
    ASSERT_EQ(scene.Boxes().size(), 1u);
    BoxBehaviour* box = scene.Boxes().front();
    // The box wears the random-box picture, and its cell stays a merge target, unlike the cell of
    // a box bought in the shop.
    EXPECT_EQ(box->_SpriteBox->sprite.name, box->_BoxData.GetIcon(BoxId::RandomBox)->name);
    EXPECT_TRUE(scene.game.CellAt(box->GetIndexY(), box->GetIndexX())->IsActiveState());
}

// The level is drawn once per opening, and the box has to use that draw instead of making a new
// one. Each pass opens the panel, notes its level and completes the video, which closes the panel
// again so that the next opening draws afresh.
TEST(FreeCarManagerTest, EachFreeBoxHoldsTheCarItsPanelShowed) {
    // At the sixth car level a free box draws from three car levels.
    ShopScene scene(shoptest::Options([] { PlayerData::LastLevelUnlocked = 6; }));
    FreeCarManager* offer = scene.FreeCar();
    const ItemNodeImage& pictures = scene.game.Data()->ItemNodeIdleImage;
    std::multiset<int> shown;
    for (int i = 0; i < 6; ++i) {
        offer->EnableHud();
        const int level = offer->OfferedLevel();
        // No offer at this player level may be a level 1 car. Stopping here also keeps an invalid
        // level from being used for the picture lookup below.
        ASSERT_GE(level, 2);
        shown.insert(level);
        EXPECT_EQ(offer->_IconCar->sprite, *pictures.GetIcon(level));
        EXPECT_EQ(offer->_TextLevel->text(),
                  StringExtensions::Format(ApplicationLanguage::Text_description_lv, std::to_string(level)));
        EXPECT_EQ(offer->_TextName->text(), ApplicationLanguage::GetItemName(level));
        offer->OnWatchVideoCompleted(true);
    }
    // Compared as multisets because the boxes may be listed in another order while repeats still
    // count: a level shown twice must be held by two boxes. A box that found no room would be
    // missing here and fail the test too.
    std::multiset<int> held;
    for (BoxBehaviour* box : scene.Boxes()) held.insert(box->GetLevel());
    EXPECT_EQ(held, shown);
    // Guards the comparison above, which would prove little if every panel had shown the same
    // level.
    EXPECT_GT(std::set<int>(shown.begin(), shown.end()).size(), 1u) << "six draws, always the same car";
}

// The shop takes over the dialog slot while the offer is still open. Closing the offer on its own
// frees the board's touch, so the lock must be in force again once the shop is up, or the board
// would react underneath it.
TEST(FreeCarManagerTest, OpeningTheShopClosesTheOffer) {
    ShopScene scene;
    scene.FreeCar()->EnableHud();
    scene.Shop()->EnableItemShop();
    EXPECT_FALSE(scene.FreeCar()->IsOpen());
    EXPECT_EQ(scene.game.Application()->CurrentDialog(), scene.Shop());
    EXPECT_FALSE(scene.Board()->_IsTouchReady);
}

}  // namespace
