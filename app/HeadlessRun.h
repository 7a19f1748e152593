#pragma once
// Runs of the game from the command line, from the first scene of the chain (or the
// one --scene names). Without a window: the player's store in the data directory, the
// UTC clock moving with the simulated frames, the start-up chain run until the board
// is ready (at most 60 simulated seconds), the script played, then the game left to
// itself until the requested time from the start has passed. Prints progress lines
// and a closing summary (balances, board, running cars, income per second).
#include <cstdio>

#include "app/CommandLine.h"

namespace carmerge {

// Returns the executable's exit code (see RunMain).
int RunHeadless(const CommandLineOptions& options, std::FILE* out, std::FILE* err);

// The game scene in a window (app/SdlRun.h), with the same data folders and seed.
int RunWindow(const CommandLineOptions& options, std::FILE* out, std::FILE* err);

}  // namespace carmerge
