// A hook, routine, tween callback or button click that throws is logged with the
// object's name and the hook's name, and everything else in the frame still runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/HookBoundary.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

// Matches a whole line, unlike the LogCapture checks below, which are given fragments.
bool Has(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

// Throws from the one hook it is told to, and does nothing in the others.
class Thrower : public Component {
public:
    explicit Thrower(std::string hook) : hook_(std::move(hook)) {}
    void Awake() override { Throw("Awake"); }
    void OnEnable() override { Throw("OnEnable"); }
    void Start() override { Throw("Start"); }
    void Update() override { Throw("Update"); }
    void LateUpdate() override { Throw("LateUpdate"); }
    void OnDisable() override { Throw("OnDisable"); }
    void OnDestroy() override { Throw("OnDestroy"); }
    void OnApplicationPause(bool) override { Throw("OnApplicationPause"); }
    void OnApplicationQuit() override { Throw("OnApplicationQuit"); }

private:
    void Throw(const char* hook) {
        // This compares text and not pointers, because hook_ is a std::string. The message repeats
        // the hook's name so the log check can tell which one threw.
        if (hook_ == hook) throw std::runtime_error(std::string("boom in ") + hook);
    }
    std::string hook_;
};

// Records "<tag>:<hook>" for every hook.
class Recorder : public Component {
public:
    // The log is borrowed, so it has to outlive the component and any hook that runs while the
    // world is torn down.
    Recorder(std::vector<std::string>* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void Update() override { Add("Update"); }
    void LateUpdate() override { Add("LateUpdate"); }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }
    void OnApplicationPause(bool) override { Add("OnApplicationPause"); }
    void OnApplicationQuit() override { Add("OnApplicationQuit"); }

private:
    void Add(const char* hook) { log_->push_back(tag_ + ":" + hook); }
    std::vector<std::string>* log_;
    std::string tag_;
};

struct HookCase {
    // Serves three purposes: it tells Thrower where to throw, forms the log lines to look for and
    // names the test instance.
    const char* hook;
    // Brings the faulty object (created inactive) to the point where `hook` runs.
    std::function<void(World&, HeadlessBackend&, GameObject* faulty)> reach;
};

// GoogleTest finds this overload by argument type and prints the hook's name for a failing case in
// place of the raw bytes.
void PrintTo(const HookCase& c, std::ostream* out) { *out << c.hook; }

void Activate(World&, HeadlessBackend&, GameObject* faulty) { faulty->SetActive(true); }
// Start, Update and LateUpdate need a frame to run, while Awake and OnEnable already run inside
// SetActive.
void ActivateAndRun(World&, HeadlessBackend& backend, GameObject* faulty) {
    faulty->SetActive(true);
    backend.RunFrame();
}

const HookCase kHookCases[] = {
    {"Awake", Activate},
    {"OnEnable", Activate},
    {"Start", ActivateAndRun},
    {"Update", ActivateAndRun},
    {"LateUpdate", ActivateAndRun},
    {"OnDisable",
     [](World& w, HeadlessBackend& b, GameObject* faulty) {
         // The object has to be enabled and running first, since hiding one that was not active
         // would call no OnDisable.
         ActivateAndRun(w, b, faulty);
         faulty->SetActive(false);
     }},
    {"OnDestroy",
     [](World& w, HeadlessBackend& b, GameObject* faulty) {
         ActivateAndRun(w, b, faulty);
         // Destroy takes effect when a frame ends, so OnDestroy needs the extra frame that
         // follows.
         GameObject::Destroy(faulty);
         b.RunFrame();
     }},
    {"OnApplicationPause",
     [](World& w, HeadlessBackend& b, GameObject* faulty) {
         ActivateAndRun(w, b, faulty);
         w.SendApplicationPause(true);
     }},
    {"OnApplicationQuit",
     [](World& w, HeadlessBackend& b, GameObject* faulty) {
         ActivateAndRun(w, b, faulty);
         w.SendApplicationQuit();
     }},
};

class ComponentHookBoundaryTest : public ::testing::TestWithParam<HookCase> {
protected:
    // Members are destroyed in reverse order, so declaring the log first keeps it alive while the
    // world goes down and recorders may still write to it.
    std::vector<std::string> log;
    World world;
    HeadlessBackend backend{world};
};

TEST_P(ComponentHookBoundaryTest, ThrowingHookIsLoggedAndTheOtherComponentsStillRun) {
    const HookCase& c = GetParam();
    GameObject* neighbour = GameObject::Create("Neighbour");
    neighbour->AddComponent<Recorder>(&log, "other");
    // Created inactive so that both components are attached before a hook runs. On an active
    // object, Awake would throw while Thrower was being added, before the recorder existed.
    GameObject* faulty = GameObject::Create("Faulty", nullptr, false);
    faulty->AddComponent<Thrower>(c.hook);
    // Added after Thrower, so it is the component that would be skipped if the exception cut the
    // loop short.
    faulty->AddComponent<Recorder>(&log, "same");

    LogCapture capture;
    c.reach(world, backend, faulty);

    EXPECT_TRUE(Has(log, std::string("same:") + c.hook)) << "the next component on the object missed " << c.hook;
    // The text stops at the bracket, and the next check resumes at "Thrower)", because the class
    // is in an unnamed namespace and the printed prefix depends on the compiler.
    EXPECT_EQ(capture.Count(std::string(c.hook) + " of 'Faulty' (", spdlog::level::err), 1u);
    EXPECT_TRUE(capture.Contains("Thrower) threw: boom in " + std::string(c.hook)));

    // The world goes on with its frames.
    log.clear();
    backend.RunFrame();
    // Only the neighbour is checked here, because in some cases the faulty object has been hidden
    // or destroyed by now.
    EXPECT_TRUE(Has(log, "other:Update"));
    EXPECT_TRUE(Has(log, "other:LateUpdate"));
}

INSTANTIATE_TEST_SUITE_P(EveryHook, ComponentHookBoundaryTest, ::testing::ValuesIn(kHookCases),
                         [](const ::testing::TestParamInfo<HookCase>& info) { return std::string(info.param.hook); });

TEST(FrameBoundaryTest, ThrowingUpdateDoesNotStopLaterObjectsInTheSameFrame) {
    std::vector<std::string> log;
    World world;
    HeadlessBackend backend{world};
    GameObject::Create("Faulty")->AddComponent<Thrower>("Update");
    GameObject::Create("Later")->AddComponent<Recorder>(&log, "later");
    LogCapture capture;
    backend.RunFrames(3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "later:Update"), 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "later:LateUpdate"), 3);
    // Three frames give three errors: a throw does not disable the component or take it off the
    // update list.
    EXPECT_EQ(capture.Count("Update of 'Faulty'", spdlog::level::err), 3u) << "it keeps being ticked";
}

