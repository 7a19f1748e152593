#pragma once
// The free-car offer: a panel opened by the quick-buy button when the coins do not
// cover the car. It shows the car on offer (its level drawn from the free-box odds when
// the panel opens), a watch-video button and a close button; a watched video drops a
// free box holding that car onto the board. While open it holds the application
// manager's dialog slot and the board ignores touches.
//
// Talks to: ApplicationManager (dialog slot, alerts, the free-box odds), GameManager
// (touch lock, free cells, the free box), GameData (car pictures), the localized car
// names, MobileAdsHelper (the rewarded video, asked directly with a yes/no callback),
// the message layer.
#include "engine/core/Object.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"

namespace engine {
class Button;
class GameObject;
class SpriteRenderer;
class Text;
class Transform;
}  // namespace engine

struct Layout;
struct LayoutSchema;

class FreeCarManager : public Singleton<FreeCarManager>, public IDialog {
public:
    FreeCarManager() = default;
    FreeCarManager(const FreeCarManager&) = delete;
    FreeCarManager& operator=(const FreeCarManager&) = delete;

    // Creates the manager and its panel (hidden) under `parent` from its layout
    // (data/layouts/free_car.json), the buttons handed to the fields that wire them.
    static FreeCarManager* Build(engine::Transform* parent, const Layout& layout);
    // What the panel needs of its layout.
    static const LayoutSchema& Schema();

    // Registers and hides the panel.
    void Awake() override;
    // Connects the optional buttons.
    void Start() override;
    void OnDestroy() override;

    // Opens the offer: the car drawn and shown, dialog slot, panel shown, board touch blocked.
    void EnableHud() override;
    // Closes it: slot released, panel hidden, board touch allowed.
    void DisableHud() override;
    // The watch button.
    void WatchVideo();
    // The video's completion: a success drops the free box and closes the panel; a
    // failure tells the player why and leaves the panel open.
    void OnWatchVideoCompleted(bool success);
    bool IsOpen() const { return _IsOpen; }
    // The car level on offer (0 before the panel first opened).
    int OfferedLevel() const { return offered_level; }

    engine::Ref<engine::GameObject> panel;          // designer: the offer panel
    engine::Ref<engine::Button> _ButtonWatch;       // designer, optional: calls WatchVideo
    engine::Ref<engine::Button> _ButtonClose;       // designer, optional: calls DisableHud
    engine::Ref<engine::SpriteRenderer> _IconCar;   // designer, optional: the car on offer
    engine::Ref<engine::Text> _TextName;            // designer, optional: its name
    engine::Ref<engine::Text> _TextLevel;           // designer, optional: its level ("Lv.3")

private:
    // Draws the car on offer and shows it.
    void DrawOffer();
    // The reward: a free box holding the car on offer.
    void DropFreeBox();

    bool _IsOpen = false;
    int offered_level = 0;
};
