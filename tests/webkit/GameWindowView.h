#pragma once
// A WebKitGTK view placed over an SDL game window, as the app makes it, for the tests
// that run under Xvfb.
#include <functional>
#include <memory>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/webkit/WebKitView.h"
#include "engine/core/World.h"

namespace carmerge::testing {

// An X11 game window of width x height with a camera, sound off.
std::unique_ptr<engine::SdlBackend> OpenGameWindow(engine::World& world, int width, int height);

// The view follows sdl's window, which draws a logical screen of width x height.
std::unique_ptr<engine::WebKitView> ViewOverGameWindow(engine::SdlBackend* sdl, int width, int height);

// Runs game frames, each followed by the view's poll as in the game's loop, until done()
// or the time is up; whether done() came true.
bool RunFramesUntil(engine::SdlBackend& backend, engine::WebKitView& view, const std::function<bool()>& done,
                    double seconds = 30);

}  // namespace carmerge::testing
