#pragma once
// The unlock panel's view: the new car's picture popping in, its name, its speed and
// earning bars and its per-second earning, and the two buttons (collect, double with a
// video) that are ignored while the picture animates.
//
// Talks to: UnlockManager (collect, double), GameActionManager (tap-flower and
// tap-box bursts), the sound manager, the localized labels, ApplicationManager
// (amount text).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace engine {
class Button;
class GameObject;
class Image;
class SpriteRenderer;
class Text;
struct Sprite;
}  // namespace engine

struct ItemNodeData;

class UIUnlockManager : public engine::Component {
public:
    static constexpr float kBeforeIconSeconds = 0.5f;
    static constexpr float kIconScaleSeconds = 0.2f;
    static constexpr float kIconScale = 1.2f;

    // Connects the optional buttons.
    void Start() override;

    // Fills the panel for a new car and starts its animation; ignored while the
    // previous one runs. `icon` may be null, `item` (the car's catalogue entry, which
    // gives the level line and the earning text) may be null.
    void Init(const engine::Sprite* icon, float speed, float earning, const std::string& itemName,
              const ItemNodeData* item);
    // Shows the panel and refreshes its labels / hides it.
    void EnableHud();
    void Disable();
    void RefreshLanguage();
    // The two buttons.
    void Close();
    void WatchAdsDoubleReward();
    void SetShareFacebook(const std::string& value);

    engine::Ref<engine::GameObject> _TransformUnlockHud;  // designer: the panel root
    engine::Ref<engine::Image> _ProcessBarEarning;        // designer: fill bars
    engine::Ref<engine::Image> _ProcessBarSpeed;
    engine::Ref<engine::Text> _NameItem;                  // designer: texts
    engine::Ref<engine::Text> label_level;
    engine::Ref<engine::Text> label_earning_coin_value;
    engine::Ref<engine::Text> label_value_share;
    engine::Ref<engine::Text> _LabelUnlocked;
    engine::Ref<engine::Text> _LabelSpeed;
    engine::Ref<engine::Text> _LabelEarning;
    engine::Ref<engine::Text> label_share;
    engine::Ref<engine::SpriteRenderer> image_icon;       // designer: the car picture
    engine::Ref<engine::Button> _ButtonClose;             // designer, optional
    engine::Ref<engine::Button> _ButtonDouble;            // designer, optional

    bool is_running_unlocked = false;  // while the picture animates

private:
    engine::Routine Animation();
    static void RecordTouchButton(const char* name);
};
