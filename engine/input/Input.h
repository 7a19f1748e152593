#pragma once
// The one pointer (mouse or first touch) in screen pixels, origin bottom-left.
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace engine {

class GameObject;

struct PointerState {
    Vector2 position;
    bool held = false;
    bool down = false;  // went down this frame
    bool up = false;    // went up this frame
};

// Raw pointer as the backend last saw it; the world turns it into per-frame edges.
class InputDevice {
public:
    void SetPointer(Vector2 screenPosition, bool pressed) {
        position_ = screenPosition;
        pressed_ = pressed;
        if (pressed) pressedSinceFrame_ = true; else releasedSinceFrame_ = true;
    }
    void MovePointer(Vector2 screenPosition) { position_ = screenPosition; }
    // Called at the start of each frame.
    void BeginFrame();
    const PointerState& state() const { return state_; }

    // Gives the pointer to one object (a full-screen overlay) until it releases it or
    // goes away: Input's queries then see no pointer at all, and only buttons under the
    // captor take taps. A later capture replaces an earlier one.
    void Capture(GameObject* owner);
    // Ends the capture when `owner` holds it.
    void ReleaseCapture(const GameObject* owner);
    // The live, active captor, or null.
    GameObject* captor() const;

private:
    Vector2 position_;
    bool pressed_ = false;
    bool pressedSinceFrame_ = false;
    bool releasedSinceFrame_ = false;
    bool releasePending_ = false;  // a click's release, due next frame
    PointerState state_;
    Ref<GameObject> captor_;
};

// The pointer as game code sees it: nothing while an overlay holds the pointer.
class Input {
public:
    static bool GetMouseButtonDown(int button = 0);
    static bool GetMouseButton(int button = 0);
    static bool GetMouseButtonUp(int button = 0);
    static Vector3 mousePosition();
};

// Screen size in pixels.
class Screen {
public:
    static int width();
    static int height();
};

}  // namespace engine
