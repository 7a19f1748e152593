/*
 * Checks two singleton bases in headless worlds. With Singleton, components are placed on objects
 * by the caller, the first one registers and a later one is destroyed; with ISingleton, Instance()
 * creates the component on demand on one shared holder object. Each test builds its own world, but
 * the quit flag of an ISingleton type is static and outlasts it, so that fixture resets the flags
 * after each test.
 */
#include "frame/Singleton.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "frame/ISingleton.h"

namespace {

class SceneController : public Singleton<SceneController> {};
class KeptController : public Singleton<KeptController> {};

class HelperA : public TolvHelper::ISingleton<HelperA> {
public:
    // Counts calls, so a test can see that asking for the instance again does not initialize it
    // twice.
    void Initialize() override { ++initialized; }
    int initialized = 0;
};
class HelperB : public TolvHelper::ISingleton<HelperB> {};
class HelperNeverUsed : public TolvHelper::ISingleton<HelperNeverUsed> {};

long CountNamed(const engine::World& world, const std::string& name) {
    // Objects already marked for destruction can still be in the world's list, so they are left
    // out of the count.
    return std::count_if(world.objects().begin(), world.objects().end(),
                         [&](const auto& o) { return o->name() == name && !o->isDestroying(); });
}

// The designer's flag is set on the object before it first runs.
template <class T>
T* CreateSingleton(const std::string& name, bool persistent) {
    // Created inactive so that adding the component does not start it before the flag is set;
    // SetActive then does.
    engine::GameObject* object = engine::GameObject::Create(name, nullptr, false);
    T* component = object->AddComponent<T>();
    component->_IsPersistent = persistent;
    object->SetActive(true);
    return component;
}

TEST(SingletonTest, ASecondObjectIsDestroyedAndTheFirstStaysRegistered) {
    engine::World world;
    engine::HeadlessBackend backend(world);
    auto* first = CreateSingleton<SceneController>("First", false);
    CreateSingleton<SceneController>("Second", false);

    // The duplicate's destruction is carried out in this frame; before it, the object could still
    // be found.
    backend.RunFrame();

    EXPECT_EQ(SceneController::Instance(), first);
    EXPECT_EQ(engine::GameObject::FindIncludingInactive("Second"), nullptr);
    EXPECT_NE(engine::GameObject::Find("First"), nullptr);
}

TEST(SingletonTest, PersistentInstancesSurviveASceneLoadAndOthersAreCleared) {
    engine::World world;
    engine::HeadlessBackend backend(world);
    world.scenes().Register("Loading", [] {
        CreateSingleton<KeptController>("LoadingManager", true);
        CreateSingleton<SceneController>("Board", false);
    });
    world.scenes().Register("Game", [] {});
    world.scenes().Load("Loading");
    // Remembered to show after the load that the same object survived, not that a new one took its
    // place.
    KeptController* kept = KeptController::Instance();
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(SceneController::Instance(), nullptr);

    world.scenes().Load("Game");
    backend.RunFrame();

    EXPECT_EQ(KeptController::Instance(), kept);
    EXPECT_EQ(SceneController::Instance(), nullptr);
}

class ISingletonTest : public testing::Test {
protected:
    void TearDown() override {
        // A flag left set by the quit test would make Instance() return null in later tests of the
        // same process.
        HelperA::ResetQuitFlag();
        HelperB::ResetQuitFlag();
        HelperNeverUsed::ResetQuitFlag();
    }
    engine::World world_;
    engine::HeadlessBackend backend_{world_};
};

TEST_F(ISingletonTest, TwoTypesShareOnePersistentHolder) {
    HelperA* a = HelperA::Instance();
    HelperB* b = HelperB::Instance();

    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->gameObject(), b->gameObject());
    EXPECT_EQ(a->gameObject()->name(), "[Singleton]");
    EXPECT_TRUE(a->gameObject()->isPersistent());
    EXPECT_EQ(CountNamed(world_, "[Singleton]"), 1);
    EXPECT_EQ(HelperA::Instance(), a);
    EXPECT_EQ(a->initialized, 1);
}

TEST_F(ISingletonTest, AfterQuittingNoInstanceIsCreated) {
    HelperA* a = HelperA::Instance();
    // Fetched before Dispose, since the component may not be used afterwards, while the holder
    // stays.
    engine::GameObject* holder = a->gameObject();
    world_.SendApplicationQuit();
    HelperA::Dispose();
    backend_.RunFrame();

    EXPECT_EQ(HelperA::Instance(), nullptr);
    EXPECT_TRUE(HelperA::IsDisposed());
    EXPECT_EQ(holder->GetComponent<HelperA>(), nullptr);
    // A type that never had an instance to hear the quit creates nothing either.
    EXPECT_EQ(HelperNeverUsed::Instance(), nullptr);
    EXPECT_EQ(holder->GetComponent<HelperNeverUsed>(), nullptr);
    // Still one holder: asking after the quit neither added a component to it nor made a second
    // one.
    EXPECT_EQ(CountNamed(world_, "[Singleton]"), 1);
}

}  // namespace
