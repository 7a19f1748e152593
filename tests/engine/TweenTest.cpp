/*
 * Runs tweens frame by frame on a headless backend with a fixed step and checks values, callbacks
 * and handles after exact frame counts. A static Tween call registers a tween with the current
 * world and returns a handle; each frame the backend advances the world's tweens, which write to
 * their target and call back when a loop or the whole run ends. Tests needing finer steps build a
 * second world, and objects created after it belong to that one. Expected numbers follow from
 * elapsed time over duration, mostly with a linear ease.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

// Frames of 1/8 s: sums of the step are exact, so "done after 4 frames" is exact too.
struct TweenTest : ::testing::Test {
    // Declaration order matters: the backend takes the world, and GameObject::Create needs a world
    // to exist already although it is not passed one.
    World world;
    HeadlessBackend backend{world, 0.125};
    GameObject* box = GameObject::Create("box");
    Transform* t = box->transform();
    int completed = 0;
    int steps = 0;
    std::function<void()> countComplete = [this] { ++completed; };
    std::function<void()> countStep = [this] { ++steps; };
};

TEST_F(TweenTest, CompletesOnTheFrameItsDurationIsReachedAndReleasesItsHandle) {
    // 0.5 s is four frames. After one, a quarter of (4, 2, 0) is (1, 0.5, 0); after three, 0.375 s
    // have passed and the tween is still active.
    TweenHandle h = Tween::Move(t, {4, 2, 0}, 0.5f).SetEase(Ease::Linear).OnComplete(countComplete);
    EXPECT_EQ(world.tweens().ActiveCount(), 1u);

    backend.RunFrames(1);
    EXPECT_EQ(t->position(), Vector3(1, 0.5f, 0)) << "a quarter of the way with a linear ease";
    backend.RunFrames(2);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(h.IsActive());

    backend.RunFrame();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(t->position(), Vector3(4, 2, 0));
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(world.tweens().ActiveCount(), 0u);

    // The ended handle is inert, and its slot may already serve another tween.
    TweenHandle next = Tween::Scale(t, 2.0f, 0.5f);
    // Calls through the old handle must do nothing, even if its slot was reused. Otherwise they
    // would freeze, kill or complete the new tween.
    h.SetTimeScale(0).Kill();
    h.Complete(true);
    EXPECT_TRUE(next.IsActive());
    EXPECT_FLOAT_EQ(next.timeScale(), 1.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillStopsWhereItIsWithoutCallbacks) {
    TweenHandle h = Tween::MoveX(t, 8, 1.0f).SetEase(Ease::Linear).OnComplete(countComplete).OnStepComplete(countStep);
    backend.RunFrames(2);
    h.Kill();
    backend.RunFrames(10);
    // Two frames are 0.25 s of 1 s, so a quarter of 8. The ten frames after the kill must add
    // nothing.
    EXPECT_FLOAT_EQ(t->position().x, 2.0f);
    EXPECT_EQ(completed + steps, 0);
    EXPECT_FALSE(h.IsActive());

    TweenHandle jump = Tween::MoveY(t, 3, 1.0f).OnComplete(countComplete);
    jump.Kill(true);
    EXPECT_FLOAT_EQ(t->position().y, 3.0f) << "kill with complete jumps to the end";
    EXPECT_EQ(completed, 0) << "but still runs no callback";
}

TEST_F(TweenTest, CompleteJumpsToTheEndWithOrWithoutCallbacks) {
    for (bool withCallbacks : {true, false}) {
        SCOPED_TRACE(withCallbacks);
        completed = 0;
        // Both passes need a start value other than 3, or the second would pass without any jump.
        t->SetLocalScale({1, 1, 1});
        // Still in its delay: the start value is read at the jump.
        TweenHandle h = Tween::Scale(t, 3.0f, 1.0f).SetDelay(5).SetLoops(2, LoopType::Restart).OnComplete(countComplete);
        // Only 0.125 s of the 5 s delay has passed, so the tween has not begun when it is
        // completed.
        backend.RunFrame();
        h.Complete(withCallbacks);
        EXPECT_EQ(t->localScale(), Vector3(3, 3, 3));
        EXPECT_EQ(completed, withCallbacks ? 1 : 0);
        EXPECT_FALSE(h.IsActive());
        backend.RunFrames(3);
        EXPECT_EQ(completed, withCallbacks ? 1 : 0) << "nothing more after the jump";
    }
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartValueIsReadWhenItEnds) {
    // The delay takes two frames. The third is the first to move: a quarter of the way from 6 to
    // 10 is 7. Had the start been read at creation, it would be 2.5.
    Tween::LocalMove(t, {10, 0, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f).OnComplete(countComplete);
    backend.RunFrame();
    t->SetLocalPosition({6, 0, 0});  // moved by someone else while the tween waits
    backend.RunFrame();
    EXPECT_EQ(t->localPosition(), Vector3(6, 0, 0)) << "the delay has just run out";
    backend.RunFrame();
    EXPECT_FLOAT_EQ(t->localPosition().x, 7.0f) << "runs from where the object was when it started";
    backend.RunFrames(3);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(t->localPosition().x, 10.0f);
}

TEST_F(TweenTest, RestartAndYoyoLoops) {
    // Four frames make a loop, so six are one and a half. Restart is then halfway up and yoyo
    // halfway back, both at 2. An even number of yoyo loops ends at the start, hence 0.
    struct Case {
        LoopType type;
        int loops;
        float xAfterOneAndAHalfLoops;
        float xAtEnd;
    };
    for (const Case& c : {Case{LoopType::Restart, 3, 2, 4}, Case{LoopType::Yoyo, 2, 2, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        completed = steps = 0;
        t->SetLocalPosition({0, 0, 0});
        Tween::LocalMoveX(t, 4, 0.5f)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnStepComplete(countStep)
            .OnComplete(countComplete);
        backend.RunFrames(6);
        EXPECT_FLOAT_EQ(t->localPosition().x, c.xAfterOneAndAHalfLoops);
        EXPECT_EQ(steps, 1);
        // Brings the total to one frame short of the end: 6 + 5 = 11 of 12 for three loops, 6 + 1
        // = 7 of 8 for two.
        backend.RunFrames(4 * c.loops - 7);
        EXPECT_EQ(completed, 0);
        backend.RunFrame();
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(completed, 1);
        EXPECT_FLOAT_EQ(t->localPosition().x, c.xAtEnd);
    }
    // Forever: keeps stepping and never completes.
    TweenHandle endless = Tween::LocalMoveX(t, 1, 0.25f).SetLoops(-1, LoopType::Yoyo).OnStepComplete(countStep);
    steps = completed = 0;
    // 40 frames are 5 s, or twenty loops of 0.25 s.
    backend.RunFrames(40);
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(endless.CompletedLoops(), 20);
    EXPECT_TRUE(endless.IsActive());
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, LoopsTooShortToMeasureStepOncePerFrame) {
    // Dividing a frame by these durations gives no finite count, or about 1.25 million loops for
    // 1e-7. Each frame must count one step instead of trying to catch up.
    for (float duration : {0.0f, 1e-7f}) {
        SCOPED_TRACE(duration);
        steps = 0;
        TweenHandle h = Tween::LocalMoveX(t, 1, duration).SetLoops(-1).OnStepComplete(countStep);
        backend.RunFrames(3);
        EXPECT_EQ(steps, 3);
        // A jump far ahead must not end a tween that loops forever.
        h.Goto(100);
        EXPECT_TRUE(h.IsActive());
        h.Kill();
    }
}

TEST_F(TweenTest, TimeScaleZeroStopsGameTimeTweensButNotRealTimeOnes) {
    GameObject* other = GameObject::Create("other");
    TweenHandle game = Tween::Move(t, {1, 0, 0}, 0.5f);
    // SetUpdate(true) makes this tween follow real time, so a game time scale of 0 does not hold
    // it.
    TweenHandle real = Tween::Move(other->transform(), {1, 0, 0}, 0.5f).SetUpdate(true).OnComplete(countComplete);
    Time::SetTimeScale(0);
    backend.RunFrames(4);
    EXPECT_EQ(t->position(), Vector3::Zero());
    // Held by game time is not the same as paused: the tween still counts as playing and goes on
    // once the scale returns to 1.
    EXPECT_TRUE(game.IsPlaying());
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(real.IsActive());
    EXPECT_EQ(other->transform()->position(), Vector3(1, 0, 0));

    Time::SetTimeScale(1);
    backend.RunFrames(4);
    EXPECT_EQ(t->position(), Vector3(1, 0, 0));
}

TEST_F(TweenTest, OwnTimeScalePauseAndGoto) {
    // At double speed each frame counts 0.25 s, so two frames reach half of 8.
    TweenHandle h = Tween::LocalMoveX(t, 8, 1.0f).SetEase(Ease::Linear).SetTimeScale(2).OnComplete(countComplete);
    backend.RunFrames(2);
    EXPECT_FLOAT_EQ(t->localPosition().x, 4.0f);
    h.Pause();
    backend.RunFrames(2);
    EXPECT_FLOAT_EQ(t->localPosition().x, 4.0f);
    EXPECT_FALSE(h.IsPlaying());
    // The position is in the tween's own time, not divided by its time scale: 0.25 of 1 s gives 2.
    // Three more frames of 0.25 s then finish it.
    h.Goto(0.25f);
    EXPECT_FLOAT_EQ(t->localPosition().x, 2.0f) << "goto applies at once, also while paused";
    h.Play();
    backend.RunFrames(3);
    EXPECT_EQ(completed, 1);

    // Goto past the end parks on the end value; the next frame completes it.
    TweenHandle g = Tween::LocalMoveX(t, 0, 0.5f).SetLoops(2).OnComplete(countComplete);
    // Two loops last 1 s in all, so 7 is well past the end. The value is set at once, but the
    // callback waits for the next frame.
    g.Goto(7);
    EXPECT_FLOAT_EQ(t->localPosition().x, 0.0f);
    EXPECT_EQ(completed, 1);
    backend.RunFrame();
    EXPECT_EQ(completed, 2);
}

TEST_F(TweenTest, EveryEaseStartsAtZeroAndEndsAtOneAndBackCurvesLeaveTheRange) {
    // Walks the enumerators by number, so they must stay contiguous, and an ease added after
    // InOutBounce would not be covered.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(ApplyEase(static_cast<Ease>(e), 0.0f), 0.0f);
        EXPECT_EQ(ApplyEase(static_cast<Ease>(e), 1.0f), 1.0f);
        // Inputs outside 0 to 1 are clamped, so a frame that runs past the duration cannot
        // overshoot the end value.
        EXPECT_EQ(ApplyEase(static_cast<Ease>(e), -2.0f), 0.0f);
        EXPECT_EQ(ApplyEase(static_cast<Ease>(e), 3.0f), 1.0f);
    }
    EXPECT_GT(ApplyEase(Ease::OutBack, 0.7f), 1.05f);
    EXPECT_LT(ApplyEase(Ease::InBack, 0.3f), -0.05f);
    EXPECT_GT(ApplyEase(Ease::OutQuad, 0.5f), 0.5f) << "out-quad runs ahead of linear";
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);

    // The put-down pop: 1.3 back to 1 with back-out dips below 1 on the way.
    World fine;
    // The fixture's 1/8 s step would take only two frames for this tween and miss the dip.
    HeadlessBackend fineBackend(fine, 0.01);
    Transform* car = GameObject::Create("car")->transform();
    car->SetLocalScale({1.3f, 1.3f, 1.3f});
    Tween::Scale(car, 1.0f, 0.25f).SetEase(Ease::OutBack);
    float lowest = 2;
    // 26 frames are 0.26 s, one more than the 0.25 s tween needs. The change is 0.3, and a tenth
    // of it below 1 gives 0.97.
    for (int i = 0; i < 26; ++i) {
        fineBackend.RunFrame();
        lowest = std::min(lowest, car->localScale().x);
    }
    EXPECT_NEAR(lowest, 0.97f, 0.002f) << "back-out overshoots by a tenth of the change";
    EXPECT_FLOAT_EQ(car->localScale().x, 1.0f);
}

TEST_F(TweenTest, PunchSwingsOutAndReturnsToTheStart) {
    World fine;
    HeadlessBackend fineBackend(fine, 0.005);
    for (float elasticity : {1.0f, 0.0f}) {
        SCOPED_TRACE(elasticity);
        Transform* item = GameObject::Create("item")->transform();
        item->SetLocalScale({2, 2, 2});
        Tween::PunchScale(item, {0.1f, 0.1f, 0.1f}, 0.4f, 10, elasticity).OnComplete(countComplete);
        float highest = 0, lowest = 10;
        // 80 frames of 0.005 s cover exactly the 0.4 s of the punch, so the last one must land
        // back on 2.
        for (int i = 0; i < 80; ++i) {
            fineBackend.RunFrame();
            highest = std::max(highest, item->localScale().x);
            lowest = std::min(lowest, item->localScale().x);
        }
        EXPECT_NEAR(highest, 2.1f, 0.002f) << "the first swing reaches the full punch";
        if (elasticity == 0)
            EXPECT_GE(lowest, 2.0f) << "no back-swing without elasticity";
        else
            EXPECT_LT(lowest, 1.95f) << "swings back past the start";
        EXPECT_EQ(item->localScale(), Vector3(2, 2, 2));
    }
    // One completion for each elasticity.
    EXPECT_EQ(completed, 2);
}

TEST_F(TweenTest, ShakeStaysWithinItsStrengthAndEndsAtTheStart) {
    World fine;
    HeadlessBackend fineBackend(fine, 0.002);
    Transform* line = GameObject::Create("end line")->transform();
    Tween::ShakeScale(line, 0.5f, 0.2f, 10, 90, true);
    float widest = 0;
    for (int i = 0; i < 250; ++i) {
        fineBackend.RunFrame();
        // A new object starts at scale one, so this is the distance from the start.
        Vector3 offset = line->localScale() - Vector3::One();
        EXPECT_LE(std::abs(offset.x), 0.2f + 1e-5f);
        EXPECT_LE(std::abs(offset.y), 0.2f + 1e-5f);
        widest = std::max(widest, std::max(std::abs(offset.x), std::abs(offset.y)));
    }
    // Without this, a shake that never moved would pass the upper limits above.
    EXPECT_GT(widest, 0.05f) << "it did shake";
    EXPECT_EQ(fine.tweens().ActiveCount(), 0u);
    EXPECT_EQ(line->localScale(), Vector3::One());
}

TEST_F(TweenTest, TweensEndSilentlyWithTheirDestroyedOwner) {
    // The fade targets a component, not a transform; it must still end when the object holding
    // that component is destroyed.
    CanvasGroup* panel = GameObject::Create("panel")->AddComponent<CanvasGroup>();
    TweenHandle move = Tween::Move(t, {5, 0, 0}, 1.0f).OnComplete(countComplete);
    TweenHandle fade = Tween::Fade(panel, 0.0f, 1.0f).OnComplete(countComplete);
    backend.RunFrame();
    GameObject::Destroy(box);
    GameObject::Destroy(panel->gameObject());
    backend.RunFrames(20);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(world.tweens().ActiveCount(), 0u);
    // A null target gives a handle that is simply inactive, not a crash.
    EXPECT_FALSE(Tween::Move(nullptr, {1, 1, 1}, 1.0f).IsActive());
}

TEST_F(TweenTest, FinishingEveryTweenOfAnObject) {
    GameObject* other = GameObject::Create("other");
    Tween::LocalMove(t, {1, 2, 0}, 1.0f).OnComplete(countComplete);
    // Still waiting in its delay when it is completed, and its callback adds a tween to the same
    // object while that object's tweens are being finished.
    Tween::Scale(t, 0.0f, 1.0f).SetDelay(2).OnComplete([this] {
        ++completed;
        Tween::Scale(t, 1.0f, 0.25f);  // an effect that chains on the same object keeps running
    });
    TweenHandle elsewhere = Tween::Move(other->transform(), {9, 9, 0}, 1.0f).OnComplete(countComplete);
    backend.RunFrame();

    // Two, not three: the tween started by the callback is not swept up by the same call. It and
    // the other object's tween are the two still active.
    EXPECT_EQ(Tween::Complete(t, true), 2);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(t->localPosition(), Vector3(1, 2, 0));
    EXPECT_EQ(t->localScale(), Vector3::Zero());
    EXPECT_TRUE(elsewhere.IsActive());
    EXPECT_EQ(world.tweens().ActiveCount(), 2u);

    // The game object reaches the same tweens as its transform did above. Only the chained one is
    // left on it, so a second call finds none.
    EXPECT_EQ(Tween::Kill(box), 1);
    EXPECT_EQ(Tween::Kill(box), 0);
    backend.RunFrames(10);
    EXPECT_EQ(t->localScale(), Vector3::Zero()) << "the chained effect was killed";
    EXPECT_EQ(completed, 3) << "only the other object's tween completed";
}

TEST_F(TweenTest, ChainedMovesStartedFromCallbacksRunBackToBack) {
    // The merge animation: out to x + 1 in 0.25 s, then back in 0.25 s, 0.5 s in all.
    t->SetLocalPosition({2, 0, 0});
    Tween::LocalMove(t, {3, 0, 0}, 0.25f).SetEase(Ease::Linear).OnComplete([this] {
        Tween::LocalMove(t, {2, 0, 0}, 0.25f).SetEase(Ease::Linear).OnComplete(countComplete);
    });
    // Two frames finish the way out, and its callback starts the way back within that same frame.
    backend.RunFrames(2);
    EXPECT_EQ(t->localPosition(), Vector3(3, 0, 0));
    EXPECT_EQ(world.tweens().ActiveCount(), 1u) << "the way back was made in the callback";
    backend.RunFrame();
    EXPECT_FLOAT_EQ(t->localPosition().x, 2.5f) << "the way back takes the very next frame, no idle frame between";
    EXPECT_EQ(completed, 0);
    backend.RunFrame();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(t->localPosition(), Vector3(2, 0, 0));
}

TEST_F(TweenTest, FloatFadeAndFillTweens) {
    GameObject* hud = GameObject::Create("hud");
    CanvasGroup* group = hud->AddComponent<CanvasGroup>();
    SpriteRenderer* sprite = hud->AddComponent<SpriteRenderer>();
    Image* bar = hud->AddComponent<Image>();
    bar->fillAmount = 0.25f;
    float speed = 0;
    Tween::Fade(group, 0.0f, 0.5f).SetEase(Ease::Linear);
    Tween::Fade(sprite, 0.5f, 0.5f).SetEase(Ease::Linear);
    Tween::Fill(bar, 0.75f, 0.5f).SetEase(Ease::Linear);
    // A plain float has no owner of its own, so the hud is passed as the object the tween belongs
    // to. Both lambdas refer to the local speed, which must outlive the tween.
    Tween::To(hud, [&] { return speed; }, [&](float v) { speed = v; }, 1.5f, 0.5f).SetEase(Ease::Linear);
    // Halfway through all four: 1 to 0 gives 0.5, 1 to 0.5 gives 0.75, 0.25 to 0.75 gives 0.5, and
    // 0 to 1.5 gives 0.75.
    backend.RunFrames(2);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.75f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.5f);
    EXPECT_FLOAT_EQ(speed, 0.75f);
    backend.RunFrames(2);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.5f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.75f);
    EXPECT_FLOAT_EQ(speed, 1.5f);
}

TEST(TweenHandleTest, HandlesOutlivingTheirWorldAreInert) {
    TweenHandle h;
    {
        World world;
        h = Tween::Move(GameObject::Create("a")->transform(), {1, 0, 0}, 1.0f);
        EXPECT_TRUE(h.IsActive());
    }
    // A new world is alive when the old handle is used, so the handle must not be taken for one of
    // its tweens, and calls through it must do nothing.
    World next;
    EXPECT_FALSE(h.IsActive());
    h.SetEase(Ease::InBack).Kill();
    EXPECT_FALSE(TweenHandle{}.IsActive());
}

}  // namespace
