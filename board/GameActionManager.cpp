/*
 * Runs reward flights, one-shot pooled effects and the timed coin multiplier. The four flight
 * methods work out a piece count and hand Launch a landing callback; Launch takes the pieces from
 * a pool, chains their tweens and calls the callback once per landing. Crediting flights change
 * PlayerData inside that callback, so the balance grows as pieces arrive and is saved on the last
 * one. The callbacks capture values and look singletons up when they run, which lets a flight
 * outlive this controller. Bursts and labels go through SpawnAt.
 */
#include "board/GameActionManager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "board/FXCoin.h"
#include "board/FxLevelUp.h"
#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "frame/ActionManagerExtension.h"
#include "frame/Contains.h"
#include "frame/GameConfig.h"
#include "frame/GameData.h"
#include "frame/PoolExtension.h"
#include "income/EquipmentData.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "ui/SoundManagerExtension.h"
#include "ui/UIGameManager.h"

namespace {

using PoolEnums::PoolId;

// How one kind of flight moves its pieces.
struct FlightStyle {
    PoolId pool;
    float growSeconds;
    float pauseSeconds;
    float flySeconds;
    SoundId sound;
};

// Grow, pause and flight add up to 0.7 s for a coin and 1.4 s for a diamond, before the stagger.
constexpr FlightStyle kCoinStyle{PoolId::FxItem_Coins, 0.1f, 0.1f, 0.5f, SoundId::Coins};
constexpr FlightStyle kDiamondStyle{PoolId::FxItem_Diamond, 0.2f, 0.2f, 1.0f, SoundId::Diamonds};

// What a landing piece does beyond the common part (pool, firework, sound).
using Landing = std::function<void(bool isLast)>;

// Offsets x and y independently, so pieces fill a square of 4 by 4 units around the start; z is
// kept.
engine::Vector3 Spread(engine::Vector3 start) {
    const float dx = engine::Random::Range(-GameActionManager::kPieceSpread, GameActionManager::kPieceSpread);
    const float dy = engine::Random::Range(-GameActionManager::kPieceSpread, GameActionManager::kPieceSpread);
    return {start.x + dx, start.y + dy, start.z};
}

// Looked up at landing time, since the controller may have gone while the piece was in the air.
void Firework(engine::Vector3 at) {
    if (GameActionManager* actions = GameActionManager::Instance()) actions->InstanceFxFireWork(at.x, at.y, at.z);
}

// Launches `pieces` pieces; piece i lands after its stagger, grow, pause and flight.
// The flight owns nothing of the controller: it completes even if the controller goes.
void Launch(const FlightStyle& style, engine::Vector3 start, engine::Vector3 end, int pieces, Landing landing) {
    // One landing callback serves all pieces; shared ownership keeps it alive until the last tween
    // callback is released, long after Launch has returned.
    auto shared = std::make_shared<Landing>(std::move(landing));
    for (int i = 0; i < pieces; ++i) {
        engine::GameObject* piece = PoolExtension::GetPool(style.pool, false);
        if (!piece) continue;
        engine::Transform* transform = piece->transform();
        transform->SetPosition(Spread(start));
        transform->SetLocalScale(engine::Vector3::Zero());
        piece->SetActive(true);
        // A pooled transform may still carry a tween from its last use, which would fight the new
        // one.
        engine::Tween::Kill(transform);
        // Tied to the index: with equal durations and a growing stagger, the highest index lands
        // last.
        const bool isLast = i == pieces - 1;
        engine::Ref<engine::GameObject> pieceRef = piece;
        // Plain copies, so the callbacks hold no reference to the style parameter.
        const PoolId pool = style.pool;
        const SoundId sound = style.sound;
        const float pause = style.pauseSeconds;
        const float fly = style.flySeconds;
        // Piece i starts growing after i * 0.0667 s. Of six coins the last has i = 5 and lands at
        // about 0.33 + 0.7 = 1.03 s; of ten diamonds the last lands at 0.6 + 1.4 = 2 s.
        engine::Tween::Scale(transform, 1.0f, style.growSeconds)
            .SetEase(engine::Ease::OutBack)
            .SetDelay(static_cast<float>(i) * GameActionManager::kPieceStagger)
            .OnComplete([transform, end, pause, fly, pieceRef, pool, sound, isLast, shared] {
                engine::Tween::Move(transform, end, fly)
                    .SetEase(engine::Ease::InBack)
                    .SetDelay(pause)
                    .OnComplete([pieceRef, pool, sound, end, isLast, shared] {
                        // Only the return to the pool depends on the piece still existing; the
                        // landing callback below runs either way, so a destroyed piece still
                        // credits its share.
                        if (engine::GameObject* arrived = pieceRef.get()) PoolExtension::SetPool(pool, arrived);
                        if (*shared) (*shared)(isLast);
                        Firework(end);
                        SoundManagerExtension::PlayAudioSound(nullptr, sound);
                    });
            });
    }
}

void ShakeCoinPile() {
    if (GameManager* board = GameManager::Instance()) board->ShakeCoins();
}

// The fallback of 0 is a bonus of nothing: SetMultiRewardCoins adds 1 to it, which leaves a
// multiplier of 1.
float MultiRewardCoefficient() {
    if (GameData* data = GameData::Instance()) return data->MultiRewardData.UpgradeCoefficient;
    engine::Log().warn("GameActionManager: no GameData; the coin multiplier uses no bonus");
    return 0;
}

}  // namespace