TEST(HookBoundaryTest, NamesTheObjectAndAnExceptionOfAnyType) {
    World world;
    GameObject* go = GameObject::Create("Panel");
    auto* recorder = go->AddComponent<CanvasGroup>();
    EXPECT_EQ(DescribeObject(go), "'Panel'");
    EXPECT_EQ(DescribeObject(recorder), "'Panel' (engine::CanvasGroup)");
    EXPECT_EQ(DescribeObject(nullptr), "(none)");

    LogCapture capture;
    // CallHook returns false when the callback threw. An int is not a std::exception, so only a
    // catch-all handler can stop it, and the log then has no message text to quote.
    EXPECT_FALSE(CallHook(go, "Custom", [] { throw 42; }));
    EXPECT_TRUE(CallHook(go, "Custom", [] {}));
    EXPECT_EQ(capture.Count("Custom of 'Panel' threw: an exception that is not a std::exception", spdlog::level::err), 1u);
}

// A component whose routines throw, or wait on a condition that throws.
class RoutineHost : public Component {
public:
    std::vector<std::string> marks;
    bool throwInCondition = false;

    Routine ThrowsAfterAFrame() {
        // Waiting a frame first makes the exception surface when the frame loop resumes the
        // routine, and not inside StartCoroutine.
        co_await NextFrame();
        throw std::runtime_error("routine broke");
    }
    Routine WaitsOnBrokenCondition() {
        // The condition does not return true in any case, so the mark after it can appear only if
        // a throw were mistaken for a satisfied wait.
        co_await WaitUntil([this]() -> bool {
            if (throwInCondition) throw std::runtime_error("condition broke");
            return false;
        });
        marks.push_back("past the condition");
    }
    Routine WaitsFor(Routine inner) {
        // The inner routine is moved into the wait. The outer one resumes once the inner one has
        // ended, whether it finished or threw.
        co_await std::move(inner);
        marks.push_back("outer resumed");
    }
    Routine Ticks() {
        while (true) {
            marks.push_back("tick");
            co_await NextFrame();
        }
    }
};

