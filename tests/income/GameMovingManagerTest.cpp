#include "income/GameMovingManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionEventDispatcher.h"
#include "frame/ActionManagerExtension.h"
#include "frame/Contains.h"
#include "frame/ProcessState.h"
#include "income/BasePlaneMoving.h"
#include "state/PlayerData.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// A bare track: a globe with a square loop of four points (radius 2), the two
// decorative globes, the action bus, and cars from the running-car template. No board,
// no earning controller: laps are counted on the cars' path motions.
class TrackTest : public testing::Test {
protected:
    static constexpr float kLapSeconds = 2;

    TrackTest() {
        ResetProcessState();
        world_.random().Seed(7);
        GameObject::Create("Bus")->AddComponent<ActionEventDispatcher>();
        earth_ = GameObject::Create("Earth");
        planet_ = GameObject::Create("Planet");
        moon_ = GameObject::Create("Moon");
        track_ = GameObject::Create("Track")->AddComponent<GameMovingManager>();
        for (Vector3 p : {Vector3{2, 0, 0}, Vector3{0, 2, 0}, Vector3{-2, 0, 0}, Vector3{0, -2, 0}}) {
            GameObject* point = GameObject::Create("Point", earth_->transform());
            point->transform()->SetLocalPosition(p);
            track_->_TransformsPathMoving.emplace_back(point);
        }
        track_->_StartIndexPoint = 2;
        track_->transform_earth = earth_;
        track_->transform_planet = planet_;
        track_->transform_moon = moon_;
        entry_.Level = 3;
        entry_.PerCircleTime = kLapSeconds;
        entry_.ProfitPerSec = 10;
        backend_.RunFrame();  // Start reads the path
    }
    ~TrackTest() override { ResetProcessState(); }

    BasePlaneMoving* SendCar(int indexPoint) {
        auto* car = BasePlaneMoving::CreateTemplate(nullptr)->GetComponent<BasePlaneMoving>();
        car->SetItemData(&entry_);
        car->Register(indexPoint);
        return car;
    }
    int Laps(const BasePlaneMoving* car) const { return track_->GetTween(car).CompletedLoops(); }
    bool TrailOn(const BasePlaneMoving* car) const { return car->_FxRunLine.front()->isPlaying(); }
    // Runs to `seconds` after the first frame of the test.
    void RunSeconds(double seconds) { backend_.RunSeconds(seconds); }

    engine::World world_;
    engine::HeadlessBackend backend_{world_};
    GameObject* earth_ = nullptr;
    GameObject* planet_ = nullptr;
    GameObject* moon_ = nullptr;
    GameMovingManager* track_ = nullptr;
    ItemNodeData entry_;
};

TEST_F(TrackTest, SetUpCopiesThePathAndTheStartPoint) {
    ASSERT_EQ(track_->_PositionPath.size(), 4u);
    EXPECT_FLOAT_EQ(track_->_PositionPath[1].y, 2);
    EXPECT_EQ(Contains::StartIndexPoint, 2);
    EXPECT_FLOAT_EQ(track_->_Speed, 1);
}

TEST_F(TrackTest, ACarFromPointZeroLapsOncePerLapTimeAfterPullingAway) {
    BasePlaneMoving* car = SendCar(0);
    ASSERT_TRUE(track_->IsMovingCars());
    EXPECT_EQ(car->transform()->parent(), earth_->transform());
    // The 0.25 s linear pull-away costs an eighth of a second of the first lap.
    RunSeconds(kLapSeconds + 0.05);
    EXPECT_EQ(Laps(car), 0);
    RunSeconds(0.15);
    EXPECT_EQ(Laps(car), 1);
    RunSeconds(3 * kLapSeconds);
    EXPECT_EQ(Laps(car), 4);
}

TEST_F(TrackTest, LapsRunOnGameTimeAndStopWhileTheGameIsPaused) {
    BasePlaneMoving* car = SendCar(0);
    RunSeconds(1);
    engine::Time::SetTimeScale(0);
    RunSeconds(10);
    EXPECT_EQ(Laps(car), 0);
    engine::Time::SetTimeScale(1);
    RunSeconds(1.2);
    EXPECT_EQ(Laps(car), 1);
}

TEST_F(TrackTest, ACarJoiningMidLoopPaysItsFirstLapAtPointZero) {
    // Point 2 of four equal sides is half a loop from point 0.
    BasePlaneMoving* car = SendCar(2);
    RunSeconds(kLapSeconds / 2 + 0.05);
    EXPECT_EQ(Laps(car), 0);
    RunSeconds(0.15);
    EXPECT_EQ(Laps(car), 1);
}

TEST_F(TrackTest, SpeedUpMakesLapsComeHalfAgainAsOftenAndLightsTheTrail) {
    BasePlaneMoving* car = SendCar(0);
    EXPECT_FALSE(TrailOn(car));
    RunSeconds(9);  // 8.875 s of motion: 4 laps and 0.875 s into the fifth
    ASSERT_EQ(Laps(car), 4);

    ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::SpeedUp, true);
    EXPECT_FLOAT_EQ(track_->_Speed, GameMovingManager::kSpeedUp);
    EXPECT_TRUE(TrailOn(car));
    RunSeconds(8);  // 8 x 1.5 less the ease from 1 to 1.5: 11.94 s of motion
    EXPECT_EQ(Laps(car), 10);

    track_->OnSpeedUp(false);
    EXPECT_FALSE(TrailOn(car));
    RunSeconds(1);
    EXPECT_FLOAT_EQ(track_->GetTween(car).timeScale(), 1);
}

