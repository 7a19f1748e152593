#include "engine/input/Input.h"

#include "engine/core/World.h"

namespace engine {

void InputDevice::BeginFrame() {
    bool wasHeld = state_.held;
    // A press and release between two frames still counts as one click.
    state_.down = (pressed_ && !wasHeld) || (pressedSinceFrame_ && !wasHeld);
    state_.up = (!pressed_ && wasHeld) || (releasedSinceFrame_ && pressedSinceFrame_ && !pressed_ && !wasHeld);
    state_.held = pressed_;
    state_.position = position_;
    pressedSinceFrame_ = false;
    releasedSinceFrame_ = false;
}

bool Input::GetMouseButtonDown(int button) { return button == 0 && World::Current().input().state().down; }
bool Input::GetMouseButton(int button) { return button == 0 && World::Current().input().state().held; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && World::Current().input().state().up; }
Vector3 Input::mousePosition() {
    Vector2 p = World::Current().input().state().position;
    return {p.x, p.y, 0};
}

int Screen::width() { return World::Current().screenWidth(); }
int Screen::height() { return World::Current().screenHeight(); }

}  // namespace engine
