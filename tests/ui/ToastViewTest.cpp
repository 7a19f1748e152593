// Alerts reach the screen: the toast view of the game scene shows what a refused
// button answers, for a couple of seconds, over everything else.
#include <gtest/gtest.h>

#include <string>

#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "progression/LevelPlayerManager.h"
#include "progression/ShopViews.h"
#include "progression/UnlockManager.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "ui/ApplicationLanguage.h"
#include "ui/ToastView.h"
#include "ui/UIGameManager.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

HarnessOptions LevelOnePlayer(double coins) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = [coins] {
        PlayerData::Level = 1;
        PlayerData::Coins = coins;
    };
    return options;
}

class ToastViewTest : public ::testing::Test {
protected:
    explicit ToastViewTest(double coins = 100000) : game_(LevelOnePlayer(coins)) {}

    ToastView* View() const {
        engine::GameObject* object = engine::GameObject::Find("ToastView");
        return object ? object->GetComponent<ToastView>() : nullptr;
    }
    UIGameManager& Hud() const { return *UIGameManager::Instance(); }
    void Tap(const engine::Ref<engine::GameObject>& object) { game_.Tap(object->transform()->position()); }

    GameHarness game_;
};

TEST_F(ToastViewTest, ALockedButtonsAlertShowsForItsTimeThenGoes) {
    ToastView* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsShown());

    Tap(Hud().transform_icon_lucky_wheel);
    game_.RunFrames(1);
    ASSERT_TRUE(view->IsShown());
    EXPECT_EQ(view->ShownText(), "Reach level 2 to unlock this!");
    EXPECT_TRUE(view->_MessageText->gameObject()->activeInHierarchy());

    // It pops in to full size and stays about two seconds.
    game_.RunSeconds(ToastView::kPopSeconds + 0.05);
    EXPECT_FLOAT_EQ(view->_TransformMessageHud->transform()->localScale().x, 1);
    game_.RunSeconds(engine::Toast::kShortSeconds - ToastView::kPopSeconds - 0.2);
    EXPECT_TRUE(view->IsShown());
    game_.RunSeconds(0.3);
    EXPECT_FALSE(view->IsShown());
    EXPECT_EQ(view->ShownText(), "");
}

TEST_F(ToastViewTest, ANewerAlertReplacesTheShownOneAndStartsItsTimeAgain) {
    ToastView* view = View();
    ASSERT_NE(view, nullptr);
    Tap(Hud().transform_icon_lucky_wheel);
    game_.RunSeconds(1.5);
    ASSERT_TRUE(view->IsShown());

    // A full board refuses the quick-buy: its alert takes the strip over.
    GameManager* board = game_.Board();
    for (int row = 0; row < board->_Row; ++row)
        for (int column = 0; column < board->_Column; ++column)
            if (board->IsUsableCell(column, row) && !game_.ItemAt(row, column)) game_.PlaceCar(1, row, column);
    Tap(Hud().transform_box);
    game_.RunFrames(1);
    EXPECT_EQ(view->ShownText(), ApplicationLanguage::Text_description_no_more_park);
    game_.RunSeconds(1.5);
    EXPECT_TRUE(view->IsShown()) << "the newer alert's own time";
    game_.RunSeconds(0.6);
    EXPECT_FALSE(view->IsShown());
}

TEST_F(ToastViewTest, TheStripSitsLowAboveEveryPanelAndFitsItsText) {
    ToastView* view = View();
    ASSERT_NE(view, nullptr);
    const auto* strip = view->_TransformMessageHud->GetComponent<engine::Image>();
    ASSERT_NE(strip, nullptr);
    EXPECT_LT(view->_TransformMessageHud->transform()->position().y, 0) << "the lower half of the screen";
    for (int panel : {LevelPlayerManager::kPanelSortingOrder, UnlockManager::kPanelSortingOrder, Layout::Load("shop_items", ShopViews::ItemSchema()).sortingOrder})
        EXPECT_GT(strip->sortingOrder, panel + 10);
    EXPECT_GT(view->_MessageText->sortingOrder, strip->sortingOrder);
    EXPECT_GT(strip->cornerRadius, 0);
    EXPECT_GT(view->_MessageText->box.x, 0);
    EXPECT_LE(view->_MessageText->box.x, strip->size.x);
    EXPECT_LE(view->_MessageText->box.y, strip->size.y);
}

// A paused game (time scale 0) still clears the toast: it counts real time.
TEST_F(ToastViewTest, AToastGoesAwayWhileTheGameIsPaused) {
    ToastView* view = View();
    ASSERT_NE(view, nullptr);
    engine::Services::Toasts().Show("Not enough cash!", 0);
    game_.RunFrames(1);
    ASSERT_TRUE(view->IsShown());
    engine::Time::SetTimeScale(0);
    game_.RunSeconds(engine::Toast::kShortSeconds + 0.1);
    EXPECT_FALSE(view->IsShown());
    engine::Time::SetTimeScale(1);
}

}  // namespace
