// The store a run keeps the player's copies in: on disk (the default), in memory for a
// simulation, or in memory and written to the data folder at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/ProcessState.h"
#include "tests/helpers/InProcessRun.h"

namespace {

using carmerge::CommandLineOptions;

class StoreOptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/carmerge-store-option-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        ResetProcessState();
        std::filesystem::remove_all(root_);
    }

    // A headless run as a process of its own would make it, sharing the store folder.
    int Run(CommandLineOptions options, std::string& out, std::string& err) {
        options.every = 0;
        return carmerge::testing::RunInProcess(options, root_ / "store", out, err);
    }

    std::filesystem::path root_;
};

TEST_F(StoreOptionTest, ARunStartsFromTheSavedGameAndKeepsItsOwnOnlyWhereAsked) {
    struct Case {
        const char* store;
        const char* rowAfterwards;  // row 0 in the next run on disk
    };
    const Case cases[] = {
        {"disk", "row 0:   2*    1"},
        {"memory", "row 0:   2*    ."},
        {"memory-save", "row 0:   2*    1"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.store);
        std::filesystem::remove_all(root_ / "store");
        std::string out, err;
        CommandLineOptions saved;
        saved.seconds = 30;
        saved.script = "give 2 0 0; track 0 0";
        ASSERT_EQ(Run(saved, out, err), 0) << err;

        CommandLineOptions simulated;
        simulated.store = test.store;
        simulated.seconds = 5;
        simulated.script = "give 1 0 1";
        ASSERT_EQ(Run(simulated, out, err), 0) << err;
        EXPECT_NE(out.find("(on the track: 1)"), std::string::npos) << "the saved game was not loaded\n" << out;
        EXPECT_NE(out.find("row 0:   2*    1"), std::string::npos) << out;

        CommandLineOptions next;
        next.seconds = 5;
        ASSERT_EQ(Run(next, out, err), 0) << err;
        EXPECT_NE(out.find(test.rowAfterwards), std::string::npos) << out;
    }
}

TEST_F(StoreOptionTest, AnUnknownKindOfStoreIsRefused) {
    CommandLineOptions options;
    std::string error;
    std::vector<std::string> words = {"carmerge", "--store", "tape"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    EXPECT_FALSE(carmerge::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error));
    EXPECT_NE(error.find("'tape'"), std::string::npos) << error;

    // The setting is checked too, before the run touches the store.
    CommandLineOptions run;
    run.settings.push_back({"store", "tape"});
    std::string out, err;
    EXPECT_EQ(Run(run, out, err), 3);
    EXPECT_NE(err.find("'tape'"), std::string::npos) << err;
}

}  // namespace
