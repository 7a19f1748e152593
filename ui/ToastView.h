#pragma once
// Draws the platform's toasts (the alerts of the application manager, the permission
// messages) in the game scene: the current one as a text on a dark rounded strip near
// the lower middle of the screen, above every panel, for its time (Toast::Seconds, 2 s
// for a short one). A newer toast replaces the text and starts the time again; several
// raised in one frame show the latest. The strip pops in over 0.2 s and counts down in
// real time, so a paused game still clears it.
//
// Talks to: the toast service (engine::Services::Toasts), which it empties every frame.
// Its look is designer data: data/layouts/toast.json.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/services/Toasts.h"
#include "engine/ui/Widgets.h"

struct Layout;
struct LayoutSchema;

class ToastView : public engine::Component {
public:
    static constexpr float kPopSeconds = 0.2f;  // the strip scales in from 0

    ToastView() = default;
    ToastView(const ToastView&) = delete;
    ToastView& operator=(const ToastView&) = delete;

    // What the view needs of its layout: the strip and its text.
    static const LayoutSchema& Schema();
    // Creates the hidden strip and its text under `parent` and returns the view.
    static ToastView* Build(engine::Transform* parent, const Layout& layout);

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
