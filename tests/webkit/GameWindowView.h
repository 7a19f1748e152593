#pragma once
// A WebKitGTK view placed over an SDL game window, as the app makes it, for the tests
// that run under Xvfb.
#include <memory>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/webkit/WebKitView.h"

namespace carmerge::testing {

// The view follows sdl's window, which draws a logical screen of width x height.
std::unique_ptr<engine::WebKitView> ViewOverGameWindow(engine::SdlBackend* sdl, int width, int height);

}  // namespace carmerge::testing
