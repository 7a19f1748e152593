#include "app/HeadlessRun.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Bot.h"
#include "app/EmbeddedAccountService.h"
#include "app/RunSignals.h"
#include "app/SceneData.h"
#include "app/Scenes.h"
#include "app/SdlRun.h"
#include "app/ScriptCommands.h"
#include "board/GameManager.h"
#include "board/NodeComponent.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/services/DataFolderLock.h"
#include "engine/services/HouseAdNetwork.h"
#include "engine/services/Services.h"
#include "engine/services/SimulationStorage.h"
#include "engine/services/StorageWriter.h"
#include "frame/ApplicationManager.h"
#include "frame/LoadingManager.h"
#include "frame/SceneEnums.h"
#include "income/EarningManager.h"
#include "income/GameMovingManager.h"
#include "state/PlayerData.h"

namespace carmerge {

namespace {

std::string CoinsText() {
    ApplicationManager* application = ApplicationManager::Instance();
    if (!application) {
        // Before the game scene (the start-up chain) there is no amount printer yet.
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", PlayerData::Coins);
        return text;
    }
    return application->AppendFromUnit(PlayerData::Coins, PlayerData::CoinUnit, 2);
}

int RunningCars() {
    GameManager* board = GameManager::Instance();
    return board ? board->_NumberBaseActive : 0;
}

int AllowedCars() {
    GameManager* board = GameManager::Instance();
    return board ? board->_MaxBaseActive : 0;
}

std::string IncomeText() {
    EarningManager* earning = EarningManager::Instance();
    return earning ? earning->GetProfitPerSec() : "n/a";
}

void PrintProgress(std::FILE* out, double seconds) {
    std::fprintf(out, "[%8.1f s] coins %s  running %d/%d\n", seconds, CoinsText().c_str(), RunningCars(),
                 AllowedCars());
    // Seen as it happens by whoever follows the run through a pipe.
    std::fflush(out);
}

// One line per board row: the level of each usable cell, '*' when the car is out on
// the track, '.' when the cell is empty.
void PrintBoard(std::FILE* out) {
    GameManager* board = GameManager::Instance();
    if (!board) {
        std::fputs("board: none\n", out);
        return;
    }
    std::fprintf(out, "board: %d usable cells (%d x %d), %d free\n", board->_MaxNodeActive, board->_Column,
                 board->_Row, board->GetFreeCount());
    for (int y = 0; y < board->_Row; ++y) {
        std::string line = "  row " + std::to_string(y) + ":";
        for (int x = 0; x < board->_Column; ++x) {
            if (!board->IsUsableCell(x, y)) continue;
            NodeComponent* item = board->GetNodeInGrid(x, y);
            std::string cell = ".";
            if (item) cell = std::to_string(item->GetLevel()) + (item->IsUnbox() ? "" : "b") + (item->IsBusy() && item->IsUnbox() ? "*" : "");
            line += " " + std::string(4 - std::min<std::size_t>(cell.size(), 3), ' ') + cell;
        }
        std::fprintf(out, "%s\n", line.c_str());
    }
}

void PrintSummary(std::FILE* out, double seconds, unsigned long long frames) {
    std::fprintf(out, "carmerge: ran %.1f simulated seconds (%llu frames)\n", seconds, frames);
    std::fprintf(out, "coins: %s  diamonds: %d  player level: %d  exp: %d\n", CoinsText().c_str(),
                 PlayerData::Diamonds, PlayerData::Level, PlayerData::Exp);
    PrintBoard(out);
    GameMovingManager* track = GameMovingManager::Instance();
    std::fprintf(out, "running cars: %d/%d (on the track: %d)\n", RunningCars(), AllowedCars(),
                 track ? track->GetMovingCount() : 0);
    std::fprintf(out, "income per second: %s\n", IncomeText().c_str());
}

// "none": the game plays without an account, no service is started and no address used,
// so no request waits for an answer in real time (a simulation's frames would outrun it);
// anything else starts the embedded service when no address is set.
constexpr const char* kAccountServiceSetting = "account_service";
constexpr const char* kNoAccountService = "none";

// A bot's simulation keeps no analytics journal: the thousands of events of a simulated
// day would each be an append synced to disk. They are only counted.
class CountingAnalytics final : public engine::IAnalytics {
public:
    bool IsReady() const override { return true; }
    void LogEvent(const std::string&, const engine::AnalyticsParameters&) override { ++events; }
    void Poll() override {}
    long long events = 0;
};

// The settings the store cannot run without: its cipher key and IV, 16 bytes each.
constexpr const char* kCipherSettings[] = {"store_key", "store_iv"};
constexpr std::size_t kCipherBytes = 16;

// What a run holds from its start to its end.
struct Prepared {
    std::optional<engine::DataFolderLock> lock;
    std::shared_ptr<SceneData> data;
    engine::SimulationStorage* simulation = nullptr;  // a store in memory; owned by the registry
    bool saveSimulation = false;                      // written to the data folder at the end
    // Last, so it stops first: after the game has quit, before the folder is unlocked.
    std::unique_ptr<EmbeddedAccountService> account;
};

// The settings file with the command line's overrides, checked before anything reads
// them; false (with the message printed) when they are refused.
bool LoadSettings(const CommandLineOptions& options, std::FILE* err) {
    try {
        auto settings = std::make_unique<engine::Settings>(engine::Settings::FromFile(engine::Settings::DefaultFile()));
        for (const auto& [key, value] : options.settings) settings->Set(key, value, "--set");
        if (options.dataDir) settings->Set("data_dir", options.dataDir->string(), "--data-dir");
        if (options.store) settings->Set("store", *options.store, "--store");
        // A bot's simulation needs no account: no service beside it, no requests.
        if (!options.bot.empty() && settings->GetString(kAccountServiceSetting).empty())
            settings->Set(kAccountServiceSetting, kNoAccountService, "--bot");
        if (settings->GetString(kAccountServiceSetting) == kNoAccountService)
            settings->Set("account_api_host", "", "account_service=none");
        for (const char* key : kCipherSettings) settings->RequireAsciiText(key, kCipherBytes);
        engine::CheckAnalyticsSettings(*settings);
        engine::Services::Install(std::move(settings));
        return true;
    } catch (const engine::DataError& error) {
        std::fprintf(err, "carmerge: %s\n", error.what());
        return false;
    }
}

// The player's store in the data folder: replaced on disk by the writer thread, or held
// in memory for a simulation. False (with the message printed) for an unknown kind.
bool InstallStore(Prepared& prepared, std::FILE* err) {
    const engine::Settings& settings = engine::Services::Settings();
    std::string kind = settings.GetString("store");
    if (kind.empty()) kind = "disk";
    if (!IsStoreKind(kind)) {
        std::fprintf(err, "carmerge: the setting store is '%s', not disk, memory or memory-save\n", kind.c_str());
        return false;
    }
    auto folder = std::make_unique<engine::DesktopStorage>(engine::DataDirectory(settings));
    if (kind == "disk") {
        engine::Services::Install(std::make_unique<engine::StorageWriter>(std::move(folder)));
        return true;
    }
    prepared.simulation = engine::Services::Install(std::make_unique<engine::SimulationStorage>(std::move(folder)));
    prepared.saveSimulation = kind == "memory-save";
    return true;
}

// The end of a run: every save is on disk, or the store in memory written there when asked.
void FinishStore(const Prepared& prepared, std::FILE* err) {
    engine::StorageWriter::WaitForAll();
    if (prepared.simulation && prepared.saveSimulation && !prepared.simulation->SaveToStorage()) {
        std::fprintf(err, "carmerge: the store kept in memory could not be written to the data folder\n");
    }
}

// Settings, the lock on the player's data folder, then every designer file; the exit
// code (see RunMain) when one of them is refused, with the message printed.
int Prepare(const CommandLineOptions& options, std::FILE* err, Prepared& prepared) {
    if (options.dataRoot) engine::SetDataRoot(*options.dataRoot);
    if (!LoadSettings(options, err)) return 3;
    std::string error;
    prepared.lock = engine::DataFolderLock::Acquire(engine::DataDirectory(engine::Services::Settings()), error);
    if (!prepared.lock) {
        std::fprintf(err, "carmerge: %s; one game at a time can use a data folder\n", error.c_str());
        return 5;
    }
    if (!InstallStore(prepared, err)) return 3;
    // Before anything sends a request: an empty service address means the embedded one.
    if (engine::Services::Settings().GetString(kAccountServiceSetting) != kNoAccountService)
        prepared.account = EmbeddedAccountService::StartIfNeeded(engine::Services::Settings());
    try {
        prepared.data = std::make_shared<SceneData>(SceneData::Load());
        // The ads are checked with the designer files: a broken creative or ads setting stops here.
        engine::Services::Install(engine::HouseAdNetwork::FromSettings(engine::Services::Settings()));
    } catch (const engine::DataError& dataError) {
        std::fprintf(err, "carmerge: %s\n", dataError.what());
        return 3;
    }
    return 0;
}

// 2026-01-05 08:00 UTC, a Monday morning.
constexpr std::chrono::seconds kBotStart{1767600000};

// The longest the start-up chain may take before the script gives up on the board.
constexpr double kReadyLimitSeconds = 60;

// The first scene's gate loads the player data; a run that starts later loads it as
// the gate would have.
bool GateLoadsThePlayer(const CommandLineOptions& options) {
    return options.scene == SceneEnums::GetSceneString(SceneEnums::SceneID::ScenePermission);
}

// The sign-in waits on the account service in real time while the run's clock is
// simulated and races ahead, so requests in flight keep the wait going; each ends by
// its own real time-out, and the next one of a sequence starts a frame or two later,
// hence the few quiet seconds. Past the limit the wait sleeps a little per frame
// instead of spinning on the network.
class ReadyWait {
public:
    bool StillWorthIt(double elapsed) {
        if (engine::Services::Http().Pending() > 0) lastPending_ = elapsed;
        if (elapsed < kReadyLimitSeconds) return true;
        if (elapsed - lastPending_ > kQuietSeconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

private:
    static constexpr double kQuietSeconds = 5;
    double lastPending_ = -kQuietSeconds - 1;
};

// The board has started and no loading screen covers it any more.
bool GameReady() {
    if (!ApplicationManager::IsGameReady) return false;
    LoadingManager* loader = LoadingManager::Instance();
    return !loader || !loader->IsLoading();
}

}  // namespace

int RunWindow(const CommandLineOptions& options, std::FILE*, std::FILE* err) {
    Prepared prepared;
    if (int refused = Prepare(options, err, prepared)) return refused;
    std::shared_ptr<SceneData> data = prepared.data;
    SdlRunOptions window;
    window.scene = options.scene;
    window.seconds = options.seconds.value_or(0);
    window.simulated = options.offscreen;
    window.offscreen = options.offscreen;
    window.mute = options.mute;
    window.screenshot = options.screenshot;
    window.width = data->layout.screenWidth;
    window.height = data->layout.screenHeight;
    std::optional<std::uint32_t> seed = options.seed;
    const bool gateLoads = GateLoadsThePlayer(options);
    window.registerScenes = [data, seed, gateLoads] {
        // The store's plugin lives on a persistent object, so the player data waits
        // for the world the window run creates.
        if (seed) engine::World::Current().random().Seed(*seed);
        if (!gateLoads) PlayerData::Load();
        RegisterScenes(data);
    };
    const int status = RunSdl(window);
    FinishStore(prepared, err);
    if (const int signal = QuitSignal()) {
        std::fprintf(err, "carmerge: quit on signal %d\n", signal);
        if (status == 0) return 128 + signal;
    }
    return status;
}

int RunHeadless(const CommandLineOptions& options, std::FILE* out, std::FILE* err) {
    std::vector<ScriptCommand> commands;
    std::string error;
    if (!ParseScript(options.script, commands, error)) {
        std::fprintf(err, "carmerge: script: %s\n", error.c_str());
        return 2;
    }
    Prepared prepared;
    if (int refused = Prepare(options, err, prepared)) return refused;

    // Simulated time: the UTC clock moves with the frames, so time stamps written by
    // the run agree with the seconds it simulated.
    // A bot starts on a fixed morning, so its days (the daily rewards, the wheel's turns)
    // fall the same way each time and a report repeats.
    const engine::IClock::TimePoint start =
        options.bot.empty() ? engine::SystemClock().UtcNow() : engine::IClock::TimePoint(kBotStart);
    engine::TestClock* clock = engine::Services::Install(std::make_unique<engine::TestClock>(start));
    // Peers that check time stamps (the account service) keep to the world's clock.
    static const engine::SystemClock worldClock;
    clock->SetRealClock(&worldClock);
    SetRunClock(clock);

    int exitCode = 0;
    {
        // The store's plugin lives on a persistent object, so the world comes first.
        engine::World world;
        if (options.seed) world.random().Seed(*options.seed);
        if (!GateLoadsThePlayer(options)) PlayerData::Load();
        engine::HeadlessBackend backend(world);
        if (options.stepMs) backend.SetStep(*options.stepMs / 1000.0);
        double elapsed = 0;
        double nextProgress = options.every > 0 ? options.every : -1;
        backend.SetAfterFrame([&] {
            clock->Advance(std::chrono::duration<double>(backend.step()));
            engine::Services::PollAll();
            elapsed += backend.step();
            if (nextProgress > 0 && elapsed + 1e-9 >= nextProgress) {
                PrintProgress(out, elapsed);
                nextProgress += options.every;
            }
            if (QuitSignal() != 0) backend.RequestStop();
        });

        RegisterScenes(prepared.data);
        engine::SceneManager::LoadScene(options.scene);
        backend.RunFrame();

        // The script plays on the board, so the start-up chain runs first; a run
        // without a script in the empty scene has nothing to wait for.
        const bool needsBoard =
            !commands.empty() || !options.bot.empty() || options.scene != SceneEnums::GetSceneString(SceneEnums::SceneID::SceneEmpty);
        ReadyWait wait;
        while (needsBoard && !GameReady() && !backend.stopRequested() && wait.StillWorthIt(elapsed))
            backend.RunFrame();
        if (needsBoard && !GameReady() && !backend.stopRequested() && (!commands.empty() || !options.bot.empty())) {
            std::fprintf(err, "carmerge: the game scene was not ready after %.0f simulated seconds (in '%s')\n",
                         elapsed, engine::SceneManager::GetActiveSceneName().c_str());
            exitCode = 4;
        }

        for (const ScriptCommand& command : commands) {
            if (exitCode != 0) break;
            if (backend.stopRequested()) break;
            if (!RunScriptCommand(command, world, backend, out, error)) {
                std::fprintf(err, "carmerge: script: %s\n", error.c_str());
                exitCode = 4;
                break;
            }
            std::fprintf(out, "script: %s\n", command.text.c_str());
        }
        if (exitCode == 0 && !options.bot.empty() && !backend.stopRequested()) {
            CountingAnalytics* analytics = engine::Services::Install(std::make_unique<CountingAnalytics>());
            bot::BotOptions botOptions;
            botOptions.kind = options.bot;
            botOptions.days = options.days;
            botOptions.csv = options.csv;
            botOptions.sessionHours = options.sessionHours;
            std::unique_ptr<bot::Bot> player = bot::MakeBot(world, backend, botOptions);
            if (!player || !player->Play(out, error)) {
                std::fprintf(err, "carmerge: bot: %s\n", player ? error.c_str() : "unknown kind");
                exitCode = 4;
            } else {
                std::fprintf(out,
                             "bot: %s played %.1f simulated days (%.1f h of play), first merge at %.1f s, "
                             "%lld analytics events\n",
                             options.bot.c_str(), player->Elapsed() / 86400, player->ActiveSeconds() / 3600,
                             player->FirstMergeAt(), analytics->events);
            }
        }
        if (exitCode == 0) {
            double seconds = options.bot.empty() ? options.seconds.value_or(5) : 0;
            if (elapsed < seconds) backend.RunSeconds(seconds - elapsed);
            PrintSummary(out, elapsed, world.time().frameCount);
        }
        if (const int signal = QuitSignal()) {
            std::fprintf(err, "carmerge: quit on signal %d after %.1f simulated seconds\n", signal, elapsed);
            if (exitCode == 0) exitCode = 128 + signal;
        }
        // Leaving is leaving, however the run ended: the game stores what a quit stores.
        world.SendApplicationQuit();
    }
    FinishStore(prepared, err);
    SetRunClock(nullptr);
    engine::Services::Install(std::make_unique<engine::SystemClock>());
    return exitCode;
}

}  // namespace carmerge
