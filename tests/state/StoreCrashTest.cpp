// A process that saves in a loop is killed at random moments; every restart must find
// the last completed save or the one in flight, never an empty or torn document.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "state/AES.h"
#include "state/DataHelper.h"

namespace {

using engine::Services;

const std::string kKey = "h4nq8rvw2yjc6tpx";
constexpr int kKills = 200;
constexpr int kFillerKeys = 100;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The document every save writes: a realistic set of keys, then the counter.
DataHelper::Document ExpectedDocument(int counter) {
    DataHelper::Document document = DataHelper::Document::object();
    for (int i = 0; i < kFillerKeys; ++i) {
        document["ItemStatic-" + std::to_string(i)] = "car level " + std::to_string(i % 30);
    }
    document["Counter"] = counter;
    return document;
}

class StoreCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        char pattern[] = "/tmp/store-crash-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        Services::Install(std::make_unique<engine::Settings>(
            std::map<std::string, std::string>{{"store_key", kKey},
                                               {"store_iv", "Wp3kRt9mQx2bLv7N"},
                                               {"application_id", "com.carmerge.game"}},
            nullptr));
        Services::Install(std::make_unique<engine::DesktopStorage>(dir_));
        // Thousands of saves would flood the log.
        previousLevel_ = engine::Log().level();
        engine::Log().set_level(spdlog::level::warn);
    }
    void TearDown() override {
        engine::Log().set_level(previousLevel_);
        ResetProcessState();
        std::filesystem::remove_all(dir_);
    }

    // Runs a child that saves Counter = from, from + 1, ... and reports each completed
    // save through a pipe; kills it `delay` after its first completed save, so a slow
    // machine still gets saves to interrupt. Returns the last reported value.
    static int SaveUntilKilled(int from, std::chrono::microseconds delay, int& completed) {
        int fds[2];
        if (pipe(fds) != 0) ADD_FAILURE() << "pipe failed";
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            for (int value = from;; ++value) {
                DataHelper::SetInt("Counter", value);
                if (write(fds[1], &value, sizeof value) != sizeof value) _exit(1);
            }
        }
        close(fds[1]);
        int first = 0;
        const bool saved = read(fds[0], &first, sizeof first) == sizeof first;
        completed += saved;
        std::this_thread::sleep_for(delay);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the saver ended on its own";

        int last = saved ? first : from - 1;
        for (int value = 0; read(fds[0], &value, sizeof value) == sizeof value;) {
            last = value;
            ++completed;
        }
        close(fds[0]);
        return last;
    }

    std::filesystem::path dir_;
    engine::World world_;
    spdlog::level::level_enum previousLevel_ = spdlog::level::info;
};

TEST_F(StoreCrashTest, EveryRestartFindsTheLastOrTheInFlightSave) {
    const DataHelper::Document start = ExpectedDocument(0);
    for (const auto& item : start.items()) DataHelper::GetData()[item.key()] = item.value();
    DataHelper::SetData();
    int onDisk = 0;

    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMicros(0, 15000);
    int completed = 0;
    int inFlightFound = 0;    // restarts that loaded the save the kill interrupted
    int copiesDisagreed = 0;  // kills that landed between the first and the last copy
    for (int kill = 0; kill < kKills; ++kill) {
        const int last =
            SaveUntilKilled(onDisk + 1, std::chrono::microseconds(delayMicros(random)), completed);

        // Each copy is whole: some earlier save or the interrupted one. The second and
        // third copies may lag behind when earlier kills cut saves short.
        const auto names = DataHelper::CopyNames();
        for (const std::string& name : names) {
            const auto document =
                DataHelper::Document::parse(AES::DecryptByAES(ReadFile(dir_ / name), kKey));
            const int counter = document.at("Counter").get<int>();
            ASSERT_TRUE(counter <= last + 1 && document == ExpectedDocument(counter))
                << "copy " << name << " after kill " << kill << ": " << document.dump();
        }
        copiesDisagreed += ReadFile(dir_ / names[0]) != ReadFile(dir_ / names[2]);

        DataHelper::ResetForTests();
        const DataHelper::Document& loaded = DataHelper::GetData();
        ASSERT_TRUE(loaded == ExpectedDocument(last) || loaded == ExpectedDocument(last + 1))
            << "after kill " << kill << " (last completed save " << last << "): " << loaded.dump();
        onDisk = loaded["Counter"].get<int>();
        inFlightFound += onDisk == last + 1;
    }

    std::cout << "[ store crash ] " << kKills << " kills, " << completed << " completed saves, "
              << copiesDisagreed << " kills between copies, " << inFlightFound
              << " restarts found the interrupted save\n";
    RecordProperty("kills", kKills);
    RecordProperty("completed_saves", completed);
    RecordProperty("kills_between_copies", copiesDisagreed);
    // Without kills inside a save the test would prove nothing.
    EXPECT_GT(copiesDisagreed + inFlightFound, 0) << "no kill landed inside a save";
}

}  // namespace
