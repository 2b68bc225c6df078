/*
 * Points one exit handler at the state registered last and releases its engines.
 */
#include "gui/host/exit_routine.h"

#include <cstdlib>

#include "gui/host/app_state.h"

namespace lanyue {
namespace {

AppState* gState = nullptr;
bool gRegistered = false;

}  // namespace

void RegisterExitRoutine(AppState& state) {
    gState = &state;
    if (gRegistered) return;
    gRegistered = true;
    std::atexit(RunExitRoutine);
    // std::quick_exit, which QtHost::Exit uses, runs no atexit handlers, hence the second
    // registration.
    std::at_quick_exit(RunExitRoutine);
}

void RunExitRoutine() {
    AppState* state = gState;
    gState = nullptr;
    if (state) state->engines.ReleaseAll();
}

}  // namespace lanyue
