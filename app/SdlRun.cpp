/*
 * Sets up a world, an SDL window and the platform services around it, runs one scene, then reports
 * the speed and can save a picture. Order matters throughout: driver variables are set before the
 * backend starts SDL, scenes are registered before the name is checked, and services are installed
 * before the scene loads and can use them. The services are global while the world and backend are
 * local, so a guard replaces them on the way out. Failures that are handled here become the exit
 * status.
 */
#include "app/SdlRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <SDL.h>

#include "app/RunSignals.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlClipboard.h"
#include "engine/backend/webkit/WebKitView.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Services.h"

// Last: it brings X11's macros (None, Always ...), which no header after it may meet.
#include <SDL_syswm.h>

namespace carmerge {

namespace {

// A variable that is set but empty counts as no display.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

void SetIfUnset(const char* name, const char* value) {
    const char* current = std::getenv(name);
    // The overwrite flag is needed because a variable that exists but is empty counts as unset
    // here, and setenv would otherwise keep it.
    if (!current || !*current) setenv(name, value, 1);
}

// Puts the platform services back as they were, also when the run throws.
struct ServicesGuard {
    ~ServicesGuard() {
        engine::Services::Install(std::make_unique<engine::NullAudio>());
        engine::Services::Install(std::make_unique<engine::MemoryClipboard>());
        engine::Services::Install(std::unique_ptr<engine::IWebView>());
    }
};

}  // namespace

int RunSdl(const SdlRunOptions& options) {
    bool offscreen = options.offscreen;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // An SDL_VIDEODRIVER chosen by the user is respected even without a display. An explicit
    // offscreen option still wins, since the variable is overwritten below.
    if (!offscreen && !HasDisplay() && !(driver && *driver)) {
        std::printf("carmerge: no display; drawing with SDL's offscreen driver\n");
        offscreen = true;
    }
    if (offscreen) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SetIfUnset("SDL_AUDIODRIVER", "dummy");
    }

    engine::World world;
    if (options.targetFrameRate > 0) world.time().targetFrameRate = options.targetFrameRate;
    if (options.registerScenes) options.registerScenes();
    // Checked before the backend is created, so a mistyped scene name does not flash up a window.
    if (!world.scenes().IsRegistered(options.scene)) {
        std::fprintf(stderr, "carmerge: no scene named '%s'\n", options.scene.c_str());
        return 2;
    }

    // Declared after the world and before the backend, so on every exit from here its destructor
    // runs after the backend's and before the world's.
    ServicesGuard restore;
    std::unique_ptr<engine::SdlBackend> backend;
    try {
        engine::SdlBackendOptions window;
        window.width = options.width;
        window.height = options.height;
        window.hidden = options.hidden;
        backend = std::make_unique<engine::SdlBackend>(world, window);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "carmerge: %s\n", e.what());
        return 1;
    }
    engine::Services::Install(std::make_unique<engine::SdlClipboard>());
    if (!options.mute) {
        // A null result is not an error: the run goes on with the audio service that was already
        // installed.
        if (auto audio = engine::SdlAudio::Open(engine::DataPath("sound/recipes.json"))) {
            engine::Services::Install(std::move(audio));
        }
    }
    engine::SdlBackend* running = backend.get();
    // Asks SDL which driver it really picked, since the window handle read below exists only under
    // X11.
    const char* video = SDL_GetCurrentVideoDriver();
    if (!offscreen && !options.hidden && video && std::string(video) == "x11") {
        // The pages open in a browser window kept over this one; without one they load headless.
        try {
            const int logicalWidth = options.width, logicalHeight = options.height;
            // The geometry is read afresh on each call, so it follows a window that was moved or
            // resized. The logical size stays at the requested one, which lets the two be compared
            // for scaling.
            engine::Services::Install(std::make_unique<engine::WebKitView>([running, logicalWidth, logicalHeight] {
                engine::WebHostGeometry host{{}, logicalWidth, logicalHeight};
                SDL_GetWindowPosition(running->window(), &host.window.x, &host.window.y);
                SDL_GetWindowSize(running->window(), &host.window.width, &host.window.height);
                SDL_SysWMinfo wm;
                // SDL_GetWindowWMInfo requires the caller to fill in the version first and fails
                // without it.
                SDL_VERSION(&wm.version);
                if (SDL_GetWindowWMInfo(running->window(), &wm) && wm.subsystem == SDL_SYSWM_X11) {
                    host.nativeWindow = wm.info.x11.window;
                }
                return host;
            }));
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "carmerge: no web view window: %s\n", e.what());
        }
    }
    backend->SetAfterFrame([running] {
        engine::Services::PollAll();
        // A quit signal leaves the way closing the window does.
        if (QuitSignal() != 0) running->RequestQuit();
    });

    // Started before the load, so the reported rate includes loading time: 600 frames over 10
    // seconds print as 60 per second even if one of those seconds was spent loading.
    const auto began = std::chrono::steady_clock::now();
    try {
        engine::SceneManager::LoadScene(options.scene);
        backend->Run(options.seconds, options.simulated);
    } catch (const engine::DataError& e) {
        std::fprintf(stderr, "carmerge: %s\n", e.what());
        return 2;
    }

    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const auto frames = world.time().frameCount;
    std::printf("carmerge: %llu frames in %.1f s of real time (%.0f per second, %s renderer%s)\n", frames, real,
                real > 0 ? frames / real : 0.0, backend->rendererName().c_str(),
                backend->offscreen() ? ", offscreen" : "");

    int status = 0;
    if (!options.screenshot.empty()) {
        // The picture is taken before the quit message goes out, so quit handlers cannot change
        // what it shows. A failed save sets status 3 but still lets the quit message through.
        if (backend->SaveScreenshot(options.screenshot)) {
            std::printf("carmerge: screenshot written to %s\n", options.screenshot.c_str());
        } else {
            status = 3;
        }
    }
    world.SendApplicationQuit();
    return status;
}

}  // namespace carmerge
