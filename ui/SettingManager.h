#pragma once
// The settings panel's controller: opened from the HUD's settings button, it holds the
// application manager's dialog slot while the panel is open and keeps board touches
// away meanwhile. The panel itself (switches, language entry, rate and page buttons,
// version) is UISettingManager on the same object.
//
// Talks to: ApplicationManager (dialog slot), GameManager (touch lock), UISettingManager.
//
// Files: SettingManager.cpp (the controller), SettingManager_Build.cpp (its objects from
// data/layouts/settings.json).
#include "engine/core/Object.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"

namespace engine {
class Transform;
}  // namespace engine

struct Layout;
struct LayoutSchema;
class LanguageIcon;
class UISettingManager;

class SettingManager : public Singleton<SettingManager>, public IDialog {
public:
    SettingManager() = default;
    SettingManager(const SettingManager&) = delete;
    SettingManager& operator=(const SettingManager&) = delete;

    // Creates the controller and its panel (hidden) under `parent` from its layout; the
    // flags are the language entry's pictures and must outlive the scene.
    static SettingManager* Build(engine::Transform* parent, const Layout& layout, const LanguageIcon* flags);
    // What the panel needs of its layout.
    static const LayoutSchema& Schema();

    // Registers the singleton.
    void Awake() override;
    // Gives the slot back when destroyed while open.
    void OnDestroy() override;

    // Takes the dialog slot, opens the panel, blocks board touches.
    void EnableHud() override;
    // Closes the panel, lets the board take touches, releases the slot.
    void DisableHud() override;
    bool IsOpen() const { return _IsOpen; }

    engine::Ref<UISettingManager> _UISettingManager;  // designer: the panel

private:
    bool _IsOpen = false;
};
