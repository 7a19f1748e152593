/*
 * Builds a headless run of the game inside a test and tears it down again. Construction clears the
 * process state, loads the designer data and installs the services; then the world, the player
 * data and the scene follow in that order. From there the backend's frames drive everything: after
 * each one the test clock advances and the services are polled. Pointer and time calls pass to
 * objects the harness owns, while queries about the board, the track and the balances read the
 * game's singletons and static player fields, so they reflect whatever scene is current.
 */
#include "tests/harness/GameHarness.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "app/GameScene.h"
#include "board/GameActionManager.h"
#include "board/GameIdleAction.h"
#include "board/GameManager.h"
#include "board/NodeGridComponent.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Services.h"
#include "frame/ApplicationManager.h"
#include "frame/Contains.h"
#include "frame/GameData.h"
#include "frame/PoolManager.h"
#include "frame/ProcessState.h"
#include "income/EarningManager.h"
#include "income/GameMovingManager.h"
#include "progression/ShopManager.h"
#include "state/DataHelper.h"
#include "state/Helper.h"
#include "state/NativeHelper.h"
#include "state/PermissionsHelper.h"
#include "state/PlayerData.h"
#include "state/SDCardHelper.h"

namespace carmerge::testing {

namespace {

// 14 March 2024, 09:26:53 UTC: a fixed moment, so time stamps repeat run to run.
constexpr std::chrono::seconds kStartTime{1710408413};

// The data files shipped with the sources: <source>/data, two folders above this file.
std::filesystem::path ShippedDataRoot() {
    // __FILE__ is absolute or relative depending on how the compiler was given the path. From
    // /src/tests/harness/GameHarness.cpp the three parent_path calls give /src/tests/harness,
    // /src/tests and /src, so the data folder is /src/data.
    std::filesystem::path here(__FILE__);
    if (here.is_absolute()) return here.parent_path().parent_path().parent_path() / "data";
    // A relative path would depend on the working directory, so the engine's current root stays in
    // use.
    return engine::DataRoot();
}

}  // namespace

// With startScene false the world, backend and pointer stay null until Start() is called, so
// pointer, frame and time-step calls must wait for it.
GameHarness::GameHarness(HarnessOptions options) : options_(std::move(options)) {
    char pattern[] = "/tmp/carmerge-scene-XXXXXX";
    // mkdtemp writes the unique name over the X characters, which is why the pattern is a writable
    // array. Test processes running side by side thus get separate stores.
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot create a temporary folder");
    root_ = pattern;
    dataDir_ = root_ / "store";

    // Comes first, so that state left by an earlier harness in the same process is cleared before
    // this one installs anything.
    ResetProcessState();
    engine::SetDataRoot(ShippedDataRoot());
    data_ = std::make_shared<SceneData>(SceneData::Load());
    // Edits land before the services and the scene exist, so the first build already sees them.
    if (options_.editData) options_.editData(*data_);

    InstallServices();
    if (options_.startScene) Start();
}

// The scene goes first, while the services it uses are still installed. The folder goes last, and
// with an error code, because a destructor must not throw when a file cannot be removed.
GameHarness::~GameHarness() {
    DestroyScene();
    ResetProcessState();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

// Runs once per harness and is not repeated by Restart, so the settings, the clock and the
// scripted ad network carry over to the restarted game.
void GameHarness::InstallServices() {
    using engine::Services;
    Services::Install(std::make_unique<engine::Settings>(
        std::map<std::string, std::string>{{"store_key", "h4nq8rvw2yjc6tpx"},
                                           {"store_iv", "Wp3kRt9mQx2bLv7N"},
                                           {"application_id", "com.carmerge.test"},
                                           {"data_dir", dataDir_.string()},
                                           {"ad_unit_banner", kTestBannerUnit},
                                           {"ad_unit_interstitial", kTestInterstitialUnit},
                                           {"ad_unit_rewarded", kTestRewardedUnit},
                                           {"ad_unit_native", kTestNativeUnit}},
        [](const std::string&) { return std::optional<std::string>{}; }));
    auto device = std::make_unique<engine::TestDevice>();
    device->language = "en-US";
    Services::Install(std::move(device));
    Services::Install(std::make_unique<engine::DesktopStorage>(dataDir_));
    // Install hands back a plain pointer while the registry keeps ownership, so clock_ and ads_
    // are valid only as long as these services stay installed.
    clock_ = Services::Install(std::make_unique<engine::TestClock>(std::chrono::system_clock::time_point(kStartTime)));
    Services::Install(std::make_unique<engine::NullAudio>());
    ads_ = Services::Install(std::make_unique<engine::ScriptedAdNetwork>());
    if (options_.scriptAds) options_.scriptAds(*ads_);
}

void GameHarness::Start() {
    CreateWorld();
    PlayerData::Load();
    // Follows the load, which would otherwise replace the mark, and precedes preparePlayer, so a
    // test can still change the tutorial state.
    if (options_.completeFirstTutorial) PlayerData::SaveTutorial(GameManager::kTutorialHowToPlayGame, 1);
    if (options_.preparePlayer) options_.preparePlayer();
    LoadScene();
}

// The store's plugin lives on a persistent object of the world, so the world comes
// before the player data.
void GameHarness::CreateWorld() {
    world_ = std::make_unique<engine::World>();
    world_->MakeCurrent();
    // Each restart seeds again with the same value, so the new world's random sequence starts over
    // instead of continuing.
    world_->random().Seed(options_.seed);
}

void GameHarness::LoadScene() {
    backend_ = std::make_unique<engine::HeadlessBackend>(*world_);
    pointer_ = std::make_unique<ScenePointer>(*world_, *backend_);
    // The clock moves before the polling, so services see the time at the end of the frame. With a
    // step of 1/60 s, 60 frames advance the clock by one second.
    backend_->SetAfterFrame([this] {
        clock_->Advance(std::chrono::duration<double>(backend_->step()));
        engine::Services::PollAll();
    });
    // The builder reads data_ when the scene is built and not when it is registered. It captures
    // this, which holds because the harness cannot be copied.
    engine::SceneManager::RegisterScene(std::string(GameScene::kSceneName), [this] {
        GameScene::Build(*data_);
        if (options_.extendScene) options_.extendScene(*data_);
    });
    engine::SceneManager::LoadScene(std::string(GameScene::kSceneName));
    backend_->RunFrame();
}

// Reverse order of creation: the pointer refers to the backend and the world, and the backend to
// the world. Resetting an empty pointer does nothing, so this also works when the scene was never
// started.
void GameHarness::DestroyScene() {
    pointer_.reset();
    backend_.reset();
    world_.reset();
}

// Clears the game state only, as clock_ and the other installed services are used again straight
// away. The tutorial mark is not written again either; progress has to come from the store.
void GameHarness::Restart(const std::function<void(SceneData&)>& edit) {
    DestroyScene();
    // Edits happen between the two scenes, so no live object sees its data change. They are made
    // to data_ itself, which is not reloaded, so they add up over several restarts.
    if (edit) edit(*data_);
    ResetGameState();
    CreateWorld();
    PlayerData::Load();
    LoadScene();
}

void GameHarness::PressAt(engine::Vector3 world) { pointer_->PressAt(world); }
void GameHarness::MoveTo(engine::Vector3 world) { pointer_->MoveTo(world); }
void GameHarness::Release() { pointer_->Release(); }
// Moves first, so the pointer is already at the target when it lifts.
void GameHarness::ReleaseAt(engine::Vector3 world) {
    pointer_->MoveTo(world);
    pointer_->Release();
}
void GameHarness::Tap(engine::Vector3 world) { pointer_->Tap(world); }
void GameHarness::DragTo(engine::Vector3 from, engine::Vector3 to, int steps) { pointer_->Drag(from, to, steps); }

engine::Vector3 GameHarness::CellPoint(int row, int column) const {
    // The cell-centre rule, computed here: the board's own GetPositionWithIndex also
    // writes the scratch position a drag in progress reads.
    const SceneLayout& layout = data_->layout;
    // The layout's values serve while there is no board; a live board's own centre and size take
    // their place.
    engine::Vector3 centre = layout.boardPosition;
    int columns = layout._MaxColumn, rows = layout._MaxRow;
    if (GameManager* board = Board()) {
        centre = board->_DefaultPosition;
        columns = board->_Column;
        rows = board->_Row;
    }
    // Cells are spread evenly about the centre. With 4 columns, a pitch of 2 and a centre at x =
    // 0, column 0 gives 2 * (0 - 1.5) = -3 and column 3 gives 3.
    float x = centre.x + (layout._WidthOffset + layout._DistanceOffset) * (static_cast<float>(column) - (columns - 1) * 0.5f);
    // Subtracted because rows count downwards while y grows upwards: row 0 is the top row.
    float y = centre.y - (layout._HeightOffset + layout._DistanceOffset) * (static_cast<float>(row) - (rows - 1) * 0.5f);
    return {x, y, 0};
}

engine::Vector3 GameHarness::TrackPoint() const { return data_->layout.trackPosition; }

engine::Vector3 GameHarness::TrashPoint() const { return data_->layout.trashPosition; }

void GameHarness::RunFrames(int frames) { backend_->RunFrames(frames); }

void GameHarness::RunSeconds(double seconds) { backend_->RunSeconds(seconds); }

bool GameHarness::RunUntil(const std::function<bool()>& predicate, double maxSeconds) {
    return backend_->RunUntil(predicate, maxSeconds);
}

// Services are not polled here, so they get to react to the jump only after the next frame.
void GameHarness::AdvanceClock(std::chrono::duration<double> duration) { clock_->Advance(duration); }

// The singletons are looked up on every call and never stored, so a Restart cannot leave the
// harness with a pointer into the old scene.
GameManager* GameHarness::Board() const { return GameManager::Instance(); }
GameMovingManager* GameHarness::Track() const { return GameMovingManager::Instance(); }
EarningManager* GameHarness::Earning() const { return EarningManager::Instance(); }
GameActionManager* GameHarness::Actions() const { return GameActionManager::Instance(); }
GameIdleAction* GameHarness::Idle() const { return GameIdleAction::Instance(); }
GameData* GameHarness::Data() const { return GameData::Instance(); }
ApplicationManager* GameHarness::Application() const { return ApplicationManager::Instance(); }
PoolManager* GameHarness::Pools() const { return PoolManager::Instance(); }

// The harness takes (row, column) but the board takes (column, row), so the arguments are swapped
// here and in the two methods below.
NodeComponent* GameHarness::ItemAt(int row, int column) const {
    GameManager* board = Board();
    return board ? board->GetNodeInGrid(column, row) : nullptr;
}

NodeGridComponent* GameHarness::CellAt(int row, int column) const {
    GameManager* board = Board();
    return board ? dynamic_cast<NodeGridComponent*>(board->GetGridNode(column, row)) : nullptr;
}

NodeComponent* GameHarness::PlaceCar(int level, int row, int column) {
    GameManager* board = Board();
    GameData* data = Data();
    if (!board || !data) return nullptr;
    NodeComponent* car = board->SetBaseItemGrid(data->ItemDataGroup.GetDataItemWithLevel(level), column, row);
    // Only a cell that really got a car leaves the free list; otherwise an empty cell would be
    // lost to later placements.
    if (car) board->SetUnFreeIndexGrid(column, row);
    return car;
}

double GameHarness::Coins() const { return PlayerData::Coins; }
int GameHarness::CoinUnit() const { return PlayerData::CoinUnit; }
// Each unit step is a factor of 1000: 2.5 coins in unit 2 are 2.5 * 1000^2 = 2,500,000.
double GameHarness::CoinsTotal() const { return PlayerData::Coins * std::pow(1000.0, PlayerData::CoinUnit); }
int GameHarness::Diamonds() const { return PlayerData::Diamonds; }
int GameHarness::Exp() const { return PlayerData::Exp; }
int GameHarness::Level() const { return PlayerData::Level; }

// The unchecked cast relies on InstallServices having installed a NullAudio; a test that installs
// another kind of audio must not call this.
engine::NullAudio& GameHarness::Audio() const { return static_cast<engine::NullAudio&>(engine::Services::Audio()); }

}  // namespace carmerge::testing