void GameActionManager::Awake() { Singleton<GameActionManager>::Awake(); }

void GameActionManager::OnDestroy() { Singleton<GameActionManager>::OnDestroy(); }

engine::Vector3 GameActionManager::GetPositionHubCoins() const {
    if (const UIGameManager* hud = UIGameManager::Instance()) return hud->GetPositionHubCoins();
    return _PositionHubCoins;
}

engine::Vector3 GameActionManager::GetPositionHubDiamonds() const {
    if (const UIGameManager* hud = UIGameManager::Instance()) return hud->GetPositionHubDiamonds();
    return _PositionHubDiamonds;
}

// The count is truncated only for small sums at unit 0: 3.7 coins give 3 pieces and 0.9 gives
// none. Any other unit uses all six pieces, even for a value below six, because one coin there is
// not a single coin.
int GameActionManager::CoinPieces(double coins, int unit) {
    if (unit == 0 && coins < kMaxCoinPieces) return static_cast<int>(coins);
    return kMaxCoinPieces;
}

// Divides the full amount, fraction included, so the pieces add up to it again: 3.7 over 3 pieces
// is about 1.233 each. A share can drop below 1, as 3 / 6 = 0.5 does, so value and unit go through
// FixNumber together.
void GameActionManager::CoinPieceAmount(double coins, int unit, int pieces, double& pieceValue, int& pieceUnit) {
    pieceValue = pieces > 0 ? coins / pieces : 0;
    pieceUnit = unit;
    Helper::FixNumber(pieceValue, pieceUnit);
}

void GameActionManager::InstanceFxCoins(engine::Vector3 start, engine::Vector3 end, double coins, int unit) {
    const int pieces = CoinPieces(coins, unit);
    if (pieces <= 0) return;
    double pieceValue = 0;
    int pieceUnit = 0;
    CoinPieceAmount(coins, unit, pieces, pieceValue, pieceUnit);
    Launch(kCoinStyle, start, end, pieces, [pieceValue, pieceUnit](bool isLast) {
        ShakeCoinPile();
        Helper::AddValue(PlayerData::Coins, PlayerData::CoinUnit, pieceValue, pieceUnit);
        // Posted after the credit, so listeners that read the balance find the new one.
        ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::RefreshUICoins);
        // Saving once per flight avoids a store write for each piece.
        if (isLast) PlayerData::SaveCoins();
    });
}

void GameActionManager::InstanceFxDiamonds(engine::Vector3 start, engine::Vector3 end, int diamonds) {
    if (diamonds <= 0) return;
    int pieces = diamonds;
    int perPiece = 1;
    if (diamonds > kMaxDiamondPieces) {
        pieces = kMaxDiamondPieces;
        // Integer division: 37 diamonds become 10 pieces of 3, and the remaining 7 are added right
        // here, which makes 37 in total. They are stored by the save at the last landing.
        perPiece = diamonds / kMaxDiamondPieces;
        PlayerData::Diamonds += diamonds % kMaxDiamondPieces;
    }
    Launch(kDiamondStyle, start, end, pieces, [perPiece](bool isLast) {
        PlayerData::Diamonds += perPiece;
        ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::RefreshUIDiamonds);
        if (UIGameManager* hud = UIGameManager::Instance()) hud->FxShakeDiamonds();
        if (isLast) PlayerData::SaveDiamonds();
    });
}

void GameActionManager::InstanceFxCoins(engine::Vector3 start, engine::Vector3 end, int quantity,
                                        std::function<void()> onCompleted) {
    // With a quantity of 0 or less no piece is launched and onCompleted is never called, so a
    // caller must not wait for it in that case.
    const int pieces = std::clamp(quantity, 0, kMaxCoinPieces);
    Launch(kCoinStyle, start, end, pieces, [onCompleted = std::move(onCompleted)](bool isLast) {
        ShakeCoinPile();
        if (isLast && onCompleted) onCompleted();
    });
}

