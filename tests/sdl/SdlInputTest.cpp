/*
 * Feeds hand-made SDL events through SDL's own queue and checks what the engine makes of them:
 * pointer position and button state, button clicks, field text, pause calls and the quit flag. The
 * helpers only queue an event; nothing reaches the engine until Frame() runs the backend, so a
 * test pushes, runs a frame and then looks. Press and release flags describe the latest frame, so
 * they have to be read before the next one. Window events carry the backend window's ID.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/sdl/SdlClipboard.h"
#include "engine/input/Input.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "tests/sdl/SdlFixture.h"

namespace {

using engine::GameObject;
using engine::Input;
using engine::Vector2;

class SdlInputTest : public sdltest::SdlTest {
protected:
    // SDL_Event is a union, so motion and button events fill different members. A `which` of
    // SDL_TOUCH_MOUSEID marks the event as made by SDL from a touch.
    void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(backend_->window());
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
            // Motion is sent as a drag, with the left button held.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = SDL_GetWindowID(backend_->window());
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on, already
        // marked as failed.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // x and y are fractions of the window from its top left, not pixels; `id` tells fingers of the
    // one touch device apart.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = SDL_GetWindowID(backend_->window());
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void Key(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void Typed(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event holds a fixed-size array, so text too long for it is cut to fit, terminator
        // included.
        SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    Vector2 Pointer() const { return world_->input().state().position; }
};

TEST_F(SdlInputTest, MousePressMoveAndReleaseReachTheEnginePointer) {
    Frame();
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown());
    EXPECT_TRUE(Input::GetMouseButton());
    // The engine's screen has its origin at the bottom left.
    EXPECT_EQ(Pointer(), (Vector2{100, 760}));

    Mouse(SDL_MOUSEMOTION, 150, 250);
    Frame();
    // The press flag lasts one frame, while the button itself stays held through the drag.
    EXPECT_FALSE(Input::GetMouseButtonDown());
    EXPECT_TRUE(Input::GetMouseButton());
    EXPECT_EQ(Pointer(), (Vector2{150, 710}));

    Mouse(SDL_MOUSEBUTTONUP, 150, 250);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp());
    EXPECT_FALSE(Input::GetMouseButton());
}

TEST_F(SdlInputTest, LetterBoxedWindowMapsTheMouseIntoTheGameScreen) {
    // 1000 x 700: the game's screen is scaled to 700 / 960 and centred sideways.
    SDL_SetWindowSize(backend_->window(), 1000, 700);
    Frame();
    Mouse(SDL_MOUSEBUTTONDOWN, 500, 350);
    Frame();
    // The window's centre must be the game screen's centre, (270, 480), whatever the scale.
    EXPECT_NEAR(Pointer().x, 270, 1.5f);
    EXPECT_NEAR(Pointer().y, 480, 1.5f);
    const float scale = 700.0f / 960;
    // The scale is about 0.729, so the picture is 393.75 wide and leaves a bar of 303.125 on
    // either side.
    const float left = (1000 - 540 * scale) / 2;
    Mouse(SDL_MOUSEMOTION, static_cast<int>(left + 54 * scale), static_cast<int>(96 * scale));
    Frame();
    // Casting to whole window pixels loses up to one of them, which is 960 / 700 = 1.37 game
    // pixels; hence the tolerance of 1.5.
    EXPECT_NEAR(Pointer().x, 54, 1.5f);
    EXPECT_NEAR(Pointer().y, 960 - 96, 1.5f);
    // The mouse lets go first, so that the finger below starts a press of its own.
    Mouse(SDL_MOUSEBUTTONUP, 500, 350);
    Frame();

    // Fingers arrive as fractions of the window; they land on the same game pixel.
    Finger(SDL_FINGERDOWN, 3, (left + 486 * scale) / 1000, 480 * scale / 700);
    Frame();
    // 303.125 + 486 * scale = 657.5, so the finger was sent at 0.6575 across and 0.5 down.
    EXPECT_NEAR(Pointer().x, 486, 1.5f);
    EXPECT_NEAR(Pointer().y, 480, 1.5f);
}

TEST_F(SdlInputTest, FirstFingerIsThePointerAndTouchMadeMouseEventsAreIgnored) {
    Frame();
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    // SDL's copy of the same touch as a mouse press must not count twice.
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown());
    // 0.5 * 540 = 270 and 960 - 0.25 * 960 = 720; the mouse copy would have given (10, 950).
    EXPECT_EQ(Pointer(), (Vector2{270, 720}));

    Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);  // a second finger changes nothing
    Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f);
    Frame();
    // Finger 7 still leads: 0.25 * 540 = 135 and half the height is 480. Following finger 8 would
    // give (54, 864).
    EXPECT_EQ(Pointer(), (Vector2{135, 480}));
    Finger(SDL_FINGERUP, 8, 0.1f, 0.1f);
    Frame();
    // Lifting the second finger must not end the first one's press.
    EXPECT_TRUE(Input::GetMouseButton());

    Finger(SDL_FINGERUP, 7, 0.25f, 0.5f);
    Mouse(SDL_MOUSEBUTTONUP, 10, 10, SDL_TOUCH_MOUSEID);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp());
    EXPECT_FALSE(Input::GetMouseButton());
}

TEST_F(SdlInputTest, LosingTheFocusEndsAPress) {
    Frame();
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    Frame();
    ASSERT_TRUE(Input::GetMouseButton());
    // No button-up event is sent; the loss of focus alone has to produce the release.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.windowID = SDL_GetWindowID(backend_->window());
    SDL_PushEvent(&e);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp());
    EXPECT_FALSE(Input::GetMouseButton());
}

TEST_F(SdlInputTest, ClickOnAButtonThroughRealEvents) {
    GameObject* o = GameObject::Create("buy");
    o->transform()->SetPosition({1, -1, 0});
    auto* button = o->AddComponent<engine::Button>();
    int clicks = 0;
    // The handler refers to a local, so it must not run once the test body has ended.
    button->onClick = [&] { ++clicks; };
    Frame();
    // A press beside the button does nothing.
    Mouse(SDL_MOUSEBUTTONDOWN, PixelX(-1), PixelY(-1));
    Mouse(SDL_MOUSEBUTTONUP, PixelX(-1), PixelY(-1));
    Frame(2);
    EXPECT_EQ(clicks, 0);
    // The button's centre is at pixel (366, 576); this press lands at about (385, 556), off centre
    // but still on it.
    Mouse(SDL_MOUSEBUTTONDOWN, PixelX(1.2f), PixelY(-0.8f));
    Frame();
    Mouse(SDL_MOUSEBUTTONUP, PixelX(1.2f), PixelY(-0.8f));
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(SdlInputTest, FocusedFieldTakesTypingEditingAndPaste) {
    // Both the direct clipboard calls and the paste below go through this installed service.
    engine::Services::Install(std::make_unique<engine::SdlClipboard>());
    GameObject* o = GameObject::Create("field");
    auto* field = o->AddComponent<engine::InputField>();
    std::vector<std::string> ended;
    field->onEndEdit = [&](const std::string& text) { ended.push_back(text); };

    Typed("lost");  // nothing has the focus yet
    Frame();
    EXPECT_EQ(field->text, "");

    field->focused = true;
    Frame();  // the drawing finds the focused field
    EXPECT_TRUE(SDL_IsTextInputActive());
    // Two characters but three bytes in UTF-8, which makes the backspace below a real check.
    Typed("hé");
    Frame();
    EXPECT_EQ(field->text, "hé");
    Key(SDLK_BACKSPACE);  // one character, both bytes of it
    Frame();
    EXPECT_EQ(field->text, "h");

    ASSERT_TRUE(engine::Services::Clipboard().SetText("ello\n"));
    EXPECT_EQ(engine::Services::Clipboard().GetText(), "ello\n");
    Key(SDLK_v, KMOD_LCTRL);
    Frame();
    // The clipboard keeps the trailing newline, but the field does not take it in: "h" and
    // "ello\n" give "hello".
    EXPECT_EQ(field->text, "hello");

    Key(SDLK_RETURN);
    Frame(2);
    EXPECT_FALSE(field->focused);
    // Return reports the text exactly once, drops the focus and ends SDL's text input.
    EXPECT_EQ(ended, (std::vector<std::string>{"hello"}));
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// Keeps every call in order, so a repeated notice shows up as an extra entry.
class PauseProbe : public engine::Component {
public:
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
    std::vector<bool> calls;
};

TEST_F(SdlInputTest, MinimisingPausesAndQuitIsSeen) {
    auto* probe = GameObject::Create("probe")->AddComponent<PauseProbe>();
    auto window = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(backend_->window());
        SDL_PushEvent(&e);
    };
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_MINIMIZED);  // told twice, paused once
    Frame();
    window(SDL_WINDOWEVENT_RESTORED);
    Frame();
    // Passing on both minimise events would give {true, true, false}.
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));

    EXPECT_FALSE(backend_->quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Frame();
    // The quit event only raises a flag on the backend; the frame that reads it still returns
    // normally.
    EXPECT_TRUE(backend_->quitRequested());
}

}  // namespace
