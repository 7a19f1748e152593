// A process that saves in a loop is killed at random moments; every restart must find
// the last completed save or the one in flight, never an empty or torn document. With
// the writer thread, a restart must find a whole document no older than the newest
// one a completed file replace carried, and after a completed quit the last one handed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "engine/services/StorageWriter.h"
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

// What the saving child reports through its pipe. A message is far below PIPE_BUF, so
// the messages of its two threads never mix.
struct Message {
    enum Event : int { kHanded, kWriteBegun, kWritten, kQuitDone } event;
    int value;  // the document's Counter
};

void Report(int fd, Message message) {
    if (write(fd, &message, sizeof message) != sizeof message) _exit(1);
}

int CounterOf(const std::string& cipher) {
    return DataHelper::Document::parse(AES::DecryptByAES(cipher, kKey)).at("Counter").get<int>();
}

// A disk whose flushes take a while, so saves are handed faster than they are written.
class SlowDisk final : public engine::FileOps {
public:
    int Fsync(int fd) override {
        std::this_thread::sleep_for(std::chrono::microseconds(700));
        return FileOps::Fsync(fd);
    }
};

// The files below the writer thread, reporting the start and the end of each replace.
class ReportingStorage final : public engine::IStorage {
public:
    ReportingStorage(const std::filesystem::path& dir, std::shared_ptr<engine::FileOps> ops, int fd)
        : disk_(dir, std::move(ops)), fd_(fd) {}
    engine::StoredText Read(const std::string& name, std::size_t maxSize) override { return disk_.Read(name, maxSize); }
    bool Write(const std::string& name, const std::string& text) override {
        const int value = CounterOf(text);
        Report(fd_, {Message::kWriteBegun, value});
        const bool written = disk_.Write(name, text);
        if (written) Report(fd_, {Message::kWritten, value});
        return written;
    }
    bool HasStorage() override { return disk_.HasStorage(); }
    std::string Location() const override { return disk_.Location(); }

private:
    engine::DesktopStorage disk_;
    int fd_;
};

// How the saving child behaves until it is killed.
enum class Saver {
    kPaced,    // a save every 2 ms: kills land while a copy is written and while idle
    kFlooded,  // saves back to back on a slow disk: kills land while texts are dropped
    kQuitting, // 10 saves back to back on a slow disk, then the quit, which waits
};

// What one killed child did, from its reports.
struct ChildRun {
    int lastHanded = 0;
    int newestWritten = -1;  // the largest Counter a completed replace carried
    int handed = 0;
    int written = 0;
    int begunDocuments = 0;  // documents whose first copy was begun
    int newestBegun = 0;
    bool killedInAWrite = false;
    bool quitDone = false;
};

