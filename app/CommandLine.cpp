#include "app/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace carmerge {

namespace {
void PrintHelp() {
    std::puts(
        "usage: carmerge [options]\n"
        "  --headless        run without a window (the only mode so far)\n"
        "  --seconds N       simulated seconds to run headless (default 5)\n"
        "  --help            this text");
}
}  // namespace

int RunMain(int argc, char** argv) {
    double seconds = 5;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        } else if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--headless") {
        } else {
            std::fprintf(stderr, "carmerge: unknown option '%s' (see --help)\n", arg.c_str());
            return 2;
        }
    }
    engine::World world;
    engine::SceneManager::RegisterScene("Scene-Empty", [] {});
    engine::SceneManager::LoadScene("Scene-Empty");
    engine::HeadlessBackend backend(world);
    std::printf("carmerge: no game scene yet; running the headless frame loop on an empty scene for %.1f s\n", seconds);
    backend.RunSeconds(seconds);
    std::printf("carmerge: ran %llu frames\n", world.time().frameCount);
    return 0;
}

}  // namespace carmerge
