/*
 * Checks a store that lets a simulation read saved files without changing them. Reads go to the
 * wrapped storage until a name is written; from then on the store's own copy answers, and the
 * wrapped storage is written when SaveToStorage is called. The tests share a Folder with that
 * storage, so they can still look at its files and writes after the store has taken ownership of
 * it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/SimulationStorage.h"

namespace {

using engine::SimulationStorage;
using engine::StoredText;

// The data folder under the simulation store: what it holds, and the writes it was asked for.
struct Folder {
    std::map<std::string, std::string> files;
    std::vector<std::string> writes;  // "name=text", in order
    bool fail = false;
};

class FolderStorage final : public engine::IStorage {
public:
    explicit FolderStorage(std::shared_ptr<Folder> folder) : folder_(std::move(folder)) {}
    StoredText Read(const std::string& name, std::size_t maxSize) override {
        auto it = folder_->files.find(name);
        if (it == folder_->files.end()) return StoredText{};
        // A text of exactly maxSize still fits; only a longer one is refused, and then without its
        // content.
        if (it->second.size() > maxSize) return StoredText{StoredText::State::kTooLarge, {}, 0};
        return StoredText{StoredText::State::kFound, it->second, 0};
    }
    bool Write(const std::string& name, const std::string& text) override {
        // A failed write leaves no trace in either the files or the list of writes.
        if (folder_->fail) return false;
        folder_->writes.push_back(name + "=" + text);
        folder_->files[name] = text;
        return true;
    }
    bool HasStorage() override { return true; }
    std::string Location() const override { return "/data"; }

private:
    std::shared_ptr<Folder> folder_;
};

TEST(StorageSimulationTest, ReadsTheFolderUntilANameIsWrittenAndNeverWritesItUnasked) {
    auto folder = std::make_shared<Folder>();
    folder->files = {{"c", "saved c"}, {"a", "saved a"}};
    SimulationStorage store(std::make_unique<FolderStorage>(folder));

    EXPECT_EQ(store.Read("a").text, "saved a");
    EXPECT_EQ(store.Read("b").state, StoredText::State::kMissing);
    for (int save = 1; save <= 3; ++save) {
        for (const char* name : {"c", "a", "b"}) EXPECT_TRUE(store.Write(name, std::to_string(save)));
    }
    EXPECT_EQ(store.Read("a").text, "3");
    // The size limit applies to the held copy too: "3" is one character, over a limit of zero.
    EXPECT_EQ(store.Read("a", 0).state, StoredText::State::kTooLarge);
    EXPECT_TRUE(folder->writes.empty());
    EXPECT_EQ(folder->files.at("a"), "saved a");
    EXPECT_EQ(store.writeCount(), 9);

    // Written back in the order the names were first written, as a save on disk would.
    EXPECT_TRUE(store.SaveToStorage());
    // Nine writes come down to three, one for each name with its latest text. The order c, a, b is
    // neither alphabetical nor the map's own, so it shows that the order of first writing was
    // kept.
    EXPECT_EQ(folder->writes, (std::vector<std::string>{"c=3", "a=3", "b=3"}));
}

TEST(StorageSimulationTest, AFailedWriteBackIsReported) {
    auto folder = std::make_shared<Folder>();
    folder->fail = true;
    SimulationStorage store(std::make_unique<FolderStorage>(folder));
    store.Write("a", "1");
    // The held text meets the failing folder only here, so this result is where the caller learns
    // that nothing was saved.
    EXPECT_FALSE(store.SaveToStorage());
}

}  // namespace
