#pragma once
// The language panel: one button per language the localization service supports, each
// with its flag and the language's own name. A tap switches the game's texts to that
// language and stores the choice; the button of the language in use is marked and
// cannot be tapped. Opened from the settings panel, it hands back to the settings when
// closed. While open it holds the application manager's dialog slot and the board
// ignores touches.
//
// Talks to: ApplicationLanguage (the languages, ChangeLanguage), PlayerData (the stored
// choice), LanguageIcon (flags), ApplicationManager (dialog slot), GameManager (touch
// lock), the sound layer.
//
// Files: UILanguageManager.cpp (the panel), UILanguageManager_Build.cpp (its objects from
// data/layouts/language.json and language_row.json).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionParam.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

struct Layout;
struct LayoutSchema;
class LanguageIcon;

class UILanguageManager : public Singleton<UILanguageManager>, public IDialog {
public:
    // One language's button.
    struct LanguageButton {
        std::string code;
        engine::Ref<engine::GameObject> object;
        engine::Ref<engine::Button> button;
        engine::Ref<engine::SpriteRenderer> flag;
        engine::Ref<engine::Text> name;
        engine::Ref<engine::GameObject> selected;  // the mark of the language in use
    };

    UILanguageManager() = default;
    UILanguageManager(const UILanguageManager&) = delete;
    UILanguageManager& operator=(const UILanguageManager&) = delete;

    // Creates the panel (hidden) under `parent`; its buttons are made from `row` when the
    // scene starts. Both layouts and the flags must outlive the scene.
    static UILanguageManager* Build(engine::Transform* parent, const Layout& layout, const Layout& row,
                                    const LanguageIcon* flags);
    static const LayoutSchema& Schema();
    static const LayoutSchema& RowSchema();

    // Registers the singleton.
    void Awake() override;
    // Makes one button per supported language (languages added to the service before
    // this runs are included) and follows the language.
    void Start() override;
    void OnDestroy() override;

    // Takes the dialog slot, shows the panel with the title, blocks board touches.
    void EnableHud() override;
    // Hides the panel, lets the board take touches, releases the slot.
    void DisableHud() override;
    // The close button: DisableHud, TapOnButton, then back to whoever opened the panel.
    void Close();
    // The title in the current language.
    void RefreshLanguage();
    // Every button interactable except the current language's, which is marked.
    void RefreshItem();
    // A language's button: switches the texts to `code`.
    void ChangeLanguage(const std::string& code);
    bool IsOpen() const { return _IsOpen; }

    // Called once by the next Close (the settings panel opens itself again).
    std::function<void()> _OnClosed;

    const LanguageIcon* _LanguageIcon = nullptr;            // designer: the flags
    engine::Ref<engine::GameObject> _TransformHub;          // designer: the panel root
    engine::Ref<engine::GameObject> _GroupButtonLanguage;   // designer: holds the buttons
    const Layout* _TransformButtonLanguage = nullptr;       // designer: the button's template
    engine::Ref<engine::Text> _LabelLanguage;               // designer: the title
    engine::Ref<engine::Button> _ButtonClose;               // designer: calls Close
    std::vector<LanguageButton> _ListLanguages;             // the buttons made
    int InstanceId = -1;  // index in _ListLanguages of the current language's button; -1 for none

private:
    void CreateButtons();
    void HandleRefreshLanguage(const ActionParam& param);

    bool _IsOpen = false;
    bool _Listening = false;
};
