/*
 * Opens an SDL window and drives the world in it: each frame takes in the waiting events, advances
 * the world, draws it and presents the picture. Events become pointer input, edits of the focused
 * text field, a quit flag or a change of the pause state. Run repeats frames until quit_ is set or
 * its time is up, with FramePacer keeping the beat in real time. Mouse and touch share one
 * pointer, and minimising and a long loss of focus share one pause, so each pair is settled in one
 * place.
 */
#include "engine/backend/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"

namespace engine {

namespace {

// Drops the last UTF-8 character of the text.
void EraseLastCharacter(std::string& text) {
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.back());
        text.pop_back();
        // Bytes of the form 10xxxxxx continue a character, so they are dropped until one of
        // another form has gone too. For the two bytes C3 A9 that takes two rounds; an ASCII
        // letter takes one.
        if ((c & 0xC0) != 0x80) break;  // reached the lead byte
    }
}

}  // namespace

// A constructor that throws gets no destructor call, so each failure below first undoes the steps
// that had succeeded.
SdlBackend::SdlBackend(World& world, SdlBackendOptions options) : world_(world), options_(std::move(options)) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Keeps SDL from making touch events out of mouse events, which would report one click twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    offscreen_ = driver && std::strcmp(driver, "offscreen") == 0;

    const Uint32 windowFlags = SDL_WINDOW_RESIZABLE | (options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, windowFlags);
    if (!window_) {
        // Copied before the clean-up calls, which may change SDL's error text.
        const std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("SDL window: " + error);
    }
    const bool software = options_.softwareRenderer || offscreen_;
    // Drawn in memory and shown as is: no GL texture behind the window's pixels, which
    // would cost a full-screen upload every frame.
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl_ = SDL_CreateRenderer(window_, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
    // A machine without a working accelerated renderer still gets a picture, only drawn by the
    // processor.
    if (!sdl_ && !software) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl_) {
        const std::string error = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("SDL renderer: " + error);
    }
    // The game's screen keeps its shape inside any window: letter-boxed, and mouse
    // positions arrive in its logical pixels.
    SDL_RenderSetLogicalSize(sdl_, options_.width, options_.height);
    IMG_Init(IMG_INIT_PNG);
    SDL_StopTextInput();  // on only while an input field has the focus
    drawer_ = std::make_unique<SdlRenderer>(sdl_, options_.width, options_.height);
    world_.SetScreenSize(options_.width, options_.height);
}

SdlBackend::~SdlBackend() {
    // Taken down in reverse order: the drawer works on the renderer and the renderer belongs to
    // the window, so each goes before what it depends on.
    if (textInput_) SDL_StopTextInput();
    drawer_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_DestroyWindow(window_);
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string SdlBackend::rendererName() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(sdl_, &info) == 0 && info.name ? info.name : "";
}

// The order matters. Events and the focus count come first, so input and a pause reach the world
// before it advances. The after-frame callback runs before Draw, so its changes show in this same
// picture. A quit event does not cut the frame short; Run notices it afterwards.
void SdlBackend::RunFrame(double realDeltaSeconds) {
    PumpEvents();
    CountUnfocused(realDeltaSeconds);
    world_.RunFrame(realDeltaSeconds);
    if (afterFrame_) afterFrame_();
    drawer_->Draw(world_);
    SyncTextInput();
    SDL_RenderPresent(sdl_);
}

FramePacer::TimeSource FramePacer::SystemTime() {
    using Clock = std::chrono::steady_clock;
    // Both functions must use the same clock, since the pacer compares their times. The steady
    // clock does not jump when the system time is set.
    return {[] { return std::chrono::duration_cast<Ticks>(Clock::now().time_since_epoch()); },
            [](Ticks deadline) { std::this_thread::sleep_until(Clock::time_point(deadline)); }};
}

FramePacer::FramePacer(TimeSource time) : time_(std::move(time)) {}

void FramePacer::Start() { deadline_ = Now(); }

