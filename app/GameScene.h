#pragma once
// The builder of the game scene "Scene-Dev": the camera, the action bus, the shared data
// assets, the application manager, the sound, the pools with their templates, the
// earnings and reward flights, the track with its globe, path points and finish line,
// the board with its cells and trash, the free-car offer and the shop, the HUD and the
// level-up and unlock panels, each with its designer values from data/. The executable
// and the test harness build the scene through it alike.
//
// Objects are created active in this order, so their Start hooks run in it too: the
// pools fill before the board's start-up takes cars from them, and the track and the
// earnings exist before the board restores the running cars. Parts whose data file is
// not shipped (shop, HUD, panels) are left out.
#include <memory>
#include <string_view>

#include "app/SceneData.h"
#include "frame/PoolData.h"

namespace carmerge {

class GameScene {
public:
    static constexpr std::string_view kSceneName = "Scene-Dev";

    // Names of the scene objects others look up.
    static constexpr std::string_view kCameraName = "Main Camera";
    static constexpr std::string_view kBoardName = "Board";
    static constexpr std::string_view kGridCentreName = "GridCentre";
    static constexpr std::string_view kTrashName = "Trash";
    static constexpr std::string_view kEarthName = "Earth";
    static constexpr std::string_view kEndLineName = "EndLine";
    static constexpr std::string_view kCounterName = "BaseActiveText";
    static constexpr std::string_view kTrackName = "Track";
    static constexpr std::string_view kPoolsName = "Pools";

    // Registers the builder of "Scene-Dev" with the current world's scenes; the builder
    // keeps `data` for every later load of the scene.
    static void Register(std::shared_ptr<const SceneData> data);
    // Creates every object of the scene in the current world.
    static void Build(const SceneData& data);
    // The template of a pool's objects: the owner's factory when one exists, else a
    // plain effect that returns itself to the pool after a second.
    static PoolTemplate TemplateFor(std::int32_t poolId, const SceneData& data);
};

}  // namespace carmerge
