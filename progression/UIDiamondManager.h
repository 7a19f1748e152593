#pragma once
// The diamond shop's view: the panel with its title, the free offer's card and the line
// under it that counts down to the next free offer (or invites to watch when it is
// ready), and the close button.
//
// Talks to: DiamondManager (closing), the sound manager, the localized labels.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

class DiamondItemView;

class UIDiamondManager : public engine::Component {
public:
    // Connects the close button.
    void Start() override;

    // Shows the panel with its labels / hides it.
    void Show();
    void Hide();
    void RefreshLanguage();
    // The line of the free offer: "mm:ss" while `seconds` are left, else the watch label.
    void ShowWaiting(int seconds);
    // The close button: the tap sound, then the shop closes.
    void Close();

    engine::Ref<engine::GameObject> _TransformHud;    // designer: the panel root
    engine::Ref<DiamondItemView> _ItemViewFree;        // designer: the free offer
    engine::Ref<engine::Text> _TextNextTimeViewFree;   // designer: count-down or watch label
    engine::Ref<engine::Text> _LabelDiamondShop;       // designer: title
    engine::Ref<engine::Button> _ButtonClose;          // designer, optional
};
