#pragma once
// Runs the game scene "Scene-Dev" headless for scene tests: a temporary data directory
// for the player's store, a test clock, a seeded world and the shipped data files (or
// an edited copy of them). The pointer is driven at world points the way a player
// touches the screen; frames and seconds run on the fixed 60 Hz step.
//
//   GameHarness game;                       // fresh player, scene started
//   game.DragTo(game.CellPoint(0, 0), game.CellPoint(0, 1));
//   game.RunSeconds(1);
//   game.Restart();                         // a new process on the same files
//
// The ad network is a ScriptedAdNetwork (game.Ads()): every load fills and every
// video is watched to the end unless the options' scriptAds or the test says otherwise.
//
// One harness at a time: it owns the process-wide services, clock and player data.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/SceneData.h"
#include "app/ScenePointer.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/World.h"
#include "engine/math/Vector3.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/Audio.h"
#include "engine/services/Clock.h"

class EarningManager;
class GameActionManager;
class GameIdleAction;
class GameManager;
class GameMovingManager;
class GameData;
class ApplicationManager;
class NodeComponent;
class NodeGridComponent;
class PoolManager;

namespace carmerge::testing {

// The ad unit identifiers of the harness's settings.
inline constexpr const char* kTestBannerUnit = "test-banner";
inline constexpr const char* kTestInterstitialUnit = "test-interstitial";
inline constexpr const char* kTestRewardedUnit = "test-rewarded";
inline constexpr const char* kTestNativeUnit = "test-native";

struct HarnessOptions {
    std::uint32_t seed = 20240314;
    // Changes the loaded designer data before the scene is built (test values).
    std::function<void(SceneData&)> editData;
    // Changes the player's state after it is loaded and before the scene is built
    // (coins, level, tutorial completed ...); the changes are the caller's to save.
    std::function<void()> preparePlayer;
    // Adds objects to the scene right after the builder made its own, before the first
    // frame (so before any Start); runs again at every Restart.
    std::function<void(const SceneData&)> extendScene;
    // Scripts the ad network before the scene is built (so before its first loads).
    std::function<void(engine::ScriptedAdNetwork&)> scriptAds;
    // Marks the first-run tutorial completed in the fresh store (a returning player);
    // false for a first run, where the tutorial starts with the scene.
    bool completeFirstTutorial = true;
    // Starts the scene at construction (else call Start()).
    bool startScene = true;
};

class GameHarness {
public:
    explicit GameHarness(HarnessOptions options = {});
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // Loads the player data and the scene, then runs one frame (every Start runs).
    void Start();
    // A new process on the same store files: the scene and the world are destroyed,
    // the player data and the store forgotten, then loaded again and the scene rebuilt.
    // The clock keeps its time; the options' preparePlayer does not run again. `edit`
    // changes the designer data first (a new version of the game on the same store).
    void Restart(const std::function<void(SceneData&)>& edit = {});

    // Pointer, in world units. Each call runs one frame after changing the pointer.
    void PressAt(engine::Vector3 world);
    void MoveTo(engine::Vector3 world);
    void Release();
    void ReleaseAt(engine::Vector3 world);
    // Press and release without moving.
    void Tap(engine::Vector3 world);
    // Press at `from`, move there in `steps` frames, release at `to`.
    void DragTo(engine::Vector3 from, engine::Vector3 to, int steps = 6);

    // World points: the centre of a board cell, the track drop area, the trash.
    engine::Vector3 CellPoint(int row, int column) const;
    engine::Vector3 TrackPoint() const;
    engine::Vector3 TrashPoint() const;

    // Time. Frames use the fixed step (1/60 s); the clock moves with them.
    void RunFrames(int frames);
    void RunSeconds(double seconds);
    // Runs frames until the predicate holds (true) or maxSeconds pass (false).
    bool RunUntil(const std::function<bool()>& predicate, double maxSeconds);
    // Moves the UTC clock without running frames (time passing while away).
    void AdvanceClock(std::chrono::duration<double> duration);
    engine::TestClock& Clock() { return *clock_; }
    // The ad network the scene talks to.
    engine::ScriptedAdNetwork& Ads() { return *ads_; }

    // The scene and its controllers (null when absent).
    engine::World& World() { return *world_; }
    engine::HeadlessBackend& Backend() { return *backend_; }
    GameManager* Board() const;
    GameMovingManager* Track() const;
    EarningManager* Earning() const;
    GameActionManager* Actions() const;
    GameIdleAction* Idle() const;
    GameData* Data() const;
    ApplicationManager* Application() const;
    PoolManager* Pools() const;
    // The item in cell (row, column), and the cell object itself.
    NodeComponent* ItemAt(int row, int column) const;
    NodeGridComponent* CellAt(int row, int column) const;
    // Puts an opened car of `level` in cell (row, column) as the board would place a
    // bought one, taking the cell off the free list; null when the pool gives none.
    NodeComponent* PlaceCar(int level, int row, int column);

    // Balances.
    double Coins() const;
    int CoinUnit() const;
    // Coins as a plain number (value x 1000^unit).
    double CoinsTotal() const;
    int Diamonds() const;
    int Exp() const;
    int Level() const;

    const SceneData& SceneValues() const { return *data_; }
    const std::filesystem::path& DataDirectory() const { return dataDir_; }
    double FrameStep() const { return backend_->step(); }
    // The recorded sound output: effects and music the scene asked for, by clip name
    // (data/sound/register.json maps SoundId names to clips).
    engine::NullAudio& Audio() const;

private:
    void InstallServices();
    void CreateWorld();
    void LoadScene();
    void DestroyScene();

    HarnessOptions options_;
    std::filesystem::path root_;     // temporary folder, removed at the end
    std::filesystem::path dataDir_;  // the player's store
    std::shared_ptr<SceneData> data_;
    engine::TestClock* clock_ = nullptr;  // installed in the registry, which owns it
    engine::ScriptedAdNetwork* ads_ = nullptr;  // the same
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::HeadlessBackend> backend_;
    std::unique_ptr<ScenePointer> pointer_;
};

}  // namespace carmerge::testing
