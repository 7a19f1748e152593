/*
 * Keeps started coroutines in one list and resumes them as their waits fall due. Start and
 * StartNested take over a coroutine frame, append an entry and run it through Resume. What a
 * routine waits for sits in its promise; ResumeUpdatePhase tests it through IsDue, while
 * ResumeEndOfFramePhase picks out the end-of-frame waits. Since running code may add entries, they
 * are looked up again by id afterwards, and finished ones stay in place until Compact runs at the
 * end of a phase.
 */
#include "engine/routine/RoutineScheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/HookBoundary.h"

namespace engine {

thread_local RoutineScheduler* RoutineScheduler::running_ = nullptr;

// Returning false makes the outer coroutine carry on without suspending; true leaves it suspended
// until WakeWaitersOf resumes it.
bool Routine::await_suspend(std::coroutine_handle<promise_type> outer) {
    RoutineScheduler* scheduler = RoutineScheduler::Running();
    if (!scheduler) return false;
    return scheduler->StartNested(std::move(*this), outer);
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
}

RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) {
    for (auto& e : entries_)
        if (e.id == id && !e.finished) return &e;
    return nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) const {
    for (const auto& e : entries_)
        if (e.id == id && !e.finished) return &e;
    return nullptr;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.valid()) return {};
    Entry e;
    e.id = nextId_++;
    e.owner = owner;
    e.handle = routine.Release();
    e.setFrame = frame_;
    entries_.push_back(e);
    uint64_t id = e.id;
    Resume(id);
    return RoutineHandle{id};
}

bool RoutineScheduler::StartNested(Routine routine, Routine::Handle outer) {
    if (runningStack_.empty() || !routine.valid()) return false;
    Entry* parent = Find(runningStack_.back());
    // Only the routine on top of the running stack may be the outer one, so the child inherits the
    // right owner.
    if (!parent || parent->handle != outer) return false;
    Entry child;
    child.id = nextId_++;
    child.owner = parent->owner;
    child.handle = routine.Release();
    child.setFrame = frame_;
    uint64_t parentId = parent->id;
    entries_.push_back(child);  // may move `parent`
    uint64_t childId = child.id;
    Resume(childId);
    // WakeWaitersOf found nobody for a child that finished here, as waitingFor is set only below;
    // the outer routine goes on through the false result and so is not resumed twice.
    if (!Find(childId)) return false;  // finished synchronously
    Entry* p = Find(parentId);
    p->handle.promise().wait = {WaitKind::Child, 0, {}, childId};
    p->waitingFor = childId;
    return true;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    Entry* e = Find(handle.id);
    if (!e) return;
    uint64_t child = e->waitingFor;
    // A frame must not be destroyed while its code is on the call stack, so a running routine is
    // only marked, and Resume finishes it once it suspends.
    if (std::find(runningStack_.begin(), runningStack_.end(), e->id) != runningStack_.end()) {
        e->stopRequested = true;
    } else {
        Finish(*e);
    }
    if (child) Stop({child});
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (auto& e : entries_) {
        if (e.owner != owner || e.finished) continue;
        if (std::find(runningStack_.begin(), runningStack_.end(), e.id) != runningStack_.end())
            e.stopRequested = true;
        else
            Finish(e);
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const { return Find(handle.id) != nullptr; }

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.finished; }));
}

void RoutineScheduler::Finish(Entry& entry) {
    entry.finished = true;
    if (entry.handle) entry.handle.destroy();
    entry.handle = {};
}

void RoutineScheduler::Resume(uint64_t id) {
    Entry* e = Find(id);
    if (!e) return;
    Routine::Handle h = e->handle;
    h.promise().wait = {};
    // Saved and restored because a routine can start another one, so Resume calls nest.
    RoutineScheduler* previous = running_;
    running_ = this;
    runningStack_.push_back(id);
    h.resume();
    runningStack_.pop_back();
    running_ = previous;

    e = Find(id);  // the vector may have grown
    // If the entry is finished, its frame is gone and h must not be used.
    if (!e) return;
    // The wait starts counting in the next frame: one set in frame 10 is first tested by IsDue in
    // frame 11.
    e->setFrame = frame_;
    if (h.promise().wait.kind != WaitKind::Child) e->waitingFor = 0;
    bool done = h.done();
    if (done && h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (...) {
            // A stop asked for while it ran may mean its owner is already gone.
            ReportHookFailure(e->stopRequested ? nullptr : e->owner, "routine");
        }
    }
    if (done) {
        Finish(*e);
        WakeWaitersOf(id);
    } else if (e->stopRequested) {
        Finish(*e);
    }
}

void RoutineScheduler::WakeWaitersOf(uint64_t id) {
    // Whoever waited for this routine goes on at once.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].finished && entries_[i].waitingFor == id) {
            entries_[i].waitingFor = 0;
            Resume(entries_[i].id);
        }
    }
}

bool RoutineScheduler::IsDue(Entry& e, double dt, double unscaledDt) {
    WaitState& w = e.handle.promise().wait;
    if (e.setFrame >= frame_) return false;
    switch (w.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame:
        return true;
    case WaitKind::GameSeconds:
        w.remaining -= dt;
        // The tolerance absorbs rounding: 0.5 s counted down in five steps of 0.1 leaves about
        // 3e-17, not 0, and would otherwise cost one more frame.
        return w.remaining <= 1e-9;
    case WaitKind::RealSeconds:
        w.remaining -= unscaledDt;
        return w.remaining <= 1e-9;
    case WaitKind::Until: {
        if (!w.predicate) return true;
        bool holds = false;
        const uint64_t id = e.id;
        if (CallHook(e.owner, "routine's wait condition", [&] { holds = w.predicate(); })) return holds;
        // The routine cannot go on past a condition that throws: it ends as if it had.
        // Looked up again: the condition may have started routines, moving the entries.
        if (Entry* failed = Find(id)) Finish(*failed);
        WakeWaitersOf(id);
        return false;
    }
    case WaitKind::EndOfFrame:
    case WaitKind::Child:
        return false;
    }
    return false;
}

void RoutineScheduler::ResumeUpdatePhase(double deltaTime, double unscaledDeltaTime) {
    // Indexed, as Resume may grow the vector. Entries added during the loop carry the current
    // frame in setFrame, so IsDue passes over them until the next frame.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].finished) continue;
        if (IsDue(entries_[i], deltaTime, unscaledDeltaTime)) Resume(entries_[i].id);
    }
    Compact();
}

void RoutineScheduler::ResumeEndOfFramePhase() {
    // Collected first, so a routine that waits for the end of frame again runs next frame.
    due_.clear();
    // setFrame is not compared here, so a wait begun during this frame's update ends in this same
    // frame.
    for (const Entry& e : entries_)
        if (!e.finished && e.handle.promise().wait.kind == WaitKind::EndOfFrame) due_.push_back(e.id);
    for (uint64_t id : due_) Resume(id);
    Compact();
}

void RoutineScheduler::Compact() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.finished; }),
                   entries_.end());
}

}  // namespace engine
