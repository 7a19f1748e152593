// The board's side of the track on the small board: the drop area, the running-car
// counter, and a drop that cannot become a running car.
#include "BoardTestFixture.h"

namespace boardtest {
namespace {

using GameManagerTrackTest = BoardTest;

TEST_F(GameManagerTrackTest, TheDropAreaIsOpenOnlyInsideItsBoundsWhileTheTrackHasRoom) {
    BuildScene();
    // Area centred on (0, 5), 6 by 4 world units; two cars allowed at level 1.
    EXPECT_TRUE(board_->IsSetItemForMinerGold(0, 5, 0));
    EXPECT_TRUE(board_->IsSetItemForMinerGold(2.99f, 6.99f, 0));
    EXPECT_FALSE(board_->IsSetItemForMinerGold(3, 5, 0)) << "the bounds themselves are outside";
    EXPECT_FALSE(board_->IsSetItemForMinerGold(0, 3, 0));
    EXPECT_FALSE(board_->IsSetItemForMinerGold(-3.01f, 5, 0));

    board_->_NumberBaseActive = 2;
    EXPECT_TRUE(board_->IsMaxBaseActive());
    EXPECT_FALSE(board_->IsSetItemForMinerGold(0, 5, 0)) << "a full track takes no car";
}

TEST_F(GameManagerTrackTest, TheCounterShowsRunningOverAllowedAndNeverDropsBelowZero) {
    BuildScene();
    board_->_NumberBaseActive = 1;
    board_->MinusBaseActive();
    EXPECT_EQ(board_->_TextBaseActive->text(), "0/2");
    board_->MinusBaseActive();
    EXPECT_EQ(board_->_NumberBaseActive, 0);
    EXPECT_EQ(board_->_TextBaseActive->text(), "0/2");
}

TEST_F(GameManagerTrackTest, AnItemThatCannotRunFliesBackFromTheTrack) {
    BuildScene();
    TestCar* car = Put(3, 2, 0);  // a board item without a running twin

    Drag(Centre(2, 0), kTrack);
    EXPECT_FALSE(board_->_IsReady);
    RunSeconds(0.3);

    EXPECT_EQ(CarAt(2, 0), car);
    EXPECT_EQ(car->GetPosition(), Centre(2, 0));
    EXPECT_EQ(board_->_NumberBaseActive, 0);
    EXPECT_EQ(board_->_TextBaseActive->text(), "0/2");
    EXPECT_EQ(PlayerData::LoadItemMoving(2, 0), -1);
    EXPECT_FALSE(CellAt(2, 0)->IsIconBackShown());
}

}  // namespace
}  // namespace boardtest
