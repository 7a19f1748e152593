#pragma once
// The speed-up dialog's view: the panel root, its texts and the bar of the time left,
// and the two lists of HUD indicators that follow the speed-up (its state and its
// time-left text). The controller writes every text and fill; the view carries them.
//
// Talks to: nobody; SpeedUpManager drives it.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

class UISpeedUpManager : public engine::Component {
public:
    using StateHandler = std::function<void(bool running)>;
    using TimeHandler = std::function<void(const std::string& timeLeft)>;

    // Shows / hides the panel root and sets IsEnable.
    void Show();
    void Hide();

    // Subscribers, keyed by their owner so the same owner can leave again; a second
    // registration of one owner replaces its handler.
    void RegisterState(const void* owner, StateHandler handler);
    void UnRegisterState(const void* owner);
    void RegisterTime(const void* owner, TimeHandler handler);
    void UnRegisterTime(const void* owner);
    // Tells every subscriber.
    void NotifyState(bool running) const;
    void NotifyTime(const std::string& timeLeft) const;

    engine::Ref<engine::GameObject> _TransformSpeedUpHud;  // designer: the dialog root
    engine::Ref<engine::Text> _TextFree;                   // designer, optional: the ad button's text
    engine::Ref<engine::Text> _TextDiamonds;               // designer: the diamond price
    engine::Ref<engine::Text> _TextDescription;            // designer, optional: the seconds a button adds
    engine::Ref<engine::Image> _ImageProcessTime;          // designer: bar of the time left (of 480 s)
    engine::Ref<engine::Text> _TextProcessTime;            // designer: the time left
    engine::Ref<engine::Text> _DescriptionAddSeconds;      // designer: localized seconds a button adds
    engine::Ref<engine::Text> _LabelSpeedUp;               // designer: the title
    engine::Ref<engine::Text> _LabelFree;                  // designer, optional: localized ad button text
    engine::Ref<engine::Text> _DescriptionSpeedIn;         // designer: the ways to speed up

    bool IsEnable = false;  // the panel is shown
    std::vector<std::pair<const void*, StateHandler>> HandleStateSpeedUpHub;
    std::vector<std::pair<const void*, TimeHandler>> HandleStateSpeedUpTime;
};
