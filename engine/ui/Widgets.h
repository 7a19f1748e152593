#pragma once
// The engine's drawable widgets. They only hold state; a backend draws them (the
// headless backend draws nothing). Positions come from the object's transform.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// A picture by name (an art file under data/art/, without extension).
struct Sprite {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const Sprite&) const = default;
};

// A sprite in the world, drawn in sorting order (higher on top).
class SpriteRenderer : public Component {
public:
    SpriteRenderer() : Component(Drawn::Sprite) {}
    Sprite sprite;
    Color color;
    int sortingOrder = 0;
    bool flipX = false, flipY = false;
    Vector2 size{1, 1};  // world units at scale 1
};

// A line of text in the world or on a panel. With a box, a drawer shrinks a text that
// would not fit inside it (long amounts, other languages) instead of letting it run
// over its neighbours; the box is centred on the transform like the text, except that
// Left / Right alignment anchor it at the transform's x.
class Text : public Component {
public:
    Text() : Component(Drawn::Text) {}
    enum class Align { Left, Center, Right };
    const std::string& text() const { return text_; }
    // Changing the text bumps the version, so drawers re-render only what changed.
    void SetText(std::string text) {
        if (text == text_) return;
        text_ = std::move(text);
        ++version_;
    }
    unsigned version() const { return version_; }
    Color color;
    float fontSize = 0.4f;  // world units
    Align align = Align::Center;
    int sortingOrder = 0;
    Vector2 box{0, 0};      // max width and height, world units at scale 1; 0: no limit that way
    bool wrap = false;      // with a box width: breaks into lines there before it shrinks

    bool HasBox() const { return box.x > 0 || box.y > 0; }
    // The scale that brings a text of `size` (world or pixel units, as the box is given)
    // inside a box of `limit`: 1 when it fits or has no limit, never above 1.
    static float FitScale(Vector2 size, Vector2 limit);
    float FitScale(Vector2 size) const { return FitScale(size, box); }

private:
    std::string text_;
    unsigned version_ = 0;
};

// A picture with an optional radial / horizontal fill (bars, cool-downs).
class Image : public Component {
public:
    Image() : Component(Drawn::Image) {}
    Sprite sprite;
    Color color;
    float fillAmount = 1;  // 0..1
    bool filled = false;
    Vector2 size{1, 1};
    int sortingOrder = 0;
    float cornerRadius = 0;  // world units; rounds a plain rectangle (no picture)
};

// Alpha of a whole panel and its children, and whether it takes touches.
class CanvasGroup : public Component {
public:
    CanvasGroup() : Component(Drawn::Group) {}
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// A tappable rectangle; the top-most interactable button under the pointer wins.
class Button : public Component {
public:
    bool interactable = true;
    Vector2 size{1, 1};   // world units, centred on the transform
    int sortingOrder = 0; // higher is on top
    std::function<void()> onClick;
    void OnEnable() override;
    void OnDisable() override;
    // Hit test in world units.
    bool Contains(Vector3 worldPoint) const;
    void Click() {
        if (interactable && onClick) onClick();
    }
};

// A single-line text entry.
class InputField : public Component {
public:
    InputField() : Component(Drawn::Field) {}
    std::string text;
    std::string placeholder;
    bool focused = false;
    std::function<void(const std::string&)> onEndEdit;
};

// A burst or loop of particles (drawn by the backend as a simple effect).
class ParticleEffect : public Component {
public:
    ParticleEffect() : Component(Drawn::Particles) {}
    void Play() { playing_ = true; playTime_ = 0; }
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    float duration = 1;  // seconds; a non-looping effect stops after it
    bool loop = false;
    Color color;
    void Update() override;

private:
    bool playing_ = false;
    float playTime_ = 0;
};

// A named clip of a fixed length (panel opening animations and the like).
class ClipAnimation : public Component {
public:
    std::string clip;
    float length = 0.5f;  // seconds
    void Play(const std::string& name) { clip = name; playing_ = true; time_ = 0; }
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    float normalizedTime() const { return length > 0 ? time_ / length : 1; }
    void Update() override;

private:
    bool playing_ = false;
    float time_ = 0;
};

// A world-space rectangle; empty until something is added.
struct WorldRect {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool empty = true;
    // Grows to hold the rectangle of size `size` centred on `centre`.
    void Add(Vector3 centre, Vector2 size);
};

// What `root` and its active children draw: sprites with a picture and images by their
// size and scale, texts by 1.2 font sizes per line and their box width
// (without a box, about 0.6 font sizes per character). Used to keep effects clear of a
// panel; the true text extents are only known to the backend that draws them.
WorldRect DrawnArea(const GameObject& root);

}  // namespace engine
