#pragma once
// Takes the durable writes of a storage off the caller's thread. A write hands the text
// to one writer thread and returns at once; the thread replaces the files through the
// storage it wraps. A name handed again before the thread has started on it keeps only
// the newest text (the older one is dropped unwritten), and the names are always
// written in the order they were first handed: the first name first. The player
// document's three copies are handed in that order, so whenever the thread starts a
// write, the first copy on disk already holds the newest document handed so far, and
// a process killed at any moment loads a whole document no older than the one the
// last completed write began with.
//
// After a round of writes (until nothing is pending) the thread rests kQuiet before it
// begins the next, so a burst of saves (a lap paid by each of ten cars) reaches the
// disk as one write of the newest document instead of one each; a wait (below) ends
// the rest at once. A process killed meanwhile loses at most that much of the newest
// saves, never a whole document.
//
// Reads see what was handed even before it is on disk. A pause, a quit and the end of a
// run wait for the thread (WaitForAll); destroying the writer writes what is pending.
// A failed write is logged by the wrapped storage, which keeps the previous text. The
// wrapped storage is written from the thread alone, and must take a Read or HasStorage
// from the caller's thread beside a write in progress (DesktopStorage does: it replaces
// files by rename, and its reads touch nothing its writes change), so a read never waits
// for the disk of a write.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/Storage.h"

namespace engine {

class StorageWriter final : public IStorage {
public:
    static constexpr std::chrono::milliseconds kQuiet{1000};

    explicit StorageWriter(std::unique_ptr<IStorage> storage, std::chrono::milliseconds quiet = kQuiet);
    ~StorageWriter() override;
    StorageWriter(const StorageWriter&) = delete;
    StorageWriter& operator=(const StorageWriter&) = delete;

    // The newest text handed under name, else what the wrapped storage holds.
    StoredText Read(const std::string& name, std::size_t maxSize = kAnySize) override;
    // Hands text to the writer thread; true once it is handed. Whether it reached the
    // disk is known after WaitForWrites.
    bool Write(const std::string& name, const std::string& text) override;
    bool HasStorage() override;
    std::string Location() const override;

    // Returns when every handed text is written or dropped for a newer one; false when a
    // write failed since the previous wait.
    bool WaitForWrites();
    // Waits for every writer of the process (a pause, a quit, the end of a run).
    static void WaitForAll();

    struct Counts {
        long long handed = 0;   // Write calls
        long long written = 0;  // completed writes of the wrapped storage
        long long dropped = 0;  // texts replaced by a newer one before their write began
        long long failed = 0;   // writes the wrapped storage refused
    };
    Counts counts() const;

    IStorage& storage() { return *storage_; }

private:
    struct Slot {
        std::string name;
        std::string pending;  // the newest text not yet begun
        std::string writing;  // the text of the write in progress
        bool hasPending = false;
        bool inFlight = false;
    };
    void Run();
    Slot* SlotFor(const std::string& name);  // under mutex_
    Slot* NextPending();                     // under mutex_: the first name with a text

    std::unique_ptr<IStorage> storage_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;  // work for the thread, or stop
    std::condition_variable idle_;  // nothing pending or in flight
    std::vector<std::unique_ptr<Slot>> slots_;  // in the order the names were first handed
    std::size_t busy_ = 0;  // slots with a pending text or a write in progress
    bool failedSinceWait_ = false;
    bool stop_ = false;
    const std::chrono::milliseconds quiet_;
    std::optional<std::chrono::steady_clock::time_point> roundEnded_;  // the last time nothing was left
    bool roundOpen_ = false;  // writing until nothing is pending
    int waiting_ = 0;         // WaitForWrites calls in progress
    Counts counts_;
    std::thread thread_;
};

}  // namespace engine
