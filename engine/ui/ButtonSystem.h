#pragma once
// Routes the pointer to buttons: a press picks the top-most interactable button under
// the pointer; releasing over that same button clicks it. A click handler that throws
// is logged with the button's name, and the frame goes on. While an object holds the
// pointer (InputDevice::Capture), only the buttons under it take part.
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Button;
class GameObject;
class World;

class ButtonSystem {
public:
    void Add(Button* button);
    void Remove(Button* button);
    // Called once per frame after input is read, before any Update.
    void Process(World& world);
    // The button under the pointer's current press, if any.
    Button* pressed() const { return pressed_.get(); }
    // Top-most interactable button containing the world point, or null; with `within`,
    // only buttons in that object's subtree count.
    Button* HitTest(float worldX, float worldY, const GameObject* within = nullptr) const;

private:
    std::vector<Button*> buttons_;
    Ref<Button> pressed_;
};

}  // namespace engine
