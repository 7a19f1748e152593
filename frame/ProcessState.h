#pragma once
// What a new process starts with, in one call each. Tests call ResetProcessState()
// before and after each case, then install their fakes; a test that runs the game
// twice in one process calls it between the runs. Call it while no scene object still
// uses a service: some keep the one they found (the language controller its tables).

// The game's static state: player data, the loaded document, the plugin wrappers'
// quit flags, the shared values of Contains and GameConfig, the start-up and panel
// flags, the language texts. The platform services (the device: its storage, clock,
// settings) stay, so this is a restart of the game on the same device.
void ResetGameState();

// All process state: the game's (ResetGameState), every platform service and the
// data root.
void ResetProcessState();
