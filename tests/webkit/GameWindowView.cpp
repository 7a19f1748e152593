#include "tests/webkit/GameWindowView.h"

#include <SDL.h>

// Last: it brings X11's macros, which no header after it may meet.
#include <SDL_syswm.h>

namespace carmerge::testing {

std::unique_ptr<engine::WebKitView> ViewOverGameWindow(engine::SdlBackend* sdl, int width, int height) {
    return std::make_unique<engine::WebKitView>([sdl, width, height] {
        engine::WebHostGeometry host{{}, width, height};
        SDL_GetWindowPosition(sdl->window(), &host.window.x, &host.window.y);
        SDL_GetWindowSize(sdl->window(), &host.window.width, &host.window.height);
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        if (SDL_GetWindowWMInfo(sdl->window(), &wm) && wm.subsystem == SDL_SYSWM_X11) {
            host.nativeWindow = wm.info.x11.window;
        }
        return host;
    });
}

}  // namespace carmerge::testing