class StoreWriterCrashTest : public StoreCrashTest {
protected:
    ChildRun SaveThroughTheWriterUntilKilled(Saver saver, int from, std::chrono::microseconds delay) {
        int fds[2];
        if (pipe(fds) != 0) ADD_FAILURE() << "pipe failed";
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            // The writer thread is the child's own: a fork keeps only the forking thread.
            std::shared_ptr<engine::FileOps> ops =
                saver == Saver::kPaced ? std::make_shared<engine::FileOps>() : std::make_shared<SlowDisk>();
            Services::Install(std::make_unique<engine::StorageWriter>(
                std::make_unique<ReportingStorage>(dir_, std::move(ops), fds[1])));
            for (int value = from;; ++value) {
                if (saver == Saver::kQuitting && value == from + 10) {
                    world_.SendApplicationQuit();
                    Report(fds[1], {Message::kQuitDone, value - 1});
                    for (;;) pause();
                }
                DataHelper::SetInt("Counter", value);
                Report(fds[1], {Message::kHanded, value});
                if (saver == Saver::kPaced) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        close(fds[1]);
        ChildRun run;
        run.lastHanded = from - 1;
        Message message{};
        bool first = true;
        int begun = 0;
        while (read(fds[0], &message, sizeof message) == sizeof message) {
            if (first) {
                first = false;
                std::this_thread::sleep_for(delay);
                kill(child, SIGKILL);
            }
            switch (message.event) {
                case Message::kHanded:
                    run.lastHanded = message.value;
                    ++run.handed;
                    break;
                case Message::kWriteBegun:
                    // The copies of a document are begun in order, so a new Counter is a new document.
                    if (begun == 0 || message.value != run.newestBegun) ++run.begunDocuments;
                    run.newestBegun = message.value;
                    ++begun;
                    run.killedInAWrite = true;
                    break;
                case Message::kWritten:
                    run.newestWritten = std::max(run.newestWritten, message.value);
                    ++run.written;
                    run.killedInAWrite = false;
                    break;
                case Message::kQuitDone:
                    run.quitDone = true;
                    break;
            }
        }
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the saver ended on its own";
        return run;
    }

    // Kills `kills` children saving as `saver` says and checks every restart; prints the figures.
    void KillRepeatedly(Saver saver, const char* what, int kills, int maxDelayMicros) {
        const DataHelper::Document start = ExpectedDocument(0);
        for (const auto& item : start.items()) DataHelper::GetData()[item.key()] = item.value();
        DataHelper::SetData();
        int onDisk = 0;

        std::mt19937 random(20240612 + static_cast<int>(saver));
        std::uniform_int_distribution<int> delayMicros(0, maxDelayMicros);
        long long handed = 0, written = 0, dropped = 0;
        int killedInAWrite = 0, quitsDone = 0, newerThanWritten = 0;
        for (int kill = 0; kill < kills; ++kill) {
            const ChildRun run =
                SaveThroughTheWriterUntilKilled(saver, onDisk + 1, std::chrono::microseconds(delayMicros(random)));
            handed += run.handed;
            written += run.written;
            dropped += run.handed - run.begunDocuments;
            killedInAWrite += run.killedInAWrite;
            quitsDone += run.quitDone;

            for (const std::string& name : DataHelper::CopyNames()) {
                const auto document = DataHelper::Document::parse(AES::DecryptByAES(ReadFile(dir_ / name), kKey));
                const int counter = document.at("Counter").get<int>();
                ASSERT_TRUE(counter <= run.lastHanded + 1 && document == ExpectedDocument(counter))
                    << what << ": copy " << name << " after kill " << kill << ": " << document.dump();
            }

            DataHelper::ResetForTests();
            const DataHelper::Document& loaded = DataHelper::GetData();
            const int counter = loaded.contains("Counter") ? loaded["Counter"].get<int>() : -1;
            ASSERT_TRUE(loaded == ExpectedDocument(counter)) << what << " after kill " << kill << ": " << loaded.dump();
            ASSERT_GE(counter, run.newestWritten) << what << ": kill " << kill << " lost a written document";
            ASSERT_LE(counter, run.lastHanded + 1) << what << " after kill " << kill;
            if (run.quitDone) {
                ASSERT_EQ(counter, run.lastHanded) << what << ": kill " << kill << " after the quit";
            }
            newerThanWritten += counter > run.newestWritten;
            onDisk = counter;
        }

        std::cout << "[ store crash ] writer thread, " << what << ": " << kills << " kills, " << handed
                  << " saves handed, " << written << " copies written, " << dropped
                  << " saves dropped for newer ones, " << killedInAWrite << " kills inside a copy's replace, "
                  << quitsDone << " quits completed before the kill, " << newerThanWritten
                  << " restarts found a save newer than the last completed replace, 0 lost\n";
        RecordProperty("kills", kills);
        RecordProperty("saves_dropped", static_cast<int>(dropped));
        RecordProperty("kills_inside_a_replace", killedInAWrite);
        switch (saver) {
            case Saver::kPaced:
                EXPECT_GT(killedInAWrite, 0) << "no kill landed inside a write";
                break;
            case Saver::kFlooded:
                EXPECT_GT(dropped, 0) << "no save was dropped for a newer one";
                break;
            case Saver::kQuitting:
                EXPECT_GT(quitsDone, 0) << "no quit completed before its kill";
                EXPECT_LT(quitsDone, kills) << "no kill landed during a quit";
                break;
        }
    }
};

TEST_F(StoreWriterCrashTest, KillsWhileItWrites) { KillRepeatedly(Saver::kPaced, "while it writes", 200, 15000); }

TEST_F(StoreWriterCrashTest, KillsWhileItCoalesces) {
    KillRepeatedly(Saver::kFlooded, "while it coalesces", 100, 15000);
}

TEST_F(StoreWriterCrashTest, KillsDuringAQuit) { KillRepeatedly(Saver::kQuitting, "during a quit", 100, 60000); }

}  // namespace
