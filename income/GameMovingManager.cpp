/*
 * Sends cars round a closed track on the globe and pays for each lap. A registered car gets a
 * looping path tween whose step callback computes, shows and credits the payout, and a second
 * tween that eases the first one's time scale towards _Speed. Four parallel lists hold the car,
 * its data and both tweens under one index, so they must grow and shrink together. SpeedUp events
 * change _Speed and restart the easing, while Update and LateUpdate turn the globes.
 */
#include "income/GameMovingManager.h"

#include <algorithm>
#include <cmath>

#include "board/GameManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "frame/ActionManagerExtension.h"
#include "frame/Contains.h"
#include "income/EarningManager.h"
#include "income/SpeedUpManager.h"
#include "state/PlayerData.h"
#include "ui/SoundManagerExtension.h"

using ActionEnums::ActionID;

namespace {

constexpr float kStartScale = 1.3f;       // a car joining the loop pops from this scale
constexpr float kPopSeconds = 0.25f;
// Two whole turns, so wrapping does not change the pose: 719 + 3 = 722 becomes 2.
constexpr float kAngleWrap = 720;         // globe angles are kept below this on pause
constexpr float kTextShiftMin = 0.25f;    // the payout text starts left of the finish line
constexpr float kTextShiftMax = 0.5f;

// Registering and removing both build their callback here, so the two bind the same object and
// method.
ActionCallback SpeedUpCallback(GameMovingManager* self) {
    return ActionCallback::Bind(self, &GameMovingManager::HandleSpeedUp);
}

}  // namespace

void GameMovingManager::Awake() { Singleton<GameMovingManager>::Awake(); }

void GameMovingManager::Start() { SetUp(); }

void GameMovingManager::SetUp() {
    // Start and RegisterMoving both call this, and whichever comes first does the work; a car can
    // thus join before Start has run. The later call must not register the listener twice.
    if (isSetUp_) return;
    isSetUp_ = true;
    _PositionPath.clear();
    _PositionPath.reserve(_TransformsPathMoving.size());
    for (const engine::Ref<engine::GameObject>& point : _TransformsPathMoving) {
        if (engine::GameObject* object = point.get())
            _PositionPath.push_back(object->transform()->localPosition());
        else
            engine::LogError("GameMovingManager: a path point is missing");
    }
    // Only logged here; RegisterMoving is what refuses cars on so short a track.
    if (_PositionPath.size() < 2) engine::LogError("GameMovingManager: the track needs at least two path points");
    Contains::StartIndexPoint = _StartIndexPoint;

    if (IsRegisteredInstance()) {
        ActionManagerExtension::RegisterActionEvent(this, ActionID::SpeedUp, SpeedUpCallback(this));
        // Remembered so that OnDestroy removes the listener only if it was added.
        isListening_ = true;
    }
    _Speed = 1;
    // The angles start from the pose in the scene, so the globes do not jump on the first frame.
    if (transform_earth) euler_angle_earth = transform_earth->transform()->localEulerAngles();
    if (transform_planet) euler_angle_planet = transform_planet->transform()->localEulerAngles();
    if (transform_moon) euler_angle_moon = transform_moon->transform()->localEulerAngles();
    // A boost may already be running at this point, and its event may have been posted before this
    // object was listening.
    OnSpeedUp(IsSpeedUpRunning());
}

void GameMovingManager::Update() {
    delta_time = static_cast<float>(engine::Time::deltaTime());
    // Kept below 720 degrees every frame too: a game left running for days would
    // otherwise grow the angles until a frame's step no longer changes the float.
    euler_angle_earth.z = std::fmod(euler_angle_earth.z + kEarthDegreesPerSecond * delta_time, kAngleWrap);
    euler_angle_planet.z = std::fmod(euler_angle_planet.z + kPlanetDegreesPerSecond * delta_time, kAngleWrap);
    euler_angle_moon.z = std::fmod(euler_angle_moon.z + kMoonDegreesPerSecond * delta_time, kAngleWrap);
}

void GameMovingManager::LateUpdate() {
    // Update only advances the stored angles; they reach the transforms here, in the later phase
    // of the frame.
    if (transform_earth) transform_earth->transform()->SetLocalEulerAngles(euler_angle_earth);
    if (transform_planet) transform_planet->transform()->SetLocalEulerAngles(euler_angle_planet);
    if (transform_moon) transform_moon->transform()->SetLocalEulerAngles(euler_angle_moon);
}

