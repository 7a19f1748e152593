#pragma once
// The few commands a headless run can play before it lets the game run on its own,
// separated by ';' or new lines, rows and columns counted from 0 (row 0 on top):
//   coins N            set the coin balance to N (unit 0) and save it
//   give [L [R C]]     a car of level L (default 1), free of charge, in cell (R, C) or
//                      else a random free cell
//   buy [L [R C]]      the same, paid in coins at the level's shop price
//   track R C          drag the car of cell (R, C) onto the track
//   merge R1 C1 R2 C2  drag the car of cell (R1, C1) onto cell (R2, C2)
//   tap R C            tap cell (R, C)
//   trash R C          drag the car of cell (R, C) onto the trash
//   wait S             run S simulated seconds
//   tutorial-done      mark the first-run tutorial completed (a script that runs already
//                      goes on to its end)
//   tutorial-play      play the running first-run tutorial to its end as a player would:
//                      tap anywhere for a message, press where the hand presses, drag
//                      along its path, close a panel once the hand has left it; refused
//                      when none runs (unless already completed) or after 600 s
//   autoplay S         play for S simulated seconds as a steady player would: merge
//                      equal cars, keep the track full with the best cars, buy a level-1
//                      car whenever one is affordable and a cell is free; prints each
//                      new player level and car level with its time
//   autoplay-shop S    the same, buying instead the level sold for coins (up to two
//                      below the highest reached) that gives most level-1 cars per coin
//   autoplay-boosts S [A], autoplay-shop-boosts S [A]
//                      the same two players, who also watch the videos for speed-up,
//                      more cash and the free diamonds whenever these are to be had, spend
//                      diamonds on speed-up, take the welcome-back video, and after each
//                      A seconds of play (default an hour) leave the game for an hour
//   autoplay-rewards S [A], autoplay-shop-rewards S [A]
//                      the boosts players, who also claim completed missions, tap the
//                      drifting bonus (watching its video offers) and spin the lucky
//                      wheel for a video whenever a turn is held
//   free-car           press the HUD's quick-buy button while the coins do not cover
//                      the car, which opens the free-car offer, then its watch button;
//                      refused when the coins cover the car or no video comes
//   watch-ad           run frames until the full-screen ad on screen may close (a
//                      rewarded video paid, or the network's seconds for that format
//                      passed), then tap its close button "AdClose"; refused when no
//                      full-screen ad shows
// Every pointer command then runs frames until the board is ready again. Arguments are
// plain decimal numbers: levels, rows and columns whole (levels from 1, cells from 0, up
// to 9999), seconds from 0 to a year, coins from 0; anything else refuses the script.
#include <cstdio>
#include <string>
#include <vector>

namespace engine {
class HeadlessBackend;
class TestClock;
class World;
}  // namespace engine

namespace carmerge {

struct ScriptCommand {
    std::string verb;
    std::vector<double> args;
    std::string text;  // as written, for messages
};

class ScenePointer;

// Parses a script; false with `error` naming the bad command.
bool ParseScript(const std::string& script, std::vector<ScriptCommand>& commands, std::string& error);

// Buys a car of `level` for coins at its shop price (base price grown by its
// coefficient per car bought) into a random free cell; false with `error` when the
// board is full or the coins do not suffice (nothing is charged then).
bool BuyCarForCoins(int level, std::string& error);

// Plays one command on the running game scene; false with `error` when it cannot be
// played (no such cell, no car there, not enough coins ...). `out` receives the lines
// a command prints (autoplay's milestones).
// Waits out the full-screen ad on screen (a rewarded video until it paid, an
// interstitial until it may close) and taps its close button; false with `error` when
// no such ad shows or it would not close.
bool WatchFullScreenAd(ScenePointer& pointer, engine::HeadlessBackend& backend, std::string& error);

// The clock a headless run moves with its frames (null elsewhere); autoplay's time away
// moves it further.
void SetRunClock(engine::TestClock* clock);
engine::TestClock* RunClock();

bool RunScriptCommand(const ScriptCommand& command, engine::World& world, engine::HeadlessBackend& backend,
                      std::FILE* out, std::string& error);

}  // namespace carmerge
