#pragma once
// What a new process starts with, in one call each. Tests call ResetProcessState()
// before and after each case and then install their fakes; runs in one process
// (headless runs in tests) call it between runs. No world may be alive: scene objects
// hold on to services.

// The game's static state: player data, the loaded document, the plugin wrappers'
// quit flags, the shared values of Contains and GameConfig, the start-up and panel
// flags, the language texts. The platform services (the device: its storage, clock,
// settings) stay, so this is a restart of the game on the same device.
void ResetGameState();

// All process state: the game's (ResetGameState), every platform service and the
// data root.
void ResetProcessState();
