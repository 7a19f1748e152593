/*
 * Puts static state back in two layers: the game's own, then the platform services and the data
 * root. The full reset goes through the game layer first, so a value added there is covered by
 * both entry points.
 */
#include "frame/ProcessState.h"

#include "ads/MobileAdsHelper.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Services.h"
#include "frame/ApplicationManager.h"
#include "frame/Contains.h"
#include "frame/GameConfig.h"
#include "online/RemoteServicesManager.h"
#include "progression/ShopManager.h"
#include "state/DataHelper.h"
#include "state/NativeHelper.h"
#include "state/PermissionsHelper.h"
#include "state/PlayerData.h"
#include "state/SDCardHelper.h"
#include "ui/ApplicationLanguage.h"

void ResetGameState() {
    DataHelper::ResetForTests();
    PlayerData::ResetForTests();
    // A quit marks the plugin wrappers as quitting for the rest of the process.
    TolvHelper::SDCardHelper::ResetQuitFlag();
    TolvHelper::NativeHelper::ResetQuitFlag();
    TolvHelper::PermissionsHelper::ResetQuitFlag();
    Contains::ResetForTests();
    GameConfig::ResetForTests();
    // Plain static flags keep their value between runs; left true, they would let the next run
    // begin as though its start-up had already happened.
    ApplicationManager::IsGameReady = false;
    RemoteServicesManager::IsRemoteServicesReady = false;
    ShopManager::IsEnabledItemShop = false;
    ShopManager::IsEnableEquipmentShop = false;
    ApplicationLanguage::ClearTexts();
    MobileAdsHelper::Reset();
}

void ResetProcessState() {
    ResetGameState();
    engine::Services::Reset();
    engine::SetDataRoot({});
}
