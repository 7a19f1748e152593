#pragma once
// The gate of the first scene: the player document lives on external storage, so the
// game goes on only once the storage permissions are granted. It checks them, asks for
// them, explains a refusal with a toast and, when the system will no longer ask,
// opens the app's settings page; then it loads the player data and the init scene.
// Talks to SDCardHelper and NativeHelper (the plugin wrappers), PlayerData and the
// scene loader. (The permission name table is TolvHelper::Permission.)
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

class Permission : public engine::Component {
public:
    Permission() = default;
    Permission(const Permission&) = delete;
    Permission& operator=(const Permission&) = delete;

    // Runs the check when the first scene first runs.
    void Start() override;

    inline static const char* const TextNeedPermission =
        "Need to allow storage permissions to store game data.";
    inline static const char* const TextRefused =
        "The Game need to allow storage permissions to store game data, otherwise it cannot run";
    inline static const char* const TextGoToSettings =
        "Please go to the app settings to allow application storage permissions";

private:
    static constexpr double kToastDelay = 0.25;  // seconds between a toast and what follows

    // Goes on when granted; otherwise shows a toast and asks again after the delay.
    void CheckPermission();
    void OnGranted();
    void OnFail();
    void OnDisabling();
    engine::Routine RequestAfterDelay();
    engine::Routine CheckAfterDelay();
    engine::Routine OpenSettingsAfterDelay();
};
