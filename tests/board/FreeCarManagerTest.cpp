// The free-car offer in the game scene: the dialog slot, the touch lock and the
// watch button's branches.
#include <gtest/gtest.h>

#include "board/BoxBehaviour.h"
#include "board/FreeCarManager.h"
#include "board/GameManager.h"
#include "board/NodeGridComponent.h"
#include "frame/ApplicationManager.h"
#include "tests/progression/ShopSceneSetup.h"
#include "ui/ApplicationLanguage.h"

namespace {

using shoptest::ShopScene;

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
    ShopScene scene;
    FreeCarManager* offer = scene.FreeCar();
    offer->EnableHud();
    offer->WatchVideo();
    EXPECT_EQ(scene.LastAlert(), ApplicationLanguage::Text_description_no_more_ads);
    EXPECT_FALSE(ApplicationLanguage::Text_description_no_more_ads.empty());
    EXPECT_TRUE(offer->IsOpen());
    EXPECT_TRUE(scene.Boxes().empty());
}

TEST(FreeCarManagerTest, AFullBoardSaysSoAndClosesThePanel) {
    ShopScene scene;
    scene.FillBoard();
    FreeCarManager* offer = scene.FreeCar();
    offer->EnableHud();
    offer->WatchVideo();
    EXPECT_EQ(scene.LastAlert(), "Don't have space!");
    EXPECT_FALSE(offer->IsOpen());
    EXPECT_TRUE(scene.Board()->_IsTouchReady);
}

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
    EXPECT_EQ(box->_SpriteBox->sprite.name, box->_BoxData.GetIcon(BoxId::RandomBox)->name);
    EXPECT_TRUE(scene.game.CellAt(box->GetIndexY(), box->GetIndexX())->IsActiveState());
}

TEST(FreeCarManagerTest, OpeningTheShopClosesTheOffer) {
    ShopScene scene;
    scene.FreeCar()->EnableHud();
    scene.Shop()->EnableItemShop();
    EXPECT_FALSE(scene.FreeCar()->IsOpen());
    EXPECT_EQ(scene.game.Application()->CurrentDialog(), scene.Shop());
    EXPECT_FALSE(scene.Board()->_IsTouchReady);
}

}  // namespace