// Deadlines advance by whole frames from the last deadline, not from the moment of waking, so
// small delays do not add up. With a deadline of 100 and a frame of 10 the next is 110: at 115 it
// returns without sleeping and the following wait is shorter, while at 125 it is more than a frame
// late and the beat restarts there.
void FramePacer::WaitForNextFrame(Ticks frame) {
    deadline_ += frame;
    const Ticks now = Now();
    if (now > deadline_ + frame) {
        deadline_ = now;  // far behind: start the beat again rather than rush
        return;
    }
    if (deadline_ > now) time_.sleepUntil(deadline_);
}

// With seconds at 0 or below it runs until quit_ is set. A simulated run gives every frame the
// same nominal step and never sleeps, so its result does not depend on the machine's speed.
void SdlBackend::Run(double seconds, bool simulated) {
    FramePacer pacer;
    pacer.Start();
    FramePacer::Ticks last = pacer.Now();
    double elapsed = 0;
    bool first = true;
    while (!quit_) {
        // Read again each frame, so the world can change its rate during the run; a rate of zero
        // or less means 60.
        const int fps = world_.time().targetFrameRate > 0 ? world_.time().targetFrameRate : 60;
        const double frameSeconds = 1.0 / fps;
        const FramePacer::Ticks start = simulated ? last : pacer.Now();
        double delta = frameSeconds;
        // The first frame has no earlier one to measure from and takes the nominal step.
        if (!simulated && !first) {
            // A stall (a dragged window, a debugger) counts as one long frame at most.
            delta = std::min(std::chrono::duration<double>(start - last).count(), 0.25);
        }
        last = start;
        first = false;
        RunFrame(delta);
        elapsed += delta;
        // Sums of fractions such as 1/60 can end a hair below the wanted time; the small margin
        // avoids one frame too many. As elapsed adds up the capped steps, a long stall counts as
        // 0.25 s here too.
        if (seconds > 0 && elapsed >= seconds - 1e-9) break;
        if (simulated) continue;
        using Seconds = std::chrono::duration<double>;
        pacer.WaitForNextFrame(std::chrono::duration_cast<FramePacer::Ticks>(Seconds(frameSeconds)));
    }
}

void SdlBackend::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
}

// finger_ holds the id of the touch that owns the pointer, or -1 for none. Pause reasons are only
// recorded in the cases below, and UpdatePause then decides from all of them together.
void SdlBackend::HandleEvent(const SDL_Event& event) {
    InputDevice& input = world_.input();
    switch (event.type) {
        // The window closed or the system ends the app: Run returns and the caller
        // leaves through the world's quit notification.
        case SDL_QUIT:
        case SDL_APP_TERMINATING: quit_ = true; break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also reports touches as mouse events under this id; the finger cases handle
            // those already.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            input.SetPointer(ToEngineScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y)),
                             event.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEMOTION:
            // While a finger owns the pointer, a moving mouse must not pull it away.
            if (event.motion.which == SDL_TOUCH_MOUSEID || finger_ >= 0) break;
            input.MovePointer(ToEngineScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL hands finger positions over as fractions of the letter-boxed game screen.
            const Vector2 p = ToEngineScreen(event.tfinger.x * options_.width, event.tfinger.y * options_.height);
            const long long id = static_cast<long long>(event.tfinger.fingerId);
            // The first finger down takes the pointer and later ones are ignored until it lifts.
            // If finger 5 is down, the press, motion and release of finger 7 match neither test
            // and do nothing.
            if (event.type == SDL_FINGERDOWN && finger_ < 0) {
                finger_ = id;
                input.SetPointer(p, true);
            } else if (id == finger_ && event.type == SDL_FINGERMOTION) {
                input.MovePointer(p);
            } else if (id == finger_ && event.type == SDL_FINGERUP) {
                finger_ = -1;
                input.SetPointer(p, false);
            }
            break;
        }
        case SDL_TEXTINPUT:
            // Typed text goes to the end of the field, and without a focused field it is dropped.
            if (InputField* field = drawer_->focusedField()) field->text += event.text.text;
            break;
        case SDL_KEYDOWN: HandleKey(event); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised_ = true;
            if (event.window.event == SDL_WINDOWEVENT_RESTORED) minimised_ = false;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            // Counting starts only on the change to unfocused, so a repeated event does not set
            // the time back to zero.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !unfocused_) {
                unfocused_ = true;
                unfocusedSeconds_ = 0;
            }
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                unfocused_ = false;
                unfocusedLong_ = false;
            }
            // A press the window no longer sees the end of would leave a drag stuck.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && input.state().held) {
                // Freeing the finger makes its late release count for nothing and lets the next
                // touch take the pointer.
                finger_ = -1;
                input.SetPointer(input.state().position, false);
            }
            UpdatePause();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            minimised_ = true;
            UpdatePause();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            minimised_ = false;
            UpdatePause();
            break;
        default: break;
    }
}

