/*
 * Maps each on/off setting to an int in the device store without caching it, so the next read sees
 * a change, whichever controller made it.
 */
#include "frame/Contains.h"

#include "engine/services/Services.h"
#include "state/DataHelper.h"

namespace {

bool ReadFlag(const std::string& key, bool defaultOn) {
    // The default counts only while the key is absent; a stored 0 or 2 reads as off even for a
    // flag that defaults to on.
    return DataHelper::GetInt(key, defaultOn ? 1 : 0) == 1;
}

void WriteFlag(const std::string& key, bool value) { DataHelper::SetInt(key, value ? 1 : 0); }

}  // namespace

bool Contains::IsSoundOn() { return ReadFlag(KeySoundOn, true); }
void Contains::SetIsSoundOn(bool value) { WriteFlag(KeySoundOn, value); }
bool Contains::IsMusicOn() { return ReadFlag(KeyMusicOn, true); }
void Contains::SetIsMusicOn(bool value) { WriteFlag(KeyMusicOn, value); }
bool Contains::IsBatteryOn() { return ReadFlag(KeyBatteryOn, false); }
void Contains::SetIsBatteryOn(bool value) { WriteFlag(KeyBatteryOn, value); }
bool Contains::IsNotificationOn() { return ReadFlag(KeyNotificationOn, true); }
void Contains::SetIsNotificationOn(bool value) { WriteFlag(KeyNotificationOn, value); }

std::string Contains::LastVersionUpdate() {
    // Before the first write this equals the running build's version, so a comparison with that
    // version finds no difference. The default is not stored.
    return DataHelper::GetString(KeyVersionUpdate, engine::Services::Device().VersionCode());
}

void Contains::SetLastVersionUpdate(const std::string& value) { DataHelper::SetString(KeyVersionUpdate, value); }

// The stored flags and version are untouched; a test that changes them must restore the store
// itself.
void Contains::ResetForTests() {
    StartIndexPoint = 0;
    ExpNeedReach = 0;
    NumberTimeOpenShop = 0;
    LastTimeShowFSAShop = 0;
    time_to_push = kDefaultTimeToPush;
    MultiRewardFromCoins = 0;
    MultiRewardFromSpeed = 0;
}
