#pragma once
// Draws the platform's toasts (the alerts of the application manager, the permission
// messages) in the game scene: the current one as a text on a dark rounded strip near
// the lower middle of the screen, above every panel, for its time (Toast::Seconds, 2 s
// for a short one). A newer toast replaces the text and starts the time again; several
// raised in one frame show the latest. The strip pops in over 0.2 s and counts down in
// real time, so a paused game still clears it.
//
// Talks to: the toast service (engine::Services::Toasts), which it empties every frame.
// Its look is designer data: the "Toast" section of data/toast.json.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/DataLoader.h"
#include "engine/math/Vector3.h"
#include "engine/services/Toasts.h"
#include "engine/ui/Widgets.h"

struct ToastLayout {
    engine::Vector3 position;                        // world units, centre of the strip
    engine::Vector2 size{1, 1};                      // the strip, world units
    float cornerRadius = 0;                          // world units
    engine::Color color{0.08f, 0.09f, 0.12f, 0.88f};  // the strip
    float fontSize = 0.4f;                           // world units
    engine::Color textColor{1, 1, 1, 1};
    int sortingOrder = 300;                          // above the HUD (60) and the panels (100 to 215)

    // Loads data/toast.json under the data root.
    static ToastLayout Load();
    // Throws engine::DataError naming the file and field for a missing file, section,
    // position or size, a size or font size that is not above zero, or a bad colour.
    static ToastLayout LoadFile(const std::filesystem::path& file);
    static ToastLayout Parse(const nlohmann::json& document, const engine::DataContext& at);
};

class ToastView : public engine::Component {
public:
    static constexpr float kPopSeconds = 0.2f;  // the strip scales in from 0
    static constexpr float kPadding = 0.2f;     // world units between the text and the strip's edge

    ToastView() = default;
    ToastView(const ToastView&) = delete;
    ToastView& operator=(const ToastView&) = delete;

    // Creates the hidden strip and its text under `parent` and returns the view.
    static ToastView* Build(engine::Transform* parent, const ToastLayout& layout);

    // Takes the toasts raised since the last frame, then counts the shown one down.
    void Update() override;

    // Whether a toast is on screen, and its text (empty when none).
    bool IsShown() const;
    const std::string& ShownText() const;

    engine::Ref<engine::GameObject> _TransformMessageHud;  // the strip; hidden while no toast shows
    engine::Ref<engine::Text> _MessageText;
    double _TimeDisable = 0;  // real seconds the shown toast still stays

private:
    void Show(const engine::Toast& toast);
    void Hide();

    float popTime_ = 0;  // real seconds since the strip began to pop in
};