struct RoutineBoundaryTest : ::testing::Test {
    World world;
    HeadlessBackend backend{world};
    // These initializers run in declaration order, after the world and backend that the objects
    // need.
    RoutineHost* host = GameObject::Create("Host")->AddComponent<RoutineHost>();
    RoutineHost* other = GameObject::Create("Other")->AddComponent<RoutineHost>();
};

TEST_F(RoutineBoundaryTest, ThrowingRoutineIsLoggedWithItsOwnerAndTheOuterRoutineGoesOn) {
    LogCapture capture;
    host->StartCoroutine(host->WaitsFor(host->ThrowsAfterAFrame()));
    other->StartCoroutine(other->Ticks());
    backend.RunFrames(2);
    EXPECT_EQ(capture.Count("routine of 'Host' (", spdlog::level::err), 1u);
    EXPECT_TRUE(capture.Contains("threw: routine broke"));
    EXPECT_EQ(host->marks, std::vector<std::string>{"outer resumed"});
    // One tick comes from StartCoroutine, which runs up to the first wait, and one from each of
    // the two frames: 1 + 2 = 3.
    EXPECT_EQ(std::count(other->marks.begin(), other->marks.end(), "tick"), 3);
}

TEST_F(RoutineBoundaryTest, ThrowingWaitConditionEndsOnlyThatRoutine) {
    LogCapture capture;
    RoutineHandle broken = host->StartCoroutine(host->WaitsOnBrokenCondition());
    other->StartCoroutine(other->Ticks());
    // In this frame the condition returns false, so the routine is properly parked before the flag
    // makes it throw.
    backend.RunFrame();
    host->throwInCondition = true;
    backend.RunFrames(3);

    EXPECT_FALSE(world.routines().IsRunning(broken));
    EXPECT_TRUE(host->marks.empty()) << "the routine must not go past a condition that threw";
    // One error over three frames shows that the broken condition is not polled again after its
    // first throw.
    EXPECT_EQ(capture.Count("wait condition of 'Host' (", spdlog::level::err), 1u);
    EXPECT_TRUE(capture.Contains("threw: condition broke"));
    // 1 tick at the start, 1 from the first frame and 3 from the later ones make 5.
    EXPECT_EQ(std::count(other->marks.begin(), other->marks.end(), "tick"), 5);
}

// Frames of 1/8 s, so durations end on exact frames.
struct TweenBoundaryTest : ::testing::Test {
    World world;
    HeadlessBackend backend{world, 0.125};
    GameObject* faulty = GameObject::Create("FaultyBox");
    GameObject* fine = GameObject::Create("FineBox");
    int completed = 0;
};

TEST_F(TweenBoundaryTest, ThrowingOnCompleteLetsTheOtherTweensFinishAndLaterTweensRun) {
    LogCapture capture;
    Tween::Move(faulty->transform(), {1, 0, 0}, 0.25f).OnComplete([] { throw std::runtime_error("complete broke"); });
    Tween::Move(fine->transform(), {2, 0, 0}, 0.25f).OnComplete([this] { ++completed; });
    // Two frames of 0.125 s reach the 0.25 s duration exactly, because 1/8 has no rounding error
    // in binary.
    backend.RunFrames(2);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(fine->transform()->position(), Vector3(2, 0, 0));
    EXPECT_EQ(capture.Count("tween OnComplete of 'FaultyBox' threw: complete broke", spdlog::level::err), 1u);

    // The manager still advances tweens made afterwards.
    Tween::Move(fine->transform(), {3, 0, 0}, 0.25f).OnComplete([this] { ++completed; });
    backend.RunFrames(2);
    EXPECT_EQ(completed, 2);
    // The tween whose callback threw has to leave the manager as well, not just the two that
    // completed normally.
    EXPECT_EQ(world.tweens().ActiveCount(), 0u);
}

