#pragma once
// Runs the world's routines: resumes each one in the frame phase its wait names.
#include <cstdint>
#include <vector>

#include "engine/routine/Routine.h"

namespace engine {

class Component;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts a routine owned by `owner`: it runs at once up to its first wait.
    RoutineHandle Start(Component* owner, Routine routine);
    // Stops one routine (and the nested routine it waits for); unknown handles are ignored.
    void Stop(RoutineHandle handle);
    // Stops every routine of `owner`.
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;

    // Called at the start of every frame, before any component runs.
    void BeginFrame(uint64_t frame) { frame_ = frame; }
    // Called once per frame after Update: resumes game-time, real-time, next-frame,
    // predicate and nested waits that are due.
    void ResumeUpdatePhase(double deltaTime, double unscaledDeltaTime);
    // Called once per frame after LateUpdate: resumes end-of-frame waits.
    void ResumeEndOfFramePhase();

    size_t Count() const;
    // The scheduler whose routine is running right now (for nested routines).
    static RoutineScheduler* Running() { return running_; }
    // Starts `routine` nested under the routine that is running now; true when it
    // suspended (the outer routine then waits for it).
    bool StartNested(Routine routine, Routine::Handle outer);

private:
    struct Entry {
        uint64_t id = 0;
        const Component* owner = nullptr;
        Routine::Handle handle;
        uint64_t setFrame = 0;    // frame in which the current wait began
        uint64_t waitingFor = 0;  // nested routine id
        bool finished = false;
        bool stopRequested = false;  // stopped while running; finished once it suspends
    };

    Entry* Find(uint64_t id);
    const Entry* Find(uint64_t id) const;
    // Resumes the routine `id`; when it finishes, resumes whoever waited for it.
    void Resume(uint64_t id);
    void Finish(Entry& entry);
    // Resumes the routines that waited for the finished routine `id`.
    void WakeWaitersOf(uint64_t id);
    void Compact();
    bool IsDue(Entry& e, double dt, double unscaledDt);

    std::vector<Entry> entries_;
    std::vector<uint64_t> runningStack_;
    std::vector<uint64_t> due_;  // scratch list of the end-of-frame phase
    uint64_t nextId_ = 1;
    uint64_t frame_ = 0;
    static thread_local RoutineScheduler* running_;
};

}  // namespace engine
