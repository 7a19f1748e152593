#pragma once
// A steady player for headless runs: merges equal cars (calling a running car back to
// meet its twin), keeps the track full with the best cars (swapping a better parked car
// for the worst running one), opens boxes, and buys a car whenever a cell is free and
// the coins suffice; a gesture every half second, through the real pointer. While the
// tutorial asks for something it follows it instead, as a person would: a tap anywhere
// for a message, a press where the hand presses, a drag along the hand's path. Prints
// each new player level and car level with the minutes of play it took (time away not
// counted). Used to check that the
// designer data keeps the economy playable (data/README.md).
#include <cstdio>
#include <string>

namespace engine {
class HeadlessBackend;
class World;
}  // namespace engine

namespace carmerge {

enum class AutoBuyer {
    QuickBuy,  // always a level-1 car, as the quick-buy button sells at first
    Shop,      // the level sold for coins that gives most level-1 cars per coin
};

struct AutoPlayOptions {
    AutoBuyer buyer = AutoBuyer::QuickBuy;
    // Also watches the videos for speed-up, more cash and the free diamonds whenever they
    // are to be had, spends diamonds on speed-up, and takes the welcome-back video.
    bool boosts = false;
    // Also claims completed missions, taps the drifting bonus (watching its video offers)
    // and spins the lucky wheel for videos, each through its buttons.
    bool rewards = false;
    // Seconds of play between two absences of an hour (0: never leaves). Leaving pauses
    // the game, moves the run's clock an hour on and starts the game scene anew.
    double awayEvery = 0;
};

void AutoPlay(engine::World& world, engine::HeadlessBackend& backend, double seconds, const AutoPlayOptions& options,
              std::FILE* out);

// Plays the running first-run tutorial to its end the way AutoPlay follows it (closing
// the panels that open on the way once the hand leaves them); false with `error` when
// the scene has no tutorial, none runs and it was never completed, or it is not over
// after `maxSeconds` of simulated time.
bool PlayTutorial(engine::World& world, engine::HeadlessBackend& backend, double maxSeconds, std::string& error);

}  // namespace carmerge
