#pragma once
// The signals the game answers itself. SIGTERM and SIGINT ask the frame loop to quit:
// the run winds down through the normal quit path, so the player's state is stored as
// on closing the window; a second one ends the process at once. SIGXFSZ is ignored, so
// a write past the file-size limit fails with EFBIG (and is logged) instead of killing
// the game.
namespace carmerge {

// Installs the handlers; the executable calls it first thing.
void InstallRunSignals();

// The signal that asked the game to quit, or 0 while none has.
int QuitSignal();

}  // namespace carmerge
