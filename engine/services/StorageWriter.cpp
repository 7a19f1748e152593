#include "engine/services/StorageWriter.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>

namespace engine {

namespace {

// The writers alive in the process, for the waits of a pause or a quit.
struct LiveWriters {
    std::mutex mutex;
    std::vector<StorageWriter*> writers;
};

// Never destroyed: a writer held by a static registry still leaves it at exit.
LiveWriters& Live() {
    static LiveWriters* live = new LiveWriters;
    return *live;
}

}  // namespace

StorageWriter::StorageWriter(std::unique_ptr<IStorage> storage, std::chrono::milliseconds quiet)
    : storage_(std::move(storage)), quiet_(quiet) {
    // The thread starts with every signal blocked, so the quit signals reach the main
    // thread and never interrupt a replace.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    thread_ = std::thread([this] { Run(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    LiveWriters& live = Live();
    std::lock_guard lock(live.mutex);
    live.writers.push_back(this);
}

StorageWriter::~StorageWriter() {
    {
        LiveWriters& live = Live();
        std::lock_guard lock(live.mutex);
        live.writers.erase(std::remove(live.writers.begin(), live.writers.end(), this), live.writers.end());
    }
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    // The thread leaves once nothing is pending: what was handed still reaches the disk.
    thread_.join();
}

StorageWriter::Slot* StorageWriter::SlotFor(const std::string& name) {
    for (auto& slot : slots_) {
        if (slot->name == name) return slot.get();
    }
    slots_.push_back(std::make_unique<Slot>());
    slots_.back()->name = name;
    return slots_.back().get();
}

StorageWriter::Slot* StorageWriter::NextPending() {
    for (auto& slot : slots_) {
        if (slot->hasPending) return slot.get();
    }
    return nullptr;
}

void StorageWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        Slot* slot = nullptr;
        wake_.wait(lock, [&] { return (slot = NextPending()) != nullptr || stop_; });
        if (!slot) break;  // stopping, and nothing is left to write
        if (!roundOpen_ && roundEnded_ && quiet_.count() > 0) {
            // A new round: rest first, unless someone waits for the disk or the writer goes.
            wake_.wait_until(lock, *roundEnded_ + quiet_, [&] { return stop_ || waiting_ > 0; });
            slot = NextPending();  // newer texts may have come meanwhile; the newest is written
        }
        roundOpen_ = true;
        // The text is moved, not copied: the next hand-over reuses the buffer just written.
        slot->writing.swap(slot->pending);
        // Both buffers grow to the text's size once, then no hand-over allocates.
        slot->pending.reserve(slot->writing.size());
        slot->hasPending = false;
        slot->inFlight = true;
        lock.unlock();
        const bool written = storage_->Write(slot->name, slot->writing);
        lock.lock();
        slot->inFlight = false;
        ++(written ? counts_.written : counts_.failed);
        if (!written) failedSinceWait_ = true;
        if (!slot->hasPending && --busy_ == 0) {
            roundOpen_ = false;
            roundEnded_ = std::chrono::steady_clock::now();
            idle_.notify_all();
        }
    }
}

StoredText StorageWriter::Read(const std::string& name, std::size_t maxSize) {
    {
        std::lock_guard lock(mutex_);
        for (const auto& slot : slots_) {
            if (slot->name != name || !(slot->hasPending || slot->inFlight)) continue;
            // A write in progress only reads its text, so it can be copied beside it.
            const std::string& text = slot->hasPending ? slot->pending : slot->writing;
            if (text.size() > maxSize) return StoredText{StoredText::State::kTooLarge, {}, 0};
            return StoredText{StoredText::State::kFound, text, 0};
        }
    }
    return storage_->Read(name, maxSize);
}

bool StorageWriter::Write(const std::string& name, const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        Slot* slot = SlotFor(name);
        if (slot->hasPending) {
            ++counts_.dropped;
        } else if (!slot->inFlight) {
            ++busy_;
        }
        slot->pending.assign(text);
        slot->hasPending = true;
        ++counts_.handed;
    }
    wake_.notify_one();
    return true;
}

bool StorageWriter::HasStorage() {
    return storage_->HasStorage();
}

std::string StorageWriter::Location() const { return storage_->Location(); }

bool StorageWriter::WaitForWrites() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    wake_.notify_one();
    idle_.wait(lock, [this] { return busy_ == 0; });
    --waiting_;
    const bool ok = !failedSinceWait_;
    failedSinceWait_ = false;
    return ok;
}

void StorageWriter::WaitForAll() {
    LiveWriters& live = Live();
    std::lock_guard lock(live.mutex);
    for (StorageWriter* writer : live.writers) writer->WaitForWrites();
}

StorageWriter::Counts StorageWriter::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

}  // namespace engine