TEST_F(TweenBoundaryTest, ThrowingStepCallbackKeepsTheLoopGoing) {
    LogCapture capture;
    int steps = 0;
    TweenHandle looping = Tween::Move(faulty->transform(), {1, 0, 0}, 0.25f).SetLoops(-1).OnStepComplete([&steps] {
        ++steps;
        throw std::runtime_error("step broke");
    });
    backend.RunFrames(6);
    // Six frames make 0.75 s, which is three passes of 0.25 s. The step callback throws on each
    // pass and the endless loop, set by -1, carries on.
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(looping.IsActive());
    EXPECT_EQ(capture.Count("tween OnStepComplete of 'FaultyBox'", spdlog::level::err), 3u);
}

TEST_F(TweenBoundaryTest, ThrowingSetterEndsItsTweenOnceAndSparesTheOthers) {
    LogCapture capture;
    TweenHandle broken = Tween::To(
        faulty, [] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f, 1.0f);
    float value = 0;
    Tween::To(fine, [&value] { return value; }, [&value](float v) { value = v; }, 1.0f, 0.5f)
        .SetEase(Ease::Linear)
        .OnComplete([this] { ++completed; });
    // Four frames make 0.5 s, the full length of the good tween but half that of the broken one,
    // so the broken one cannot be inactive just because its time ran out.
    backend.RunFrames(4);
    EXPECT_FALSE(broken.IsActive());
    // A single error in four frames shows the tween was dropped at its first bad update. A
    // throwing setter ends its tween, while a throwing step callback does not.
    EXPECT_EQ(capture.Count("tween update of 'FaultyBox' threw: setter broke", spdlog::level::err), 1u);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenBoundaryTest, CompletingWithCallbacksRunsEveryCallbackDespiteOneThrowing) {
    LogCapture capture;
    Tween::Move(faulty->transform(), {1, 0, 0}, 1.0f).OnComplete([] { throw std::runtime_error("first broke"); });
    Tween::Scale(faulty->transform(), {2, 2, 2}, 1.0f).OnComplete([this] { ++completed; });
    // The callbacks run inside this call, with no frame in between. The count of 2 includes the
    // tween whose callback threw.
    EXPECT_EQ(world.tweens().Complete(faulty, true), 2);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(capture.Count("tween OnComplete of 'FaultyBox'", spdlog::level::err), 1u);
}

// Counts its updates, to show the frame went on after a click.
class UpdateCounter : public Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

TEST(ButtonBoundaryTest, ThrowingClickIsLoggedWithTheButtonAndTheFrameGoesOn) {
    World world;
    HeadlessBackend backend{world};
    GameObject::Create("Main Camera")->AddComponent<Camera>();
    auto* button = GameObject::Create("BuyButton")->AddComponent<Button>();
    button->onClick = [] { throw std::runtime_error("click broke"); };
    auto* counter = GameObject::Create("Counter")->AddComponent<UpdateCounter>();
    // The button was left at its default position, so projecting the world origin gives a screen
    // point on it.
    const Vector3 screen = Camera::main()->WorldToScreenPoint({0, 0, 0});
    const Vector2 at{screen.x, screen.y};

    LogCapture capture;
    // A click takes a press and a release over the button, spread over two frames; the callback
    // throws during the second.
    world.input().SetPointer(at, true);
    backend.RunFrame();
    world.input().SetPointer(at, false);
    backend.RunFrame();
    EXPECT_EQ(capture.Count("button click of 'BuyButton' (engine::Button) threw: click broke", spdlog::level::err), 1u);
    EXPECT_EQ(counter->updates, 2) << "the release frame still ran its updates";
}

}  // namespace
