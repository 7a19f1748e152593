#pragma once
// The one pointer (mouse or first touch) in screen pixels, origin bottom-left.
#include "engine/math/Vector3.h"

namespace engine {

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

private:
    Vector2 position_;
    bool pressed_ = false;
    bool pressedSinceFrame_ = false;
    bool releasedSinceFrame_ = false;
    PointerState state_;
};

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
