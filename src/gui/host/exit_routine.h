#pragma once

namespace lanyue {

struct AppState;

// Registers, once, the routine that runs when the process ends, by any path: it releases
// every download engine of `state`, which stops each download still running.
void RegisterExitRoutine(AppState& state);

// Runs the routine now; later calls (and the one at process end) do nothing.
void RunExitRoutine();

}  // namespace lanyue
