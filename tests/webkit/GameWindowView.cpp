/*
 * Sets up an SDL game window with a web view over it and drives both from one loop. The view gets
 * a callback that reads the window's current position, size and X11 handle, so it can follow the
 * window. That callback keeps a plain pointer to the backend, which must therefore outlive the
 * view.
 */
#include "tests/webkit/GameWindowView.h"

#include <SDL.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/input/Camera.h"

// Last: it brings X11's macros, which no header after it may meet.
#include <SDL_syswm.h>

namespace carmerge::testing {

std::unique_ptr<engine::SdlBackend> OpenGameWindow(engine::World& world, int width, int height) {
    // SDL reads these variables when it initialises, so they are set before the backend is made;
    // the 1 replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    engine::SdlBackendOptions window;
    window.width = width;
    window.height = height;
    return std::make_unique<engine::SdlBackend>(world, window);
}

std::unique_ptr<engine::WebKitView> ViewOverGameWindow(engine::SdlBackend* sdl, int width, int height) {
    return std::make_unique<engine::WebKitView>([sdl, width, height] {
        engine::WebHostGeometry host{{}, width, height};
        SDL_GetWindowPosition(sdl->window(), &host.window.x, &host.window.y);
        SDL_GetWindowSize(sdl->window(), &host.window.width, &host.window.height);
        SDL_SysWMinfo wm;
        // SDL requires the caller's version in the struct before it will fill in the rest.
        SDL_VERSION(&wm.version);
        if (SDL_GetWindowWMInfo(sdl->window(), &wm) && wm.subsystem == SDL_SYSWM_X11) {
            host.nativeWindow = wm.info.x11.window;
        }
        return host;
    });
}

bool RunFramesUntil(engine::SdlBackend& backend, engine::WebKitView& view, const std::function<bool()>& done,
                    double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // done() is tested before the clock, so a condition that already holds succeeds without
    // running a frame.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        backend.RunFrame(1.0 / 60);
        view.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace carmerge::testing