TEST_F(TrackTest, ACarJoiningDuringSpeedUpRunsFastWithItsTrail) {
    track_->OnSpeedUp(true);
    BasePlaneMoving* car = SendCar(0);
    EXPECT_TRUE(TrailOn(car));
    RunSeconds(1);
    EXPECT_FLOAT_EQ(track_->GetTween(car).timeScale(), GameMovingManager::kSpeedUp);
}

TEST_F(TrackTest, RestoredCarsStartAtRandomPointsWithinHalfASecond) {
    std::vector<BasePlaneMoving*> cars;
    for (int i = 0; i < 8; ++i) cars.push_back(SendCar(-1));
    std::vector<Vector3> starts;
    for (BasePlaneMoving* car : cars) starts.push_back(car->transform()->localPosition());
    bool spread = false;
    for (const Vector3& p : starts) {
        // Every start is one of the four path points.
        EXPECT_NEAR(std::abs(p.x) + std::abs(p.y), 2, 1e-3);
        if (std::abs(p.x - 2) > 1e-3 || std::abs(p.y) > 1e-3) spread = true;
    }
    EXPECT_TRUE(spread);
    // Whatever the point and the delay, each has lapped within one lap, the pull-away and the delay.
    RunSeconds(kLapSeconds + 0.125 + GameMovingManager::kMaxStartDelay + 0.05);
    for (BasePlaneMoving* car : cars) EXPECT_EQ(Laps(car), 1);
}

TEST_F(TrackTest, RegisteringTwiceKeepsOneEntryAndUnregisteringStopsTheCar) {
    BasePlaneMoving* car = SendCar(0);
    BasePlaneMoving* other = SendCar(0);
    car->Register(0);
    EXPECT_FALSE(track_->RegisterMoving(car, &entry_, 0, kLapSeconds));
    EXPECT_EQ(track_->GetMovingCount(), 2);

    RunSeconds(0.5);
    car->UnRegister();
    car->UnRegister();  // ignored once off the loop
    EXPECT_EQ(track_->GetMovingCount(), 1);
    EXPECT_EQ(track_->_TweenObject.size(), 1u);
    EXPECT_EQ(track_->_INodeData.size(), 1u);
    const Vector3 stopped = car->transform()->localPosition();
    RunSeconds(1);
    EXPECT_EQ(car->transform()->localPosition().x, stopped.x);
    EXPECT_EQ(car->transform()->localPosition().y, stopped.y);
    // The other car runs on.
    RunSeconds(kLapSeconds);
    EXPECT_EQ(Laps(other), 1);
}

TEST_F(TrackTest, ADestroyedCarLeavesTheLoop) {
    BasePlaneMoving* car = SendCar(0);
    GameObject::Destroy(car->gameObject());
    backend_.RunFrame();
    EXPECT_FALSE(track_->IsMovingCars());
}

TEST_F(TrackTest, GlobesTurnEveryFrameAndPausingKeepsTheirAnglesBelow720) {
    RunSeconds(10);
    // 10 s after the first frame, plus that frame.
    const float seconds = static_cast<float>(10 + backend_.step());
    EXPECT_NEAR(earth_->transform()->localEulerAngles().z, 3 * seconds, 0.05);
    EXPECT_NEAR(planet_->transform()->localEulerAngles().z, -seconds, 0.05);
    EXPECT_NEAR(moon_->transform()->localEulerAngles().z, -2 * seconds, 0.05);

    track_->euler_angle_earth.z = 1500;
    track_->euler_angle_moon.z = -1500;
    world_.SendApplicationPause(true);
    EXPECT_FLOAT_EQ(track_->euler_angle_earth.z, 60);
    EXPECT_FLOAT_EQ(track_->euler_angle_moon.z, -60);
    EXPECT_FLOAT_EQ(earth_->transform()->localEulerAngles().z, 60);
    world_.SendApplicationPause(false);

    // A long session keeps turning in small steps instead of growing the angle.
    track_->euler_angle_earth.z = 719.99f;
    backend_.RunFrames(2);
    EXPECT_GT(track_->euler_angle_earth.z, 0);
    EXPECT_LT(track_->euler_angle_earth.z, 1);
}

TEST(TrackPayoutTest, ALapPaysTheCarsProfitForOneLapTimeGrownByItsUpgrades) {
    ResetProcessState();
    ItemNodeData entry;
    entry.Level = 2;
    entry.ProfitPerSec = 10;
    entry.PerCircleTime = 4;
    entry.ProfitPerSecUnit = 1;
    entry.ProfitPerUpgradeCoefficient = 1.5f;
    double value = 0;
    int unit = 0;
    GameMovingManager::GetLapEarning(entry, value, unit);
    EXPECT_DOUBLE_EQ(value, 40);
    EXPECT_EQ(unit, 1);

    PlayerData::ShopItemUpgradeProfitPercent = {0, 2};  // two upgrades of level 2
    GameMovingManager::GetLapEarning(entry, value, unit);
    EXPECT_DOUBLE_EQ(value, 90);
    ResetProcessState();
}

}  // namespace
