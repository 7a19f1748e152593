/*
 * Drives a world's objects through each frame, from buttons and queued Starts through updates,
 * routines and tweens to the freeing of destroyed objects and, near the end, scene swaps.
 * Components join the tick lists once started and remember their slot, so removal just nulls the
 * entry and CompactTickLists closes the gaps later. A destroy request only marks and queues;
 * FlushDestroyed calls the hooks and frees the memory. The component hooks called here go through
 * CallHook, so one that throws doesn't stop the rest. The static Time and Random functions work on
 * whichever world is current.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/HookBoundary.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Camera.h"
#include "engine/services/StorageWriter.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/ButtonSystem.h"

namespace engine {

namespace {
World* gCurrent = nullptr;
}

World::World()
    : tweens_(std::make_unique<TweenManager>()),
      scenes_(std::make_unique<SceneState>(*this)),
      buttons_(std::make_unique<ButtonSystem>()) {
    // Remembers the world that was current, so the destructor can put it back. This suits worlds
    // that end in the reverse order of their creation.
    previous_ = gCurrent;
    gCurrent = this;
    updateList_.reserve(1024);
    lateUpdateList_.reserve(256);
    pendingStart_.reserve(256);
    startScratch_.reserve(256);
}

World::~World() {
    // Free every object with its hooks, children before parents.
    while (!objects_.empty()) {
        GameObject* root = nullptr;
        // Picks the newest root. The search starts afresh on each pass, because destroying a
        // subtree removes entries anywhere in the list and its hooks may change it too.
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
            if (!(*it)->transform()->parent()) { root = it->get(); break; }
        if (!root) root = objects_.back().get();
        DestroyImmediate(root);
    }
    if (gCurrent == this) gCurrent = previous_;
}

// Needs a current world, as the pointer is not checked. Use CurrentOrNull where there may be none.
World& World::Current() { return *gCurrent; }
World* World::CurrentOrNull() { return gCurrent; }
void World::MakeCurrent() { gCurrent = this; }

Camera* World::mainCamera() const { return static_cast<Camera*>(mainCamera_.get()); }
void World::SetMainCamera(Camera* camera) { mainCamera_ = camera; }

void World::RunFrame(double realDeltaSeconds) {
    inFrame_ = true;
    BeginFrame(realDeltaSeconds);
    buttons_->Process(*this);
    // Starts come before updates, so a component started here gets its first Update in the same
    // frame.
    RunStarts();
    RunUpdates();
    routines_.ResumeUpdatePhase(time_.deltaTime, time_.unscaledDeltaTime);
    tweens_->Update(time_.deltaTime, time_.unscaledDeltaTime);
    RunLateUpdates();
    routines_.ResumeEndOfFramePhase();
    // inFrame_ is still true here, so a scene load requested by an OnDestroy hook is queued and
    // then served by EndFrame below.
    FlushDestroyed();
    inFrame_ = false;
    scenes_->EndFrame();
    // Compaction moves entries and renumbers slots, so it must wait until the tick loops are over.
    // Running after the scene swap, it also closes the gaps that swap left.
    CompactTickLists();
}

// Advances the clocks before any hook reads them. A 0.02 s frame at time scale 0.5 adds 0.01 to
// time and 0.02 to unscaledTime. The smoothed delta starts from the first frame's value instead of
// climbing from 0; after that, 0.010 followed by 0.020 gives 0.012.
void World::BeginFrame(double realDeltaSeconds) {
    time_.frameCount++;
    time_.unscaledDeltaTime = realDeltaSeconds;
    time_.deltaTime = realDeltaSeconds * time_.timeScale;
    time_.unscaledTime += realDeltaSeconds;
    time_.time += time_.deltaTime;
    // The engine's smoothed frame time: an exponential average of the scaled frame time.
    time_.smoothDeltaTime = time_.frameCount == 1 ? time_.deltaTime : time_.smoothDeltaTime * 0.8 + time_.deltaTime * 0.2;
    input_.BeginFrame();
    routines_.BeginFrame(time_.frameCount);
}

void World::QueueStart(Component* component) { pendingStart_.emplace_back(component); }

void World::RunStarts() {
    // Starts may queue further starts (objects created in Start): run until none are left.
    while (!pendingStart_.empty()) {
        // Starts queued by a Start hook land in pendingStart_ while this loop walks the other
        // vector, so the iteration is not disturbed. Swapping also lets both buffers keep their
        // capacity.
        std::swap(pendingStart_, startScratch_);
        for (Ref<Component>& ref : startScratch_) {
            Component* c = ref.get();
            // Skips components freed since they were queued and duplicates already started. One
            // that is inactive or disabled is dropped from the queue, so it has to be queued again
            // to get its Start.
            if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
            // Set before the call, so a Start that throws is not tried again. The component is
            // still tracked and ticks.
            c->started_ = true;
            CallHook(c, "Start", [c] { c->Start(); });
            Track(c);
        }
        startScratch_.clear();
    }
}

// A negative slot means the component is not in that list, so a repeated call adds nothing.
void World::Track(Component* c) {
    if (!(c->flags_ & Component::kNoUpdate) && c->updateSlot_ < 0) {
        c->updateSlot_ = static_cast<int>(updateList_.size());
        updateList_.push_back(c);
    }
    if (!(c->flags_ & Component::kNoLateUpdate) && c->lateUpdateSlot_ < 0) {
        c->lateUpdateSlot_ = static_cast<int>(lateUpdateList_.size());
        lateUpdateList_.push_back(c);
    }
}

void World::RunUpdates() {
    // The count is fixed up front, so components added during the pass wait for the next frame.
    // Indexing is needed because an append may reallocate the list.
    const size_t n = updateList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i];
        // Tested right before each call, because an earlier Update in this pass may have disabled,
        // destroyed or freed this component. A freed one has left a null in its slot.
        if (!c || !c->enabled_ || c->destroying_ || !c->gameObject_->activeInHierarchy()) continue;
        CallHook(c, "Update", [c] { c->Update(); });
        // Track admits only components with this flag clear, so it has been set since then.
        if (c->flags_ & Component::kNoUpdate) {
            // It has no Update of its own: stop ticking it.
            updateList_[i] = nullptr;
            c->updateSlot_ = -1;
            tickListsHaveHoles_ = true;
        }
    }
}

// Follows the same rules as RunUpdates: a fixed count, checks just before the call, and nulls in
// place of removal.
void World::RunLateUpdates() {
    const size_t n = lateUpdateList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = lateUpdateList_[i];
        if (!c || !c->enabled_ || c->destroying_ || !c->gameObject_->activeInHierarchy()) continue;
        CallHook(c, "LateUpdate", [c] { c->LateUpdate(); });
        if (c->flags_ & Component::kNoLateUpdate) {
            lateUpdateList_[i] = nullptr;
            c->lateUpdateSlot_ = -1;
            tickListsHaveHoles_ = true;
        }
    }
}

void World::CompactTickLists() {
    if (!tickListsHaveHoles_) return;
    // Moves live entries down without changing their order: [A, null, B] becomes [A, B], and B's
    // slot goes from 2 to 1. The write index never passes the read position, so the list can be
    // rewritten while it is walked.
    auto compact = [](std::vector<Component*>& list, int Component::*slot) {
        size_t out = 0;
        for (Component* c : list) {
            if (!c) continue;
            c->*slot = static_cast<int>(out);
            list[out++] = c;
        }
        list.resize(out);
    };
    compact(updateList_, &Component::updateSlot_);
    compact(lateUpdateList_, &Component::lateUpdateSlot_);
    tickListsHaveHoles_ = false;
}

GameObject* World::CreateObject(std::string name, Transform* parent, bool active) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* o = owned.get();
    o->activeSelf_ = o->activeInHierarchy_ = active;  // no parent yet; SetParent refreshes it
    objects_.push_back(std::move(owned));
    if (parent) {
        // Without worldPositionStays the local values remain at their defaults, so the new object
        // sits at its parent's origin.
        o->transform()->SetParent(parent, false);
        o->sceneName_ = parent->gameObject()->sceneName_;
    }
    return o;
}

// The flag filters out repeated requests. This marks the object but not its components, and the
// tick loops test the component's own flag, so marking alone doesn't stop their updates before the
// flush.
void World::RequestDestroy(GameObject* object) {
    if (!object || object->destroying_) return;
    object->destroying_ = true;
    pendingDestroyObjects_.emplace_back(object);
}

void World::RequestDestroy(Component* component) {
    if (!component || component->destroying_) return;
    pendingDestroyComponents_.emplace_back(component);
    component->destroying_ = true;
}

// The tick lists hold raw pointers, so this must run before the component is freed. Entries are
// nulled and not erased, as a tick loop may be walking the list and the other slots must stay
// valid.
void World::OnComponentDestroyed(Component* c) {
    routines_.StopAll(c);
    if (c->updateSlot_ >= 0) {
        updateList_[c->updateSlot_] = nullptr;
        c->updateSlot_ = -1;
        tickListsHaveHoles_ = true;
    }
    if (c->lateUpdateSlot_ >= 0) {
        lateUpdateList_[c->lateUpdateSlot_] = nullptr;
        c->lateUpdateSlot_ = -1;
        tickListsHaveHoles_ = true;
    }
}

// Calls the hooks for a whole subtree, parent before children, without freeing anything. OnDisable
// goes only to components whose enabledCalled_ is set, and OnDestroy only to awoken ones. The
// loops use indices and read the size each time because a hook may add components or children.
void World::RunDestroyHooks(GameObject* object) {
    object->destroying_ = true;
    for (size_t i = 0; i < object->components_.size(); ++i) {
        Component* c = object->components_[i].get();
        if (c->enabledCalled_) {
            // Cleared before the call, so a hook that leads back here doesn't get a second
            // OnDisable.
            c->enabledCalled_ = false;
            CallHook(c, "OnDisable", [c] { c->OnDisable(); });
        }
        if (c->awoken_) CallHook(c, "OnDestroy", [c] { c->OnDestroy(); });
        c->destroying_ = true;
        OnComponentDestroyed(c);
    }
    for (size_t i = 0; i < object->transform()->children().size(); ++i)
        RunDestroyHooks(object->transform()->children()[i]->gameObject());
}

void World::FreeSubtree(GameObject* object) {
    // Each child unlinks itself from this list in its own call, so the list shrinks until the loop
    // ends.
    while (!object->transform()->children().empty())
        FreeSubtree(object->transform()->children().back()->gameObject());
    // Takes the object out of its parent's child list, which would otherwise keep a dangling
    // pointer after the erase below frees it.
    object->transform()->SetParent(nullptr, false);
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& p) { return p.get() == object; });
    if (it != objects_.end()) objects_.erase(it);
}

// Takes effect at once, not at the end of the frame. Hooks run for the whole subtree before any of
// it is freed, so they can still reach their relatives.
void World::DestroyImmediate(GameObject* object) {
    if (!object) return;
    RunDestroyHooks(object);
    FreeSubtree(object);
}

void World::FlushDestroyed() {
    // Destroy requests made by OnDestroy hooks are served in the same flush.
    while (!pendingDestroyObjects_.empty() || !pendingDestroyComponents_.empty()) {
        // Moving the queue out lets hooks add new requests to the member, which the next pass of
        // the outer loop picks up. Components are handled before objects, so one erased here is no
        // longer in its owner's list when the owner's hooks run.
        auto components = std::move(pendingDestroyComponents_);
        pendingDestroyComponents_.clear();
        for (Ref<Component>& ref : components) {
            Component* c = ref.get();
            if (!c) continue;
            GameObject* owner = c->gameObject_;
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                CallHook(c, "OnDisable", [c] { c->OnDisable(); });
            }
            if (c->awoken_) CallHook(c, "OnDestroy", [c] { c->OnDestroy(); });
            // Stops the routines and empties the tick slots before the erase below frees the
            // component.
            OnComponentDestroyed(c);
            auto& list = owner->components_;
            list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; }), list.end());
        }
        destroyScratch_.clear();
        for (Ref<GameObject>& ref : pendingDestroyObjects_)
            if (GameObject* o = ref.get()) destroyScratch_.push_back(o);
        // Emptied before the hooks run, so objects they ask to destroy are kept for the next pass.
        pendingDestroyObjects_.clear();
        // Hooks of all the objects in this batch come before any of them is freed.
        for (GameObject* o : destroyScratch_) RunDestroyHooks(o);
        for (GameObject* o : destroyScratch_) {
            // A child whose parent is also doomed goes with the parent.
            bool ancestorDoomed = false;
            for (Transform* t = o->transform()->parent(); t; t = t->parent())
                if (std::find(destroyScratch_.begin(), destroyScratch_.end(), t->gameObject()) != destroyScratch_.end())
                    ancestorDoomed = true;
            if (!ancestorDoomed) FreeSubtree(o);
        }
        destroyScratch_.clear();
    }
}

// A linear scan in creation order, so the oldest match wins. Objects marked for destruction are
// passed over even when inactive ones are wanted.
GameObject* World::FindByName(const std::string& name, bool includeInactive) const {
    for (const auto& o : objects_) {
        if (o->isDestroying() || o->name() != name) continue;
        if (includeInactive || o->activeInHierarchy()) return o.get();
    }
    return nullptr;
}

void World::SendApplicationPause(bool paused) {
    // Indices are used because a hook may create objects or components and so reallocate these
    // vectors. Additions made during the pass are visited too.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        for (size_t j = 0; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            if (c->awoken_ && !c->destroying_)
                CallHook(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
        }
    }
    // A paused application may be ended without another word: its saves must be on disk.
    if (paused) StorageWriter::WaitForAll();
}

void World::SendApplicationQuit() {
    // Set first, so it already holds while the quit hooks run.
    quitting_ = true;
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        for (size_t j = 0; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            if (c->awoken_) CallHook(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
        }
    }
    // Comes after the hooks, so that saves they start are waited for as well.
    StorageWriter::WaitForAll();
}

// Time and Random act on the current world.
double Time::deltaTime() { return World::Current().time().deltaTime; }
double Time::unscaledDeltaTime() { return World::Current().time().unscaledDeltaTime; }
double Time::smoothDeltaTime() { return World::Current().time().smoothDeltaTime; }
double Time::timeScale() { return World::Current().time().timeScale; }
// A negative scale becomes 0, so game time can stop but not run backwards.
void Time::SetTimeScale(double scale) { World::Current().time().timeScale = scale < 0 ? 0 : scale; }
double Time::time() { return World::Current().time().time; }
double Time::unscaledTime() { return World::Current().time().unscaledTime; }
unsigned long long Time::frameCount() { return World::Current().time().frameCount; }
int Time::targetFrameRate() { return World::Current().time().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { World::Current().time().targetFrameRate = fps; }

int RandomSource::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // This distribution includes both ends, hence the minus 1: Range(0, 3) yields 0, 1 or 2. An
    // empty range returned above without drawing, so it doesn't advance the sequence.
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(engine_);
}
float RandomSource::Range(float minInclusive, float maxInclusive) {
    // Equal or reversed bounds give the minimum and leave the generator's state alone.
    if (maxInclusive <= minInclusive) return minInclusive;
    return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(engine_);
}
// Integer and float draws share the world's one generator, so repeating a run needs the same calls
// in the same order as well as the same seed.
void Random::InitState(uint32_t seed) { World::Current().random().Seed(seed); }
int Random::Range(int minInclusive, int maxExclusive) { return World::Current().random().Range(minInclusive, maxExclusive); }
float Random::Range(float minInclusive, float maxInclusive) {
    return World::Current().random().Range(minInclusive, maxInclusive);
}
float Random::value() { return World::Current().random().Value(); }

}  // namespace engine
