// Alerts reach the screen. In the game scene the message layer's strip shows what a
// refused button answers and the platform's own toasts, one strip at a time, over
// everything else; a scene without a message layer draws the platform toasts with the
// plain toast drawer.
#include <gtest/gtest.h>

#include <string>

#include "app/LoadingScene.h"
#include "board/GameManager.h"
#include "engagement/MessageManager.h"
#include "engagement/UIMessageManager.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/services/HouseAdNetwork.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "frame/ProcessState.h"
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

    MessageManager* Messages() const { return MessageManager::Instance(); }
    UIMessageManager& View() const { return *Messages()->_UiMessageManager; }
    bool Shown() const { return Messages()->IsMessageShown() && View()._TransformMessageHud->activeSelf(); }
    UIGameManager& Hud() const { return *UIGameManager::Instance(); }
    void Tap(const engine::Ref<engine::GameObject>& object) { game_.Tap(object->transform()->position()); }

    GameHarness game_;
};

TEST_F(ToastViewTest, ALockedButtonsAlertShowsForItsTimeThenGoes) {
    ASSERT_NE(Messages(), nullptr);
    EXPECT_FALSE(Shown());

    Tap(Hud().transform_icon_lucky_wheel);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Messages()->ShownMessage(), "Reach level 2 to unlock this!");
    EXPECT_TRUE(View()._MessageText->gameObject()->activeInHierarchy());

    // It pops in to full size and stays its second.
    game_.RunSeconds(MessageManager::kPopSeconds + 0.05);
    EXPECT_FLOAT_EQ(View()._TransformMessageHud->transform()->localScale().x, 1);
    game_.RunSeconds(MessageManager::kToastSeconds - MessageManager::kPopSeconds - 0.2);
    EXPECT_TRUE(Shown());
    game_.RunSeconds(0.3);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Messages()->ShownMessage(), "");
}

TEST_F(ToastViewTest, ANewerAlertReplacesTheShownOneAndStartsItsTimeAgain) {
    Tap(Hud().transform_icon_lucky_wheel);
    game_.RunSeconds(0.7);
    ASSERT_TRUE(Shown());

    // A full board refuses the quick-buy: its alert takes the strip over.
    GameManager* board = game_.Board();
    for (int row = 0; row < board->_Row; ++row)
        for (int column = 0; column < board->_Column; ++column)
            if (board->IsUsableCell(column, row) && !game_.ItemAt(row, column)) game_.PlaceCar(1, row, column);
    Tap(Hud().transform_box);
    EXPECT_EQ(Messages()->ShownMessage(), ApplicationLanguage::Text_description_no_more_park);
    game_.RunSeconds(1.0);
    EXPECT_TRUE(Shown()) << "the newer alert's own time";
    game_.RunSeconds(1.0);
    EXPECT_FALSE(Shown());
}

TEST_F(ToastViewTest, TheStripSitsLowAboveEveryPanelAndFitsItsText) {
    const auto* strip = View()._TransformMessageHud->GetComponent<engine::Image>();
    ASSERT_NE(strip, nullptr);
    EXPECT_LT(View()._TransformMessageHud->transform()->position().y, 0) << "the lower half of the screen";
    const int panels[] = {LevelPlayerManager::kPanelSortingOrder, UnlockManager::kPanelSortingOrder,
                          Layout::Load("shop_items", ShopViews::ItemSchema()).sortingOrder,
                          Layout::Load("message_rate", UIMessageManager::RateSchema()).sortingOrder,
                          Layout::Load("message_force", UIMessageManager::ForceSchema()).sortingOrder,
                          Layout::Load("loading", carmerge::LoadingScene::ScreenSchema()).sortingOrder,
                          // a link that cannot open from inside a full-screen ad says so over the ad
                          engine::HouseAdNetwork::kOverlayOrder};
    for (int panel : panels) EXPECT_GT(strip->sortingOrder, panel + 10);
    EXPECT_GT(View()._MessageText->sortingOrder, strip->sortingOrder);
    EXPECT_GT(strip->cornerRadius, 0);
    EXPECT_GT(View()._MessageText->box.x, 0);
    EXPECT_LE(View()._MessageText->box.x, strip->size.x);
    EXPECT_LE(View()._MessageText->box.y, strip->size.y);
}

