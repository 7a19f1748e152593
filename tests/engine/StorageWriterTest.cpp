#include "engine/services/StorageWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"

namespace {

using engine::StorageWriter;
using engine::StoredText;

// What the writer thread asked of the storage below it, kept outside the storage so a
// test can look after the writer is gone.
struct Journal {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> writes;  // "name=text", in the order they completed
    std::string holdName;             // a write of this name waits for Release
    bool holding = false;             // such a write is waiting now
    bool released = true;
    std::chrono::milliseconds delay{0};  // every write takes this long
    bool fail = false;

    void Hold(const std::string& name) {
        std::lock_guard lock(mutex);
        holdName = name;
        released = false;
    }
    // Returns once the held write has begun and is waiting.
    void AwaitHeld() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return holding; });
    }
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        holdName.clear();
        changed.notify_all();
    }
    std::vector<std::string> Writes() {
        std::lock_guard lock(mutex);
        return writes;
    }
};

class JournalStorage final : public engine::IStorage {
public:
    explicit JournalStorage(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}

    StoredText Read(const std::string& name, std::size_t) override {
        return StoredText{StoredText::State::kFound, "disk:" + name, 0};
    }
    bool Write(const std::string& name, const std::string& text) override {
        std::unique_lock lock(journal_->mutex);
        if (name == journal_->holdName && !journal_->released) {
            journal_->holding = true;
            journal_->changed.notify_all();
            journal_->changed.wait(lock, [this] { return journal_->released; });
            journal_->holding = false;
        }
        lock.unlock();
        std::this_thread::sleep_for(journal_->delay);
        lock.lock();
        if (journal_->fail) return false;
        journal_->writes.push_back(name + "=" + text);
        return true;
    }
    bool HasStorage() override { return true; }
    std::string Location() const override { return "journal"; }

private:
    std::shared_ptr<Journal> journal_;
};

// Hands one document as the store does: the same text under the three names, in order.
void HandDocument(StorageWriter& writer, const std::string& text) {
    for (const char* name : {"a", "b", "c"}) writer.Write(name, text);
}

struct StorageWriterTest : ::testing::Test {
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::unique_ptr<StorageWriter> writer =
        std::make_unique<StorageWriter>(std::make_unique<JournalStorage>(journal));
};

TEST_F(StorageWriterTest, WritesTheNewestTextOfEachNameFirstNameFirst) {
    // Each case: the name whose write of document 1 is held, and what reaches the
    // storage after documents 2 and 3 are handed while it waits. The first name must
    // always be written before the later names of the same document, or a kill between
    // them would load an older document than one already on disk.
    struct Case {
        const char* held;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a", {"a=1", "a=3", "b=3", "c=3"}},
        {"b", {"a=1", "b=1", "a=3", "b=3", "c=3"}},
        {"c", {"a=1", "b=1", "c=1", "a=3", "b=3", "c=3"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.held);
        journal = std::make_shared<Journal>();
        writer = std::make_unique<StorageWriter>(std::make_unique<JournalStorage>(journal));
        journal->Hold(test.held);
        HandDocument(*writer, "1");
        journal->AwaitHeld();
        HandDocument(*writer, "2");
        HandDocument(*writer, "3");
        // Reads see the newest text handed, though the disk is behind.
        for (const char* name : {"a", "b", "c"}) EXPECT_EQ(writer->Read(name).text, "3") << name;
        EXPECT_EQ(writer->Read("other").text, "disk:other");
        journal->Release();
        EXPECT_TRUE(writer->WaitForWrites());
        EXPECT_EQ(journal->Writes(), test.expected);
        const StorageWriter::Counts counts = writer->counts();
        EXPECT_EQ(counts.handed, 9);
        EXPECT_EQ(counts.written + counts.dropped, counts.handed);
    }
}

// After a round of writes the thread rests, so the saves of the next moments (a lap
// paid by each car) reach the disk as one write of the newest document; a wait, or
// the writer's end, cuts the rest short. The rest here is an hour: were it not cut
// short, the test would never end.
TEST_F(StorageWriterTest, SavesSoonAfterAWriteBecomeOneWriteOfTheNewest) {
    writer = std::make_unique<StorageWriter>(std::make_unique<JournalStorage>(journal), std::chrono::hours(1));
    HandDocument(*writer, "1");  // nothing written before: no rest
    EXPECT_TRUE(writer->WaitForWrites());
    EXPECT_EQ(journal->Writes(), (std::vector<std::string>{"a=1", "b=1", "c=1"}));

    for (const char* text : {"2", "3", "4"}) HandDocument(*writer, text);
    EXPECT_EQ(writer->Read("a").text, "4");
    EXPECT_TRUE(writer->WaitForWrites());
    EXPECT_EQ(journal->Writes(), (std::vector<std::string>{"a=1", "b=1", "c=1", "a=4", "b=4", "c=4"}));
    EXPECT_EQ(writer->counts().dropped, 6);

    HandDocument(*writer, "5");
    writer.reset();  // resting: the end writes what is pending all the same
    EXPECT_EQ(journal->Writes().back(), "c=5");
}

TEST_F(StorageWriterTest, ATextLongerThanTheReaderAcceptsIsNotRead) {
    journal->Hold("a");
    writer->Write("a", std::string(100, 'x'));
    EXPECT_EQ(writer->Read("a", 99).state, StoredText::State::kTooLarge);
    EXPECT_EQ(writer->Read("a", 100).text.size(), 100u);
    journal->Release();
}

TEST_F(StorageWriterTest, AWaitReportsAFailedWriteOnce) {
    journal->fail = true;
    HandDocument(*writer, "1");
    EXPECT_FALSE(writer->WaitForWrites());
    EXPECT_EQ(writer->counts().failed, 3);
    journal->fail = false;
    HandDocument(*writer, "2");
    EXPECT_TRUE(writer->WaitForWrites());
    EXPECT_EQ(journal->Writes(), (std::vector<std::string>{"a=2", "b=2", "c=2"}));
}

TEST_F(StorageWriterTest, DestroyingTheWriterWritesWhatIsPending) {
    journal->delay = std::chrono::milliseconds(20);
    HandDocument(*writer, "1");
    writer.reset();
    EXPECT_EQ(journal->Writes(), (std::vector<std::string>{"a=1", "b=1", "c=1"}));
}

// Saves the document when the application pauses or quits, as the game's managers do.
class SavesOnLeaving : public engine::Component {
public:
    void OnApplicationPause(bool paused) override {
        if (paused) engine::Services::Storage().Write("a", "paused");
    }
    void OnApplicationQuit() override { engine::Services::Storage().Write("a", "quit"); }
};

TEST_F(StorageWriterTest, APauseAndAQuitReturnOnlyOnceTheirSavesAreWritten) {
    // Slow writes: without the wait the saves are still in flight when the hook returns.
    journal->delay = std::chrono::milliseconds(50);
    StorageWriter* installed = engine::Services::Install(std::move(writer));
    engine::World world;
    engine::HeadlessBackend backend(world);
    engine::GameObject::Create("saver")->AddComponent<SavesOnLeaving>();
    backend.RunFrame();

    world.SendApplicationPause(true);
    EXPECT_EQ(journal->Writes(), (std::vector<std::string>{"a=paused"}));
    world.SendApplicationPause(false);
    world.SendApplicationQuit();
    EXPECT_EQ(journal->Writes(), (std::vector<std::string>{"a=paused", "a=quit"}));
    EXPECT_EQ(installed->counts().written, 2);
    engine::Services::Install(std::unique_ptr<engine::IStorage>());
}

}  // namespace
