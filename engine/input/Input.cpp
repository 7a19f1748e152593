#include "engine/input/Input.h"

#include "engine/core/World.h"

namespace engine {

void InputDevice::BeginFrame() {
    state_.position = position_;
    if (releasePending_) {
        // The second half of a click that fell between two frames. A press or click
        // that came meanwhile stays in the flags for the next frame.
        releasePending_ = false;
        state_.down = false;
        state_.up = true;
        state_.held = false;
        return;
    }
    const bool wasHeld = state_.held;
    // A press and release between two frames still counts as one click, but its press
    // and its release come on two frames, as a finger's do: a button that closes a
    // panel on release must not hand the same press to the board under it.
    const bool click = pressedSinceFrame_ && releasedSinceFrame_ && !pressed_ && !wasHeld;
    state_.down = (pressed_ && !wasHeld) || click;
    state_.up = !pressed_ && wasHeld;
    state_.held = pressed_ || click;
    releasePending_ = click;
    pressedSinceFrame_ = false;
    releasedSinceFrame_ = false;
}

void InputDevice::Capture(GameObject* owner) { captor_ = owner; }

void InputDevice::ReleaseCapture(const GameObject* owner) {
    if (owner && captor_.get() == owner) captor_.reset();
}

GameObject* InputDevice::captor() const {
    GameObject* owner = captor_.get();
    return owner && !owner->isDestroying() && owner->activeInHierarchy() ? owner : nullptr;
}

namespace {

// What game code may see of the pointer this frame.
const PointerState& GamePointer() {
    static const PointerState kNone;
    const InputDevice& input = World::Current().input();
    return input.captor() ? kNone : input.state();
}

}  // namespace

bool Input::GetMouseButtonDown(int button) { return button == 0 && GamePointer().down; }
bool Input::GetMouseButton(int button) { return button == 0 && GamePointer().held; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && GamePointer().up; }
Vector3 Input::mousePosition() {
    const InputDevice& input = World::Current().input();
    // The position stays true, so a drag that resumes after the overlay does not jump.
    Vector2 p = input.state().position;
    return {p.x, p.y, 0};
}

int Screen::width() { return World::Current().screenWidth(); }
int Screen::height() { return World::Current().screenHeight(); }

}  // namespace engine