void GameMovingManager::OnApplicationPause(bool paused) {
    if (!paused) return;
    euler_angle_earth.z = std::fmod(euler_angle_earth.z, kAngleWrap);
    euler_angle_planet.z = std::fmod(euler_angle_planet.z, kAngleWrap);
    euler_angle_moon.z = std::fmod(euler_angle_moon.z, kAngleWrap);
    // Written out at once, so the wrapped angles are in the transforms without waiting for the
    // next frame.
    LateUpdate();
}

void GameMovingManager::OnDestroy() {
    if (isListening_) ActionManagerExtension::RemoveActionEvent(this, ActionID::SpeedUp, SpeedUpCallback(this));
    isListening_ = false;
    // The tweens are killed before the lists are cleared, because clearing first would drop the
    // handles needed to stop them and a lap could still complete.
    for (size_t i = 0; i < _TweenObject.size(); ++i) {
        _TweenObject[i].Kill();
        _TimeScaleTween[i].Kill();
    }
    _IMovingObject.clear();
    _TweenObject.clear();
    _INodeData.clear();
    _TimeScaleTween.clear();
    Singleton<GameMovingManager>::OnDestroy();
}

int GameMovingManager::IndexOf(const IMoving* car) const {
    auto found = std::find(_IMovingObject.begin(), _IMovingObject.end(), car);
    return found == _IMovingObject.end() ? -1 : static_cast<int>(found - _IMovingObject.begin());
}

engine::TweenHandle GameMovingManager::GetTween(const IMoving* car) const {
    const int index = IndexOf(car);
    // An unknown car gets a default handle, not an error.
    return index < 0 ? engine::TweenHandle{} : _TweenObject[static_cast<size_t>(index)];
}

bool GameMovingManager::RegisterMoving(IMoving* car, const ItemNodeData* itemNodeData, int indexPoint, float time) {
    // A car already on the track is refused, which keeps one entry per car and lets IndexOf find
    // the right one.
    if (!car || IndexOf(car) >= 0) return false;
    SetUp();
    engine::Transform* carTransform = car->GetTransform();
    // All refusals come before the first push, so a failed call leaves the four lists at equal
    // length.
    if (!carTransform || !transform_earth || _PositionPath.size() < 2) {
        engine::LogError("GameMovingManager: no track to put a car on");
        return false;
    }
    _IMovingObject.push_back(car);
    _INodeData.push_back(itemNodeData);

    // The cars become children of the earth, so the path is followed in its local space and they
    // are carried along as it turns.
    carTransform->SetParent(transform_earth->transform(), false);
    carTransform->SetLocalPosition(_PositionPath.front());

    // The catalogue entry outlives the motion; the controller may not, so look it up.
    engine::TweenHandle motion =
        engine::Tween::LocalPath(carTransform, _PositionPath, time, kPathResolution)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Restart)
            .SetOrientToPath(true)
            .OnStepComplete([itemNodeData] {
                GameMovingManager* track = GameMovingManager::Instance();
                if (track && itemNodeData) track->OnLapCompleted(*itemNodeData);
            });

    carTransform->SetLocalScale({kStartScale, kStartScale, kStartScale});
    engine::Tween::Scale(carTransform, 1.0f, kPopSeconds).SetEase(engine::Ease::OutBack);

    // A negative index means no saved place: a random waypoint and a random delay keep cars that
    // join together from running on top of each other. An index of 0 or more is used as given.
    if (indexPoint < 0) {
        motion.GotoWaypoint(engine::Random::Range(0, static_cast<int>(_PositionPath.size())));
        motion.SetDelay(engine::Random::Range(0.0f, kMaxStartDelay));
    } else {
        motion.GotoWaypoint(indexPoint);
    }
    _TweenObject.push_back(motion);
    // An empty handle holds the place, since EaseTimeScale kills and then replaces the entry at
    // this index. From 0, the car speeds up from standstill.
    _TimeScaleTween.emplace_back();
    EaseTimeScale(_TweenObject.size() - 1, 0);

    // A car that joins during a boost missed the OnSpeedUp call, so its effect is set here.
    if (_IsSpeedUp)
        car->EnableFx();
    else
        car->DisableFx();
    return true;
}

