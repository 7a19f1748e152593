#pragma once
// The track controller: a closed loop of path points on a slowly turning globe.
// Running cars (IMoving) are children of the globe and follow the loop in its local
// space; each completed loop pays one lap. Also turns the two decorative globes and
// switches every running car between normal speed and speed-up.
//
// Talks to: EarningManager (lap payout), GameManager (finish-line effects and the
// payout text), the HUD's top bar (payout texts stay under it), the sound manager, and
// the action bus (listens to SpeedUp). Absent controllers are skipped.
//
// Files: GameMovingManager.cpp (loop, speed, lap payout), GameMovingManager_Payout.cpp
// (where the payout texts go).
#include <limits>
#include <string>
#include <vector>

#include "board/ItemNodeData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/tween/TweenHandle.h"
#include "frame/ActionParam.h"
#include "frame/Singleton.h"

namespace engine {
class Transform;
}

// A car that can run on the track.
class IMoving {
public:
    virtual ~IMoving() = default;
    // Puts the car on the loop at path point `indexPoint` (< 0: a random point).
    virtual void Register(int indexPoint) = 0;
    // Takes the car off the loop (Stop and UnRegister do the same).
    virtual void Stop() = 0;
    virtual void UnRegister() = 0;
    // Starts / stops the speed trail.
    virtual void EnableFx() = 0;
    virtual void DisableFx() = 0;
    virtual engine::Transform* GetTransform() = 0;
};

class GameMovingManager : public Singleton<GameMovingManager> {
public:
    GameMovingManager() = default;
    GameMovingManager(const GameMovingManager&) = delete;
    GameMovingManager& operator=(const GameMovingManager&) = delete;

    static constexpr float kSpeedUp = 1.5f;            // time scale of the loop while speed-up runs
    static constexpr float kSpeedEaseSeconds = 0.25f;  // time to reach a new time scale
    static constexpr int kPathResolution = 20;         // curve samples per path segment
    static constexpr float kEarthDegreesPerSecond = 3;
    static constexpr float kPlanetDegreesPerSecond = -1;
    static constexpr float kMoonDegreesPerSecond = -2;
    static constexpr float kMaxStartDelay = 0.5f;      // restored cars start within this (seconds)

    // Registers the singleton.
    void Awake() override;
    // Reads the path and the globes (once) and starts listening to SpeedUp.
    void Start() override;
    // Turns the globes' angles by the frame time (kept below 720 degrees).
    void Update() override;
    // Applies the globes' angles after every other update.
    void LateUpdate() override;
    // On pause keeps every globe angle below 720 degrees.
    void OnApplicationPause(bool paused) override;
    // Stops listening to SpeedUp and stops every path motion.
    void OnDestroy() override;

    // Reads the path points and the globes and joins the bus; runs once, at Start or at
    // the first RegisterMoving when the board starts first.
    void SetUp();

    // Puts `car` on the loop with one lap lasting `time` seconds at speed 1. False (and
    // nothing changes) while that car runs, or without a globe or two path points.
    bool RegisterMoving(IMoving* car, const ItemNodeData* itemNodeData, int indexPoint, float time);
    // Takes `car` off the loop; ignored if it is not running.
    void UnRegisterMoving(IMoving* car);
    // Switches the speed of every running car (the SpeedUp handler takes a bool).
    void OnSpeedUp(bool on);
    void HandleSpeedUp(const ActionParam& param);
    // True when at least one car runs.
    bool IsMovingCars() const { return !_IMovingObject.empty(); }
    int GetMovingCount() const { return static_cast<int>(_IMovingObject.size()); }
    // The path motion of `car`; an inert handle when it does not run.
    engine::TweenHandle GetTween(const IMoving* car) const;

    // Pays one completed lap of a car of `entry`: the amount, the finish-line effects,
    // the payout text, the credit and the sound.
    void OnLapCompleted(const ItemNodeData& entry);
    // One lap's worth of the car's per-second profit grown by its shop upgrades, before
    // bonus and multipliers (not raised to normal form).
    static void GetLapEarning(const ItemNodeData& entry, double& value, int& unit);

    // A payout text still rising: where it started and when (game seconds).
    struct RisingText {
        engine::Vector3 start;
        double shownAt = 0;
    };
    // The room payout texts have: the top their rise must end under, the floor they
    // are never pushed below (world y), the size one text is taken to cover and how
    // it rises (FXCoin: one unit in half a second, easing out).
    struct PayoutRoom {
        float top = 0;
        float bottom = 0;
        float lineHeight = 0.55f;  // world units
        float width = 1.6f;        // world units
        float rise = 1;            // world units
        float riseSeconds = 0.5f;
    };
    // Where a payout text asked for at `wanted` starts at `now`: lowered so that its
    // rise ends under room.top, then below every text in `rising` it would run into
    // while both rise, but never below room.bottom (bunched cars: texts stack down).
    static engine::Vector3 PlacePayoutText(engine::Vector3 wanted, double now, const std::vector<RisingText>& rising,
                                           const PayoutRoom& room);

    // ---- Designer fields (set by the scene builder before Start) ----
    std::vector<engine::Ref<engine::GameObject>> _TransformsPathMoving;  // loop points, children of transform_earth
    int _StartIndexPoint = 0;                          // where cars sent from the board join the loop
    engine::Ref<engine::GameObject> transform_earth;   // the globe carrying the track
    engine::Ref<engine::GameObject> transform_planet;  // decorative globes
    engine::Ref<engine::GameObject> transform_moon;
    float payout_text_height = 0.55f;  // world units one payout text takes (its font and a gap)
    float payout_text_width = 1.6f;    // world units a payout text is taken to cover
    // World y the payout texts stay under; not finite: the bottom of the HUD's top bar,
    // else the top of the screen.
    float payout_text_top = std::numeric_limits<float>::quiet_NaN();

    // ---- Run-time state ----
    std::vector<engine::Vector3> _PositionPath;        // local positions of the loop points
    std::vector<IMoving*> _IMovingObject;              // running cars
    std::vector<engine::TweenHandle> _TweenObject;     // path motion of each, same index
    std::vector<const ItemNodeData*> _INodeData;       // catalogue entry of each, same index
    std::vector<engine::TweenHandle> _TimeScaleTween;  // the ease of each motion's time scale, same index
    float _Speed = 1;                                  // time scale of every path motion
    bool _IsSpeedUp = false;
    engine::Vector3 euler_angle_earth;                 // current globe angles (degrees)
    engine::Vector3 euler_angle_moon;
    engine::Vector3 euler_angle_planet;
    float delta_time = 0;                              // last frame time (seconds)

private:
    int IndexOf(const IMoving* car) const;
    // Eases the time scale of motion `index` to `_Speed`, starting from `from` (< 0: its current scale).
    void EaseTimeScale(size_t index, float from);
    // Calls into controllers that may be absent.
    static bool IsSpeedUpRunning();
    static void ApplyRealEarning(double& value, int& unit);
    static void CreditLap(double value, int unit);
    void ShowLapEffects(double value, int unit);
    // The room of the payout texts in the scene as it is now.
    PayoutRoom PayoutRoomNow() const;
    // The start of a new payout text asked for at `wanted`; remembers it as rising.
    engine::Vector3 NextPayoutText(engine::Vector3 wanted);

    bool isSetUp_ = false;
    bool isListening_ = false;
    std::vector<RisingText> rising_;                // payout texts shown in the last rise time
    mutable engine::Ref<engine::GameObject> topBar_;  // the HUD's top bar, looked up once
    mutable bool topBarLooked_ = false;
};