void SdlBackend::HandleKey(const SDL_Event& event) {
    InputField* field = drawer_->focusedField();
    if (!field) return;
    const SDL_Keycode key = event.key.keysym.sym;
    // The GUI modifier is the Command key on a Mac, so copy and paste work with either key.
    const bool control = (event.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    if (key == SDLK_BACKSPACE) {
        EraseLastCharacter(field->text);
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        // Focus is dropped before the callback runs, because the field must not be touched after
        // it.
        field->focused = false;
        // The callback may destroy the field; hand it a copy.
        const std::string text = field->text;
        if (field->onEndEdit) field->onEndEdit(text);
    } else if (control && key == SDLK_v) {
        std::string pasted = Services::Clipboard().GetText();
        // Line breaks are taken out, so a pasted "ab", line break, "cd" arrives as "abcd".
        pasted.erase(std::remove_if(pasted.begin(), pasted.end(), [](char c) { return c == '\n' || c == '\r'; }),
                     pasted.end());
        field->text += pasted;
    } else if (control && key == SDLK_c) {
        Services::Clipboard().SetText(field->text);
    }
}

void SdlBackend::SyncTextInput() {
    const bool wanted = drawer_->focusedField() != nullptr;
    // SDL is told only when the focus state changes, not on every frame.
    if (wanted == textInput_) return;
    textInput_ = wanted;
    if (wanted) SDL_StartTextInput(); else SDL_StopTextInput();
}

// A window in the background keeps running frames; after long enough without the focus
// the player has left it (the time away counts from then).
void SdlBackend::CountUnfocused(double realDeltaSeconds) {
    // A limit of zero or less turns this pause off, and once it has been reached there is nothing
    // more to count until the focus returns.
    if (!unfocused_ || unfocusedLong_ || options_.pauseWhenUnfocusedSeconds <= 0) return;
    unfocusedSeconds_ += realDeltaSeconds;
    // With a limit of 0.5 and steps of 0.25 the pause comes on the second unfocused frame.
    if (unfocusedSeconds_ < options_.pauseWhenUnfocusedSeconds) return;
    unfocusedLong_ = true;
    UpdatePause();
}

// Either reason alone keeps the pause: a window restored without the focus stays paused if it had
// been left for long enough.
void SdlBackend::UpdatePause() { SetPaused(minimised_ || unfocusedLong_); }

void SdlBackend::SetPaused(bool paused) {
    // The world hears only of changes, so several events with the same outcome send one
    // notification.
    if (paused == paused_) return;
    paused_ = paused;
    world_.SendApplicationPause(paused);
}

// Draws the world once more into a texture of its own, without advancing or presenting it, and
// copies that through a surface into a PNG.
bool SdlBackend::SaveScreenshot(const std::filesystem::path& file) {
    const int w = options_.width, h = options_.height;
    SDL_Texture* target = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = target && surface && SDL_SetRenderTarget(sdl_, target) == 0;
    if (ok) {
        // Drawn at the logical size whatever the window's size is.
        drawer_->Draw(world_);
        // Reads from the current render target, so it has to come before the target is set back to
        // the window.
        ok = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) == 0;
        SDL_SetRenderTarget(sdl_, nullptr);
    }
    if (ok) {
        std::error_code ec;
        // The error code only keeps this from throwing; a directory that could not be made shows
        // up as a failed save.
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        ok = IMG_SavePNG(surface, file.string().c_str()) == 0;
    }
    if (!ok) LogError("screenshot: cannot write " + file.string() + ": " + SDL_GetError());
    // Reached on success and failure alike, so each object is released only if it was created.
    if (surface) SDL_FreeSurface(surface);
    if (target) SDL_DestroyTexture(target);
    return ok;
}

}  // namespace engine
