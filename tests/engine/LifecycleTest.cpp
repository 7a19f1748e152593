/*
 * Drives a world through a headless backend frame by frame and checks which component hooks run,
 * in what order, and what is left of objects, scenes and time afterwards. Small components write
 * their hooks to a shared log or count their updates, and the tests compare these with the
 * expected sequence. Changes made between frames may act at once, as activation does, or wait for
 * the end of the next frame, as destruction does, so where RunFrame stands in a test matters. The
 * fixture supplies a new log, world and backend for each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Records its own hooks, the way the engine's lifecycle is written down.
class Recorder : public Component {
public:
    // The log is borrowed and must outlive the component. The tag tells several recorders in one
    // log apart, giving entries such as "C:OnDisable".
    explicit Recorder(std::vector<std::string>* log, std::string tag = "R") : log_(log), tag_(std::move(tag)) {}
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void Update() override { Add("Update"); }
    void LateUpdate() override { Add("LateUpdate"); }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }
    // Splits the flag into two entries, so the log shows which way the application changed.
    void OnApplicationPause(bool paused) override { Add(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Add("Quit"); }

private:
    void Add(const std::string& hook) { log_->push_back(tag_ + ":" + hook); }
    std::vector<std::string>* log_;
    std::string tag_;
};

// Counts updates without overriding LateUpdate.
class UpdateOnly : public Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

struct WorldFixture : ::testing::Test {
    // Declared first so it outlives the world, whose teardown still records hooks.
    std::vector<std::string> log;
    // The static calls such as GameObject::Create name no world, yet they work on this one, so it
    // has to exist before a test makes objects. The backend holds on to it and is declared after
    // it, hence destroyed first.
    World world;
    HeadlessBackend backend{world};
};

using LifecycleTest = WorldFixture;

TEST_F(LifecycleTest, RunsHooksInEngineOrder) {
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Recorder>(&log);
    // Awake and OnEnable run inside AddComponent. Start waits for the first frame, where it comes
    // once, ahead of the first Update.
    EXPECT_EQ(log, (std::vector<std::string>{"R:Awake", "R:OnEnable"}));

    backend.RunFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"R:Awake", "R:OnEnable", "R:Start", "R:Update", "R:LateUpdate",
                                             "R:Update", "R:LateUpdate"}));

    log.clear();
    GameObject::Destroy(go);
    EXPECT_TRUE(log.empty()) << "destruction waits for the end of the frame";
    backend.RunFrame();
    // An object marked for destruction still gets its whole last frame, Update and LateUpdate,
    // before it is disabled and destroyed.
    EXPECT_EQ(log, (std::vector<std::string>{"R:Update", "R:LateUpdate", "R:OnDisable", "R:OnDestroy"}));
}

TEST_F(LifecycleTest, InactiveObjectAwakesOnFirstActivation) {
    // The last argument creates the object inactive, which holds back even Awake until
    // SetActive(true).
    GameObject* go = GameObject::Create("a", nullptr, false);
    go->AddComponent<Recorder>(&log);
    backend.RunFrame();
    EXPECT_TRUE(log.empty());

    go->SetActive(true);
    backend.RunFrame();
    // Toggling between frames logs OnDisable and OnEnable immediately. Awake and Start belong to
    // the first activation and don't come again.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"R:Awake", "R:OnEnable", "R:Start", "R:Update", "R:LateUpdate",
                                             "R:OnDisable", "R:OnEnable"}));
}

TEST_F(LifecycleTest, ParentDeactivationDisablesChildrenAndStopsTheirUpdates) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent->transform());
    auto* counter = child->AddComponent<UpdateOnly>();
    child->AddComponent<Recorder>(&log, "C");
    backend.RunFrame();
    EXPECT_EQ(counter->updates, 1);

    parent->SetActive(false);
    // A child keeps its own active flag when its parent goes inactive. Whether it runs depends on
    // the whole chain above it, which is why reactivating the parent is enough to resume updates.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    backend.RunFrames(3);
    EXPECT_EQ(counter->updates, 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "C:OnDisable"), log.end());

    parent->SetActive(true);
    backend.RunFrame();
    EXPECT_EQ(counter->updates, 2);
}

TEST_F(LifecycleTest, DisabledComponentStartsWhenFirstEnabled) {
    GameObject* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>(&log);
    // Disabling comes after Awake and OnEnable but before the first frame, so Start is still owed
    // and has to be held over until the component is enabled again.
    r->SetEnabled(false);
    backend.RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"R:Awake", "R:OnEnable", "R:OnDisable"}));
    r->SetEnabled(true);
    backend.RunFrame();
    EXPECT_EQ(log.back(), "R:LateUpdate");
    EXPECT_EQ(std::count(log.begin(), log.end(), "R:Start"), 1);
}

TEST_F(LifecycleTest, HandlesToDestroyedObjectsReadAsGone) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent->transform());
    auto* comp = child->AddComponent<UpdateOnly>();
    // These handles are tested after the frame in place of the raw pointers, which dangle once the
    // objects are gone.
    Ref<GameObject> parentRef = parent, childRef = child;
    Ref<UpdateOnly> compRef = comp;

    GameObject::Destroy(parent);
    EXPECT_TRUE(childRef) << "still there until the end of the frame";
    // Destroy marks the object right away though it lives on until the frame ends, so code can
    // tell that it is on its way out.
    EXPECT_TRUE(parent->isDestroying());
    backend.RunFrame();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_FALSE(compRef);
    EXPECT_EQ(world.objectCount(), 0u);
    EXPECT_EQ(GameObject::Find("child"), nullptr);
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsTheObject) {
    GameObject* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>(&log);
    auto* counter = go->AddComponent<UpdateOnly>();
    backend.RunFrame();
    Ref<Recorder> ref = r;
    GameObject::Destroy(r);
    backend.RunFrame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    // The sibling was updated in both frames, including the one that removed the recorder.
    EXPECT_EQ(counter->updates, 2);
    EXPECT_EQ(log.back(), "R:OnDestroy");
}

TEST_F(LifecycleTest, ApplicationPauseAndQuitReachEveryComponent) {
    GameObject::Create("a")->AddComponent<Recorder>(&log, "A");
    GameObject::Create("b", nullptr, false)->AddComponent<Recorder>(&log, "B");
    // Drops the Awake and OnEnable that A logged when it was added, leaving just the application
    // hooks to compare.
    log.clear();
    world.SendApplicationPause(true);
    world.SendApplicationPause(false);
    world.SendApplicationQuit();
    EXPECT_EQ(log, (std::vector<std::string>{"A:Pause", "A:Resume", "A:Quit"})) << "a never-awoken component hears nothing";
}

TEST_F(LifecycleTest, FindsFirstActiveObjectByTypeAndName) {
    // The inactive object is created first and shares the name, so a search that ignored activity
    // would return it. FindIncludingInactive does exactly that.
    GameObject* hidden = GameObject::Create("car", nullptr, false);
    hidden->AddComponent<UpdateOnly>();
    GameObject* shown = GameObject::Create("car");
    auto* shownComp = shown->AddComponent<UpdateOnly>();
    EXPECT_EQ(world.FindObjectOfType<UpdateOnly>(), shownComp);
    EXPECT_EQ(GameObject::Find("car"), shown);
    EXPECT_EQ(GameObject::FindIncludingInactive("car"), hidden);
}

TEST_F(LifecycleTest, TransformsComposeThroughParents) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 1});
    parent->transform()->SetLocalEulerAngles({0, 0, 90});
    GameObject* child = GameObject::Create("child", parent->transform());
    child->transform()->SetLocalPosition({1, 0, 0});
    // Scale applies first, then rotation, then translation: (1, 0, 0) doubles to (2, 0, 0), turns
    // 90 degrees about z to (0, 2, 0) and moves by 10 to (10, 2, 0).
    Vector3 p = child->transform()->position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);

    // Passing true keeps the world pose, so the local values are recomputed. The child had no
    // rotation of its own and now carries the parent's 90 degrees itself.
    child->transform()->SetParent(nullptr, true);
    p = child->transform()->position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(child->transform()->localEulerAngles().z, 90, 1e-4);
}

TEST_F(LifecycleTest, SceneLoadReplacesObjectsButKeepsPersistentOnes) {
    int built = 0;
    SceneManager::RegisterScene("One", [&] { GameObject::Create("one"); ++built; });
    SceneManager::RegisterScene("Two", [&] { GameObject::Create("two"); ++built; });
    SceneManager::LoadScene("One");
    GameObject* keeper = GameObject::Create("keeper");
    // Marks the object to survive scene changes. The scene-bound one below lacks the mark and
    // serves as the contrast.
    keeper->SetPersistent();
    keeper->AddComponent<Recorder>(&log, "K");
    GameObject::Create("scene-bound")->AddComponent<Recorder>(&log, "S");

    backend.RunFrame();
    SceneManager::LoadScene("Two");  // outside a frame: at once
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Two");
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    EXPECT_EQ(GameObject::Find("one"), nullptr);
    EXPECT_EQ(GameObject::Find("scene-bound"), nullptr);
    EXPECT_NE(GameObject::Find("two"), nullptr);
    // No frame has run since the load, so the old scene's objects got their OnDestroy within
    // LoadScene itself.
    EXPECT_NE(std::find(log.begin(), log.end(), "S:OnDestroy"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "K:OnDestroy"), log.end());
    // Each builder ran once, so the load didn't build the first scene again.
    EXPECT_EQ(built, 2);
}

// Loads "Two" asynchronously from inside a frame and holds it at 0.9.
class AsyncLoader : public Component {
public:
    std::shared_ptr<AsyncOperation> op;
    void Start() override {
        op = SceneManager::LoadSceneAsync("Two");
        // Set in the same call that starts the load, before it can progress far enough to switch
        // scenes.
        op->allowSceneActivation = false;
        // Without this the switch to "Two" would destroy the loader, and the test still reads op
        // through it afterwards.
        SetPersistentRoot();
    }
    void SetPersistentRoot() { gameObject()->SetPersistent(); }
};

TEST_F(LifecycleTest, AsyncLoadWaitsAtNinetyPercentUntilAllowed) {
    SceneManager::RegisterScene("One", [] {});
    SceneManager::RegisterScene("Two", [] { GameObject::Create("two"); });
    SceneManager::LoadScene("One");
    auto* loader = GameObject::Create("loader")->AddComponent<AsyncLoader>();
    // Far more frames than the hold should need, so a load that ignored the flag would have
    // switched by now.
    backend.RunFrames(20);
    ASSERT_TRUE(loader->op);
    EXPECT_FLOAT_EQ(loader->op->progress(), 0.9f);
    EXPECT_FALSE(loader->op->isDone());
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "One");

    loader->op->allowSceneActivation = true;
    // With permission given, a single frame is enough to finish the operation and swap the scene.
    backend.RunFrame();
    EXPECT_TRUE(loader->op->isDone());
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Two");
    EXPECT_NE(GameObject::Find("two"), nullptr);
}

TEST_F(LifecycleTest, TimeScaleScalesGameTimeOnly) {
    backend.RunFrames(60);
    Time::SetTimeScale(0);
    backend.RunFrames(60);
    // Sixty frames make one second, so each step is 1/60 s. At scale 0 the next sixty leave game
    // time at 1.0 while unscaled time goes on to 2.0.
    EXPECT_NEAR(Time::time(), 1.0, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-6);
    EXPECT_EQ(Time::deltaTime(), 0);
}

}  // namespace
