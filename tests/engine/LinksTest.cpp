#include "engine/services/Links.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/services/Toasts.h"

namespace {

// An opener script that writes its argument count and arguments, one per line, to a
// file beside it: what the system handler would have received.
class DesktopLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/links-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        opener_ = dir_ / "opener";
        received_ = dir_ / "received";
        std::ofstream script(opener_);
        script << "#!/bin/sh\n"
               << "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" << (dir_ / "partial").string()
               << "'\nmv '" << (dir_ / "partial").string() << "' '" << received_.string() << "'\n";
        script.close();
        ::chmod(opener_.c_str(), 0755);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The opener's record, once it has written it (the opener runs on its own).
    std::string WaitForReceived() const {
        for (int i = 0; i < 500 && !std::filesystem::exists(received_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(received_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir_, opener_, received_;
};

TEST_F(DesktopLinksTest, LinkReachesTheOpenerAsOneLiteralArgument) {
    engine::DesktopLinks links(opener_.string());
    const std::string hostile = "https://example.test/a b;touch '" + (dir_ / "pwned").string() + "' $(id)";

    ASSERT_TRUE(links.Open(hostile));

    EXPECT_EQ(WaitForReceived(), "1\n" + hostile + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));
}

TEST_F(DesktopLinksTest, RefusesLinksAnOpenerCouldMisreadAndMissingOpeners) {
    engine::DesktopLinks links(opener_.string());
    engine::LogCapture log;
    auto* toasts = engine::Services::Install(std::make_unique<engine::RecordingToasts>());
    for (const std::string& bad : {std::string(), std::string("--help"), std::string("https://a.test/\nb"),
                                   std::string("https://a.test/\x7f")}) {
        EXPECT_FALSE(links.Open(bad)) << bad;
    }
    EXPECT_EQ(log.Count("Links: refused"), 4u);

    engine::DesktopLinks missing((dir_ / "no-such-opener").string());
    EXPECT_FALSE(missing.Open("https://example.test/"));
    EXPECT_TRUE(log.Contains("Links: cannot start"));
    // The caller tells the player, in the player's language; the engine has no words.
    EXPECT_TRUE(toasts->shown.empty());
    engine::Services::Reset();
}

}  // namespace
