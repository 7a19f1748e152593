#pragma once
// Runs a scene in an SDL window (or SDL's offscreen driver where there is no display)
// with sound, until the window closes or for a given time, and can write a PNG of the
// last frame.
#include <functional>
#include <string>

namespace carmerge {

struct SdlRunOptions {
    std::string scene = "Scene-Dev";
    double seconds = 0;          // 0: until the window closes
    bool simulated = false;      // fixed steps of 1 / frame rate, as fast as possible
    std::string screenshot;      // PNG of the last frame, when set
    bool offscreen = false;      // SDL's offscreen driver; also chosen when there is no display
    bool mute = false;           // no audio device
    bool hidden = false;         // no visible window
    int width = 540, height = 960;
    int targetFrameRate = 0;     // 0: what the scene sets (60 by default)
    // Registers the scenes with the world RunSdl creates (called before the load).
    std::function<void()> registerScenes;
};

// 0 when the run ended normally; 1 when SDL could not open a window, 2 when the scene
// is unknown or its data is broken (the message is printed), 3 when the screenshot
// could not be written.
int RunSdl(const SdlRunOptions& options);

}  // namespace carmerge
