// The work mode (EX): the one value, and the shell's redraw reached through its hook.
#include "base/work_mode.h"

namespace shell {
namespace {

struct WorkModeState {
    WorkMode workMode = MAIN_MENU;
    void (*redisplay)() = nullptr;
};
WorkModeState state;

}  // namespace

WorkMode workMode() { return state.workMode; }
void setWorkMode(WorkMode mode) { state.workMode = mode; }
void resetWorkMode() { state.workMode = MAIN_MENU; }

void redisplayScreen() {
    if (state.redisplay) state.redisplay();
}
void setRedisplayHook(void (*hook)()) { state.redisplay = hook; }

}  // namespace shell
