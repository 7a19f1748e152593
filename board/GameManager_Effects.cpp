// Short board animations and the effects of lap payouts. Each effect first finishes
// what still runs on the same object, so a new one never stacks on an old one.
#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "frame/PoolEnums.h"
#include "frame/PoolExtension.h"
#include "state/Vector.h"

namespace {

// Wraps an optional callback so tween completions can run it unconditionally.
std::function<void()> OrNothing(std::function<void()> callback) {
    // Calling an empty std::function throws, so an empty one is replaced by a function that does
    // nothing.
    if (callback) return callback;
    return [] {};
}

}  // namespace

// With no target nothing happens and the callback is not run either, unlike FxMergeTwo and
// FxStarsExp, which still report completion.
void GameManager::FxMoveNode(engine::Vector3 position, engine::Transform* target, std::function<void()> onCompleted) {
    if (!target) return;
    engine::Tween::Complete(target, true);
    engine::Tween::Move(target, position, 0.1f).OnComplete(OrNothing(std::move(onCompleted)));
}

void GameManager::FxPutNode(engine::Transform* target, std::function<void()> onCompleted) {
    if (!target) return;
    engine::Tween::Complete(target, true);
    // Set after the old tween is finished, since finishing it would write its own end scale over
    // this one. The item starts at 1.3 and settles at 1.
    target->SetLocalScale({1.3f, 1.3f, 1.3f});
    engine::Tween::Scale(target, 1.0f, 0.25f).SetEase(engine::Ease::OutBack).OnComplete(OrNothing(std::move(onCompleted)));
}

void GameManager::FxTapNode(engine::Transform* target, std::function<void()> onCompleted) {
    FxPutNode(target, std::move(onCompleted));
}

// Grows the object from nothing to full size; OutBack carries it slightly past 1 before it
// settles.
void GameManager::FxAppear(engine::Transform* target, std::function<void()> onCompleted) {
    if (!target) return;
    engine::Tween::Complete(target, true);
    target->SetLocalScale(engine::Vector3::Zero());
    engine::Tween::Scale(target, 1.0f, 0.25f).SetEase(engine::Ease::OutBack).OnComplete(OrNothing(std::move(onCompleted)));
}

// Shrinks from the present scale and leaves the object at zero, still active. Whatever should
// follow belongs in the callback.
void GameManager::FxDeAppear(engine::Transform* target, std::function<void()> onCompleted) {
    if (!target) return;
    engine::Tween::Complete(target, true);
    engine::Tween::Scale(target, 0.0f, 0.25f).SetEase(engine::Ease::InBack).OnComplete(OrNothing(std::move(onCompleted)));
}

void GameManager::FxMergeTwo(engine::Vector3 position, engine::Transform* first, engine::Transform* second,
                             std::function<void()> onCompleted) {
    // Completion is reported at once when one item is missing, so a caller waiting for it is not
    // left hanging.
    if (!first || !second) {
        if (onCompleted) onCompleted();
        return;
    }
    engine::Tween::Complete(first, true);
    engine::Tween::Complete(second, true);
    first->SetLocalPosition(position);
    second->SetLocalPosition(position);
    const float x = position.x;
    engine::Tween::LocalMoveX(first, x - 1, 0.2f).OnComplete([first, x] { engine::Tween::LocalMoveX(first, x, 0.2f); });
    auto done = OrNothing(std::move(onCompleted));
    // Both items take the same time, so only the way back of the second one carries the callback.
    engine::Tween::LocalMoveX(second, x + 1, 0.2f).OnComplete([second, x, done] {
        engine::Tween::LocalMoveX(second, x, 0.2f).OnComplete(done);
    });
}

void GameManager::FxStarsExp(engine::Vector3 start, engine::Vector3 end, std::function<void()> onCompleted) {
    engine::GameObject* star = PoolExtension::GetPool(PoolEnums::PoolId::FxStarExp, false);
    // No star to fly, but the caller still gets its completion, without the firework.
    if (!star) {
        if (onCompleted) onCompleted();
        return;
    }
    // Placed before it is activated, so it does not show up at the spot where it was last used.
    star->transform()->SetPosition(start);
    star->SetActive(true);
    // The star may be destroyed during its half second of flight, so the completion holds a Ref
    // and tests it before giving the star back to the pool.
    engine::Ref<engine::GameObject> starRef = star;
    auto done = OrNothing(std::move(onCompleted));
    engine::Tween::Move(star->transform(), end, 0.5f).OnComplete([this, starRef, end, done] {
        done();
        if (engine::GameObject* arrived = starRef.get()) PoolExtension::SetPool(PoolEnums::PoolId::FxStarExp, arrived);
        InstanceFxFireWork(end);
    });
}

void GameManager::FXSunshine(engine::Vector3 position) {
    engine::GameObject* sunshine = PoolExtension::GetPool(PoolEnums::PoolId::FxSunshine, false);
    if (!sunshine) return;
    sunshine->transform()->SetPosition(position);
    sunshine->SetActive(true);
}

void GameManager::FxShakeScale(engine::Transform* target) {
    if (!target) return;
    // A punch swings around the scale it starts from, so a running tween is brought to its end
    // first.
    engine::Tween::Complete(target, true);
    engine::Tween::PunchScale(target, Vector::Vector3PunchScale, 0.2f, 10, 1);
}

void GameManager::ShakeEndLine() {
    engine::GameObject* line = _TransformEndLine.get();
    if (!line) return;
    // The clip is preferred and restarted from the beginning; the tween below serves only a line
    // without an animation.
    if (engine::ClipAnimation* animation = _AnimationEndLine.get()) {
        if (animation->isPlaying()) animation->Stop();
        animation->Play(animation->clip);
        return;
    }
    // Back to full size first, so a shake that interrupts another does not start from a
    // half-shaken scale.
    line->transform()->SetLocalScale(engine::Vector3::One());
    engine::Tween::Kill(line->transform());
    engine::Tween::ShakeScale(line->transform(), 0.2f, 0.2f, 10, 90, true);
}

void GameManager::ShakeCoins() {
    if (engine::ClipAnimation* animation = _AnimationCoin.get()) {
        // Stopped first so that payouts in quick succession each restart the clip.
        animation->Stop();
        animation->Play(animation->clip);
    }
}

void GameManager::FxExploseGold() {
    if (engine::ParticleEffect* effect = _FxExploseGold.get()) effect->Play();
}
