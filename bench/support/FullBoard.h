#pragma once
// The full board of the frame benchmarks: a player at the top level with every cell
// holding a car and the track full, either stored before the scene loads or placed in
// the running scene.
#include "app/ScenePointer.h"
#include "board/GameManager.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "frame/GameData.h"
#include "state/PlayerData.h"

namespace bench {

// Stores a board of cars of levels 1..12 in turn and as many of them on the track as
// the player level allows.
inline void StoreFullBoard(int columns, int rows, int running) {
    // Neighbouring cars differ in level, as on a board the player keeps merged.
    int level = 1, sent = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            PlayerData::SaveItemStatic(level, x, y);
            if (sent < running) {
                PlayerData::SaveItemMoving(level, x, y);
                ++sent;
            }
            level = level % 12 + 1;
        }
    PlayerData::LastLevelUnlocked = 12;
    PlayerData::SaveUnlockItemLevel();
}

// Fills every usable cell of the running scene and drags cars to the track until it is
// full, as a player would, then lets several laps and idle payouts pass.
inline void FillBoardAndTrack(engine::World& world, engine::HeadlessBackend& backend) {
    GameManager* board = GameManager::Instance();
    const ItemNodeGroupData& catalogue = GameData::Instance()->ItemDataGroup;
    // Neighbouring cars differ in level, as on a board the player keeps merged.
    int level = 1;
    for (int x = 0; x < board->_Column; ++x)
        for (int y = 0; y < board->_Row; ++y) {
            if (!board->IsUsableCell(x, y)) continue;
            board->SetBaseItemGrid(catalogue.GetDataItemWithLevel(level), x, y);
            board->SetUnFreeIndexGrid(x, y);
            level = level % catalogue.GetMaxLevel() + 1;
        }
    backend.RunSeconds(0.5);
    carmerge::ScenePointer pointer(world, backend);
    for (int x = 0; x < board->_Column && !board->IsMaxBaseActive(); ++x)
        for (int y = 0; y < board->_Row && !board->IsMaxBaseActive(); ++y) {
            pointer.Drag(board->GetPositionWithIndex(x, y), board->GetPositionStartLine());
            backend.RunSeconds(0.5);
        }
    backend.RunSeconds(30);
}

}  // namespace bench