void GameActionManager::InstanceFxDiamonds(engine::Vector3 start, engine::Vector3 end, int quantity,
                                           std::function<void()> onCompleted) {
    const int pieces = std::clamp(quantity, 0, kMaxDiamondPieces);
    Launch(kDiamondStyle, start, end, pieces, [onCompleted = std::move(onCompleted)](bool isLast) {
        if (isLast && onCompleted) onCompleted();
    });
}

void GameActionManager::FxDisplayGold(float x, float y, float z, const std::string& text) {
    engine::GameObject* object = PoolExtension::GetPool(PoolId::FxUIRaiseGold, false);
    if (!object) return;
    // An object without FXCoin cannot show the text, so it is handed straight back to the pool.
    if (FXCoin* coin = object->GetComponent<FXCoin>())
        coin->Enable(x, y, z, text);
    else
        PoolExtension::SetPool(PoolId::FxUIRaiseGold, object);
}

engine::GameObject* GameActionManager::SpawnAt(PoolId id, engine::Vector3 position) {
    engine::GameObject* object = PoolExtension::GetPool(id, false);
    if (!object) return nullptr;
    // Placed while still inactive, so it never shows at the spot of its previous use.
    object->transform()->SetPosition(position);
    object->SetActive(true);
    return object;
}

void GameActionManager::InstanceFxFireWork(float x, float y, float z) { SpawnAt(PoolId::FxExplode_Firework, {x, y, z}); }
void GameActionManager::InstanceFxTap(float x, float y, float z) { SpawnAt(PoolId::FxTapUpgrade, {x, y, z}); }
void GameActionManager::InstanceFxTapFlower(float x, float y, float z) { SpawnAt(PoolId::FxTapFlower, {x, y, z}); }
void GameActionManager::InstanceFxTapCoins(float x, float y, float z) { SpawnAt(PoolId::FxTapCoins, {x, y, z}); }
void GameActionManager::InstanceFxTapBox(float x, float y, float z) { SpawnAt(PoolId::FxTapBox, {x, y, z}); }
void GameActionManager::InstanceFxTapDiamonds(float x, float y, float z) { SpawnAt(PoolId::FxTapDiamonds, {x, y, z}); }

// Activates the object first, then lets Init restart the text's rise; an object without FxLevelUp
// just stays placed.
void GameActionManager::LevelUpLabel(PoolId id, engine::Vector3 position) {
    engine::GameObject* object = SpawnAt(id, position);
    if (!object) return;
    if (FxLevelUp* label = object->GetComponent<FxLevelUp>()) label->Init(position.x, position.y, position.z);
}

void GameActionManager::InstanceFxLevelUpItems(float x, float y, float z) { LevelUpLabel(PoolId::FxLevelUpItem, {x, y, z}); }
void GameActionManager::InstanceFxLevelUp(float x, float y, float z) { LevelUpLabel(PoolId::FxLevelUp, {x, y, z}); }

void GameActionManager::SetMultiRewardCoins(int time) {
    // The start time is stamped only when no time is left. Adding to a running multiplier extends
    // the total and keeps the earlier stamp.
    if (PlayerData::TotalTimeMultiRewardCoins == 0) {
        PlayerData::_LastTimeMultiRewardCoins = Helper::GetUtcTimeString();
        PlayerData::SaveLastTimeMultiRewardCoins();
    }
    // In 64 bits so that a huge grant cannot wrap round before the clamp.
    const long long total = static_cast<long long>(time) + PlayerData::TotalTimeMultiRewardCoins;
    // With the limit of 120 s, 90 s left plus 60 s gives 120, not 150. A negative time shortens
    // the total, down to 0 at the least.
    PlayerData::TotalTimeMultiRewardCoins =
        static_cast<int>(std::clamp<long long>(total, 0, GameConfig::MaxTimeMultiRewardCoins));
    PlayerData::SaveTotalTimeMultiRewardCoins();

    // 0 means no multiplier is active; with time left, a coefficient of 0.5 gives 1.5. It is set
    // before the event so that listeners read the new value.
    Contains::MultiRewardFromSpeed = PlayerData::TotalTimeMultiRewardCoins >= 1 ? MultiRewardCoefficient() + 1 : 0;
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::RefreshUIEquipments,
                                            std::string(EquipmentEnums::GetKey(AbilityId::MultiRewardCoins)));
}
