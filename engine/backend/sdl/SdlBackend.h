#pragma once
// Runs a world in an SDL2 window (or SDL's offscreen video driver): each frame reads
// SDL's events into the one pointer and the focused input field, runs the world's
// frame, draws it through the camera letter-boxed into the window, and presents.
// The frame rate follows the world's target frame rate (30 or 60).
//
// Pointer: the mouse, or the first finger on a touch screen (the mouse events SDL
// makes from touches are ignored, so a touch counts once); losing the window's focus
// ends a press. Keys reach the focused input field: typing, backspace, return (ends
// the edit), ctrl+C / ctrl+V through the installed clipboard. Window minimised, the app
// sent to the background or the window without the focus for long: the world receives
// OnApplicationPause(true), and (false) when it comes back. Closing the window (or the
// system ending the app) asks for quit: Run returns, and the caller sends the world's
// quit notification.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/math/Vector3.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class SdlRenderer;
class World;

// Keeps window frames on a fixed beat: after a frame it sleeps until the next one is
// due, without spinning on the clock. A late frame leaves the beat where it was (the
// next one comes sooner); a frame more than a whole frame late starts the beat again
// from then rather than rush the frames it missed.
class FramePacer {
public:
    using Ticks = std::chrono::nanoseconds;  // on the time source's own clock
    struct TimeSource {
        std::function<Ticks()> now;
        std::function<void(Ticks)> sleepUntil;  // returns at or after that time
    };
    // The steady clock, with the thread asleep until the deadline.
    static TimeSource SystemTime();

    explicit FramePacer(TimeSource time = SystemTime());

    Ticks Now() const { return time_.now(); }
    // The beat begins now.
    void Start();
    // Returns when the next frame of the beat, `frame` after the last one, is due.
    void WaitForNextFrame(Ticks frame);

private:
    TimeSource time_;
    Ticks deadline_{};  // when the frame that runs now was due
};

struct SdlBackendOptions {
    int width = 540;   // logical size of the game's screen (pixels)
    int height = 960;
    std::string title = "Car Merge";
    bool hidden = false;            // no visible window (tests, screenshots)
    bool softwareRenderer = false;  // forced with the offscreen driver
    // A window left without the focus this long (seconds of frames run) counts as left
    // and pauses the world until it has the focus again; 0 never pauses for it.
    double pauseWhenUnfocusedSeconds = 60;
};

class SdlBackend {
public:
    // Starts SDL's video, opens the window and renderer; throws std::runtime_error
    // with SDL's message when it cannot.
    SdlBackend(World& world, SdlBackendOptions options = {});
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // One frame: events, the world's frame, drawing, present.
    void RunFrame(double realDeltaSeconds);
    // Frames until quit is asked for or `seconds` have passed (0: no limit). Simulated
    // runs step by 1 / target frame rate as fast as the machine allows; otherwise frames
    // are paced to the target frame rate on the real clock.
    void Run(double seconds, bool simulated);

    // Draws the world as it stands into an image of the logical size and writes it as
    // PNG; false (with a log line) when that fails.
    bool SaveScreenshot(const std::filesystem::path& file);

    bool quitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }
    // Called after the world's frame, before drawing (services poll there).
    void SetAfterFrame(std::function<void()> callback) { afterFrame_ = std::move(callback); }

    SdlRenderer& renderer() { return *drawer_; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* sdlRenderer() const { return sdl_; }
    bool offscreen() const { return offscreen_; }
    // Name of SDL's renderer ("software", "opengl", ...).
    std::string rendererName() const;

    // Logical pixels (origin top-left, as SDL reports) to the engine's screen space
    // (origin bottom-left).
    Vector2 ToEngineScreen(float x, float y) const { return {x, static_cast<float>(options_.height) - y}; }

private:
    void PumpEvents();
    void HandleEvent(const SDL_Event& event);
    void HandleKey(const SDL_Event& event);
    void SyncTextInput();
    void SetPaused(bool paused);
    // Pauses the world while the window is minimised or long without the focus.
    void UpdatePause();
    void CountUnfocused(double realDeltaSeconds);

    World& world_;
    SdlBackendOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> drawer_;
    std::function<void()> afterFrame_;
    long long finger_ = -1;  // the finger that acts as the pointer, -1 when none
    bool textInput_ = false;
    bool paused_ = false;
    bool minimised_ = false;       // minimised or in the background
    bool unfocused_ = false;       // the window lost the focus ...
    double unfocusedSeconds_ = 0;  // ... this long ago
    bool unfocusedLong_ = false;   // ... long enough to count as left
    bool quit_ = false;
    bool offscreen_ = false;
};

}  // namespace engine
