// The board's start-up sequence and its end.
#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/input/Camera.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionManagerExtension.h"
#include "income/EarningManager.h"
#include "income/OfflineManager.h"
#include "state/PlayerData.h"
#include "ui/SoundManagerExtension.h"

void GameManager::Awake() { Singleton<GameManager>::Awake(); }

void GameManager::Start() {
    // A duplicate instance stops here, so it neither loads the board nor registers the event
    // handler.
    if (!IsRegisteredInstance()) return;
    StartUp();
}

// The order matters: the grid is set up before it is filled, the running cars are restored after
// the parked ones, and offline income comes last of the loading steps.
void GameManager::StartUp() {
    _DefaultPosition = _TransformStartPosition ? _TransformStartPosition->transform()->position() : transform()->position();
    _MainCamera = engine::Camera::main();
    // The centre of the drop area tested by IsSetItemForMinerGold; without the scene object it
    // falls back to the origin.
    position_earth = transform_earth ? transform_earth->transform()->position() : engine::Vector3{};
    _PositionEndLine = _TransformEndLine ? _TransformEndLine->transform()->position() : engine::Vector3{};
    _IsTouchReady = true;
    _IsReady = true;
    _IsInteractGame = true;

    InitNodes();
    InitGrids();
    MeasureDeleteHouse();
    transform_base_active = _TextBaseActive ? _TextBaseActive->transform() : nullptr;

    InstanceBase();
    InitFreeList();
    // Zeroed before LoadBaseMoving, which adds one for each car it puts back on the track and
    // saves the new count each time.
    _NumberBaseActive = 0;
    UpdateBaseActiveForEarning();
    LoadBase();
    // Finds its cars through GetNodeInGrid and skips cells without one, so the grid must be
    // populated by now.
    LoadBaseMoving();
    LoadRevenueOffline();

    SoundManagerExtension::PlayAudioMusic(this, MusicId::Background, true, false);
    ActionManagerExtension::RegisterActionEvent(this, ActionEnums::ActionID::SetStateInteractGame,
                                                ActionCallback::Bind(this, &GameManager::HandleStateInteractGame));
    if (!IsHowToPlayCompleted()) ExecuteHowToPlay();
    SetGameReady();
}

// After the running cars are back, so the rate counts them.
void GameManager::LoadRevenueOffline() {
    OfflineManager* offline = OfflineManager::Instance();
    EarningManager* earning = EarningManager::Instance();
    if (offline && earning) offline->EnableOfflineProfit(earning->ProfitPerSec(), earning->ProfitUnit());
}

// The size is the sprite's size times its local scale: 2 wide at scale 1.5 gives 3. Without a
// sprite, width and height become 0 and position_delete_house keeps its earlier value. Measured
// once at start-up, so later moves or scaling are not followed.
void GameManager::MeasureDeleteHouse() {
    engine::SpriteRenderer* trash = transform_delete_house.get();
    if (!trash) {
        transform_delete = nullptr;
        width_delete_house = height_delete_house = 0;
        return;
    }
    transform_delete = trash->transform();
    const engine::Vector3 scale = transform_delete->localScale();
    width_delete_house = trash->size.x * scale.x;
    height_delete_house = trash->size.y * scale.y;
    position_delete_house = transform_delete->position();
}

void GameManager::OnDestroy() {
    // Mirrors the test in Start: only the registered instance added the handler, so only it
    // removes it and saves the time. The test is made before the base OnDestroy runs.
    if (IsRegisteredInstance()) {
        ActionManagerExtension::RemoveActionEvent(this, ActionEnums::ActionID::SetStateInteractGame,
                                                  ActionCallback::Bind(this, &GameManager::HandleStateInteractGame));
        PlayerData::SaveTotalTimeMultiRewardCoins();
    }
    Singleton<GameManager>::OnDestroy();
}