// The platform's toasts (storage and permission texts) show on the same strip: there is
// no second drawer in the game scene, and a long one keeps its longer time.
TEST_F(ToastViewTest, PlatformToastsShowOnTheMessageStripForTheirLength) {
    EXPECT_EQ(engine::GameObject::Find("ToastView"), nullptr);
    struct Case {
        int length;
        double stillShownAt, goneBy;  // seconds after it was raised
    };
    const Case cases[] = {{0, 0.9, 1.1}, {1, 2.9, 3.1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        engine::Services::Toasts().Show("The saved game cannot be read.", c.length);
        game_.RunFrames(1);
        ASSERT_TRUE(Shown());
        EXPECT_EQ(Messages()->ShownMessage(), "The saved game cannot be read.");
        game_.RunSeconds(c.stillShownAt - game_.FrameStep());
        EXPECT_TRUE(Shown());
        game_.RunSeconds(c.goneBy - c.stillShownAt);
        EXPECT_FALSE(Shown());
    }
}

// A paused game (time scale 0) still clears the toast: it counts real time.
TEST_F(ToastViewTest, AToastGoesAwayWhileTheGameIsPaused) {
    engine::Services::Toasts().Show("Not enough cash!", 0);
    game_.RunFrames(1);
    ASSERT_TRUE(Shown());
    engine::Time::SetTimeScale(0);
    game_.RunSeconds(MessageManager::kToastSeconds + 0.1);
    EXPECT_FALSE(Shown());
    engine::Time::SetTimeScale(1);
}

// A scene without a message layer (the first permission scene): the plain drawer.
class PlainToastViewTest : public ::testing::Test {
protected:
    PlainToastViewTest() {
        ResetProcessState();
        world_.MakeCurrent();
        view_ = ToastView::Build(nullptr, Layout::Load("toast", ToastView::Schema()));
        backend_.RunFrame();
    }
    ~PlainToastViewTest() override { ResetProcessState(); }

    engine::World world_;
    engine::HeadlessBackend backend_{world_};
    ToastView* view_ = nullptr;
};

TEST_F(PlainToastViewTest, APlatformToastShowsForItsLengthAndANewerOneStartsItsTimeAgain) {
    ASSERT_NE(view_, nullptr);
    EXPECT_FALSE(view_->IsShown());
    engine::Services::Toasts().Show("Storage permission is needed to save your game.", 0);
    backend_.RunFrame();
    ASSERT_TRUE(view_->IsShown());
    EXPECT_EQ(view_->ShownText(), "Storage permission is needed to save your game.");
    backend_.RunSeconds(ToastView::kPopSeconds + 0.05);
    EXPECT_FLOAT_EQ(view_->_TransformMessageHud->transform()->localScale().x, 1);

    backend_.RunSeconds(1.2);
    engine::Services::Toasts().Show("Saving is back.", 1);
    backend_.RunFrame();
    EXPECT_EQ(view_->ShownText(), "Saving is back.");
    backend_.RunSeconds(engine::Toast::kLongSeconds - 0.2);
    EXPECT_TRUE(view_->IsShown()) << "the newer toast's own time";
    backend_.RunSeconds(0.3);
    EXPECT_FALSE(view_->IsShown());
    EXPECT_EQ(view_->ShownText(), "");
}

TEST_F(PlainToastViewTest, AToastGoesAwayWhileTheGameIsPaused) {
    engine::Services::Toasts().Show("Not enough cash!", 0);
    backend_.RunFrame();
    ASSERT_TRUE(view_->IsShown());
    engine::Time::SetTimeScale(0);
    backend_.RunSeconds(engine::Toast::kShortSeconds + 0.1);
    EXPECT_FALSE(view_->IsShown());
    engine::Time::SetTimeScale(1);
}

}  // namespace
