// A program run beside the game: its first stdout line, a time limit on it, stopping
// with SIGTERM, and SIGKILL for a program that ignores SIGTERM. Each child is a shell
// script; the pid must be gone (reaped) after Stop.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/ChildProcess.h"

namespace {

using engine::ChildProcess;
using namespace std::chrono_literals;

// Signal 0 delivers nothing and just asks whether the pid exists. A child that has ended but was
// not waited for keeps its pid as a zombie, and kill still succeeds on it, so ESRCH proves reaping
// as well as death.
bool PidGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

std::unique_ptr<ChildProcess> Shell(const std::string& script, const std::filesystem::path& stderrFile = {}) {
    std::string error;
    auto child = ChildProcess::Start({"/bin/sh", {"-c", script}, stderrFile}, error);
    EXPECT_TRUE(child) << error;
    return child;
}

}  // namespace

TEST(ChildProcessTest, ReadsLinesInOrderAndStopsOnSigterm) {
    // `exec` puts sleep in the shell's place under the same pid, so SIGTERM reaches the
    // long-running program itself and not a shell waiting for it.
    auto child = Shell("printf 'first\\nsecond\\n'; exec sleep 30");
    ASSERT_TRUE(child);
    const pid_t pid = child->Pid();
    EXPECT_EQ(child->ReadLine(5s), "first");
    EXPECT_EQ(child->ReadLine(5s), "second");
    EXPECT_TRUE(child->Running());

    const auto ending = child->Stop(5s);
    EXPECT_FALSE(ending.killed);
    EXPECT_FALSE(ending.exited);
    EXPECT_EQ(ending.signal, SIGTERM);
    EXPECT_TRUE(PidGone(pid)) << "the child was not reaped";
    // Stopping again answers the same ending.
    EXPECT_EQ(child->Stop(5s).signal, SIGTERM);
}

TEST(ChildProcessTest, AProgramThatNeverPrintsRunsIntoTheTimeLimit) {
    auto child = Shell("exec sleep 30");
    ASSERT_TRUE(child);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(child->ReadLine(300ms), std::nullopt);
    // The bound is loose for slow machines: 10 s against a limit of 300 ms, yet well under the 30
    // s sleep, so a ReadLine that waited for the child to end would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 10s) << "ReadLine waited far past its limit";
    EXPECT_TRUE(child->Running());
}

TEST(ChildProcessTest, AProgramThatIgnoresSigtermIsKilledAfterTheGrace) {
    // An ignored signal stays ignored across exec, so sleep inherits the trap. Reading "ready"
    // before Stop proves that the trap is in place; without it SIGTERM could arrive first and end
    // the child normally.
    auto child = Shell("trap '' TERM; echo ready; exec sleep 30");
    ASSERT_TRUE(child);
    const pid_t pid = child->Pid();
    ASSERT_EQ(child->ReadLine(5s), "ready");
    const auto ending = child->Stop(300ms);
    EXPECT_TRUE(ending.killed);
    EXPECT_EQ(ending.signal, SIGKILL);
    EXPECT_TRUE(PidGone(pid));
}

TEST(ChildProcessTest, AChildThatEndsGivesNoLineAndItsExitCode) {
    char folder[] = "/tmp/carmerge-child-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path log = std::filesystem::path(folder) / "child.log";
    auto child = Shell("echo broken >&2; exit 3", log);
    ASSERT_TRUE(child);
    // No line comes back here because stdout closes without one, not because the 5 s run out;
    // stderr goes to the log.
    EXPECT_EQ(child->ReadLine(5s), std::nullopt);
    const auto ending = child->Stop(1s);
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, 3);
    std::ifstream in(log);
    std::string line;
    EXPECT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "broken") << "stderr did not reach its file";
    EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::group_read,
              std::filesystem::perms::none);
    std::filesystem::remove_all(folder);
}

TEST(ChildProcessTest, AMissingProgramIsRefusedWithItsName) {
    std::string error;
    EXPECT_EQ(ChildProcess::Start({"/nonexistent/service", {}, {}}, error), nullptr);
    EXPECT_NE(error.find("/nonexistent/service"), std::string::npos) << error;
}

TEST(ChildProcessTest, DestroyingTheObjectStopsTheChild) {
    pid_t pid = -1;
    {
        // Stop is not called: leaving this scope destroys the unique_ptr, and the destructor has
        // to end and reap the child by itself.
        auto child = Shell("echo up; exec sleep 30");
        ASSERT_TRUE(child);
        pid = child->Pid();
        ASSERT_EQ(child->ReadLine(5s), "up");
    }
    EXPECT_TRUE(PidGone(pid));
}