void GameMovingManager::UnRegisterMoving(IMoving* car) {
    const int found = IndexOf(car);
    if (found < 0) return;
    const size_t index = static_cast<size_t>(found);
    // Both tweens are stopped before their handles are erased. The same offset is then removed
    // from each list; leaving one out would pair later cars with the wrong data and motion.
    _TweenObject[index].Kill();
    _TimeScaleTween[index].Kill();
    _IMovingObject.erase(_IMovingObject.begin() + found);
    _TweenObject.erase(_TweenObject.begin() + found);
    _INodeData.erase(_INodeData.begin() + found);
    _TimeScaleTween.erase(_TimeScaleTween.begin() + found);
    car->DisableFx();
}

void GameMovingManager::EaseTimeScale(size_t index, float from) {
    engine::TweenHandle motion = _TweenObject[index];
    // The former ease is stopped first, or two tweens would write the same time scale.
    _TimeScaleTween[index].Kill();
    // A negative value keeps the present scale, so a boost that begins or ends in mid-ease carries
    // on from there without a jump.
    if (from >= 0) motion.SetTimeScale(from);
    engine::Object* owner = nullptr;
    if (engine::Transform* carTransform = _IMovingObject[index]->GetTransform()) owner = carTransform->gameObject();
    // The callbacks capture the motion's handle, not its index, because indices shift when another
    // car leaves.
    _TimeScaleTween[index] =
        engine::Tween::To(
            owner, [motion] { return motion.timeScale(); }, [motion](float scale) { motion.SetTimeScale(scale); },
            _Speed, kSpeedEaseSeconds)
            .SetEase(engine::Ease::Linear);
}

void GameMovingManager::OnSpeedUp(bool on) {
    // Set before the loop at the end, as EaseTimeScale takes _Speed as its target.
    _Speed = on ? kSpeedUp : 1.0f;
    for (IMoving* car : _IMovingObject) {
        if (on)
            car->EnableFx();
        else
            car->DisableFx();
    }
    _IsSpeedUp = on;
    for (size_t i = 0; i < _TweenObject.size(); ++i) EaseTimeScale(i, -1);
}

void GameMovingManager::HandleSpeedUp(const ActionParam& param) { OnSpeedUp(UnboxBool(param)); }

void GameMovingManager::GetLapEarning(const ItemNodeData& entry, double& value, int& unit) {
    // Single-precision product and power, as the catalogue values are floats.
    const float lap = entry.ProfitPerSec * entry.PerCircleTime;
    const int upgrades = PlayerData::GetNumberUpgradeItemProfitCoefficient(entry.Level);
    const float growth = std::pow(entry.ProfitPerUpgradeCoefficient, static_cast<float>(upgrades));
    value = static_cast<double>(lap) * static_cast<double>(growth);
    unit = entry.ProfitPerSecUnit;
}

void GameMovingManager::OnLapCompleted(const ItemNodeData& entry) {
    double value = 0;
    int unit = 0;
    GetLapEarning(entry, value, unit);
    // The bonus goes in once, before both uses, so the text shows the very amount that is
    // credited; UpdateEarning adds it without growing it again.
    ApplyRealEarning(value, unit);
    ShowLapEffects(value, unit);
    CreditLap(value, unit);
    SoundManagerExtension::PlayAudioSound(this, SoundId::ExploseGold);
}

void GameMovingManager::ShowLapEffects(double value, int unit) {
    GameManager* board = GameManager::Instance();
    // With no board only the effects are skipped; OnLapCompleted still credits the lap.
    if (!board) return;
    board->ShakeEndLine();
    board->ShakeCoins();
    board->FxExploseGold();
    engine::Vector3 at = board->GetPositionEndLine();
    // The random shift keeps the texts of successive laps from starting at the same spot.
    at.x -= engine::Random::Range(kTextShiftMin, kTextShiftMax);
    at = NextPayoutText(at);
    board->FxDisplayGold(at.x, at.y, at.z, EarningManager::ShortCashText(value, unit));
}

void GameMovingManager::ApplyRealEarning(double& value, int& unit) {
    // Without the controller the amount keeps its plain lap value, and CreditLap then credits
    // nothing.
    if (const EarningManager* earning = EarningManager::Instance()) earning->GetRealEarning(value, unit);
}

void GameMovingManager::CreditLap(double value, int unit) {
    if (EarningManager* earning = EarningManager::Instance()) earning->UpdateEarning(value, unit);
}

bool GameMovingManager::IsSpeedUpRunning() {
    // Without the controller, or before its start-up, it posts SpeedUp itself later.
    const SpeedUpManager* speedUp = SpeedUpManager::Instance();
    return speedUp && speedUp->IsRunning();
}
