#pragma once
// The board's reward actions: coins and diamonds that fly from where they were won to
// the HUD counter and are credited piece by piece as they land, visual-only versions
// of those flights, one-shot bursts (taps, fireworks, level-up labels), the floating
// amount text, experience and the player level, and the timed coin multiplier.
//
// Talks to: PlayerData (coins, diamonds, experience, level, multiplier time), the
// pools (pieces and bursts), GameManager (coin pile, board resize on level-up),
// ApplicationManager (level parameter), the action bus and the sound manager. A
// flight does not need this controller once started: it completes on its own.
#include <functional>
#include <string>

#include "engine/math/Vector3.h"
#include "frame/PoolEnums.h"
#include "frame/Singleton.h"

namespace engine {
class GameObject;
}

class GameActionManager : public Singleton<GameActionManager> {
public:
    static constexpr int kMaxCoinPieces = 6;
    static constexpr int kMaxDiamondPieces = 10;
    static constexpr float kPieceSpread = 2;          // random offset of a piece (world units)
    static constexpr float kPieceStagger = 0.2f / 3;  // delay between pieces (seconds)

    GameActionManager() = default;
    GameActionManager(const GameActionManager&) = delete;
    GameActionManager& operator=(const GameActionManager&) = delete;

    void Awake() override;
    void OnDestroy() override;

    // Coin flight that credits (coins, unit), split into at most six pieces; nothing
    // for less than one coin at unit 0.
    void InstanceFxCoins(engine::Vector3 start, engine::Vector3 end, double coins, int unit);
    // Diamond flight that credits n diamonds in at most ten pieces (the remainder of a
    // larger n is credited at once).
    void InstanceFxDiamonds(engine::Vector3 start, engine::Vector3 end, int diamonds);
    // Visual flights of clamp(quantity, 0, 6) coins / clamp(quantity, 0, 10) diamonds;
    // onCompleted runs when the last piece lands. Nothing is credited.
    void InstanceFxCoins(engine::Vector3 start, engine::Vector3 end, int quantity, std::function<void()> onCompleted);
    void InstanceFxDiamonds(engine::Vector3 start, engine::Vector3 end, int quantity,
                            std::function<void()> onCompleted);

    // Floating text from the FxUIRaiseGold pool.
    void FxDisplayGold(float x, float y, float z, const std::string& text);
    // One-shot bursts; skipped when the pool gives nothing.
    void InstanceFxFireWork(float x, float y, float z);
    void InstanceFxTap(float x, float y, float z);
    void InstanceFxTapFlower(float x, float y, float z);
    void InstanceFxTapCoins(float x, float y, float z);
    void InstanceFxTapBox(float x, float y, float z);
    void InstanceFxTapDiamonds(float x, float y, float z);
    // Rising level-up labels (FxLevelUpItem / FxLevelUp pools).
    void InstanceFxLevelUpItems(float x, float y, float z);
    void InstanceFxLevelUp(float x, float y, float z);

    // Adds a merge's experience; levels up (at most once) when the need is reached.
    // Nothing at the top level.
    void SetExp(int exp);
    // Raises the player level by one and resizes the board for it.
    void LevelUp();
    // Adds seconds of the timed coin multiplier (total kept within 0 to 120 s).
    void SetMultiRewardCoins(int time);

    // Where flights land while the HUD is absent (world units); the scene builder sets
    // them at the HUD counters.
    engine::Vector3 _PositionHubCoins;
    engine::Vector3 _PositionHubDiamonds;

    // The HUD coin / diamond counter position (the fields above while the HUD is absent).
    engine::Vector3 GetPositionHubCoins() const;
    engine::Vector3 GetPositionHubDiamonds() const;

    // How a crediting coin flight splits (coins, unit): the number of pieces and the
    // amount of one piece (lowered).
    static int CoinPieces(double coins, int unit);
    static void CoinPieceAmount(double coins, int unit, int pieces, double& pieceValue, int& pieceUnit);

private:
    // Takes an object of the pool inactive, places it and activates it; null when none.
    static engine::GameObject* SpawnAt(PoolEnums::PoolId id, engine::Vector3 position);
    static void LevelUpLabel(PoolEnums::PoolId id, engine::Vector3 position);
};
