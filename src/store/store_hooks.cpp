// Store hooks (DB): the installed hooks and the calls through them.
#include "store/store_hooks.h"

namespace store {
namespace {
Hooks hooks;
}  // namespace

void setHooks(const Hooks& h) { hooks = h; }

void showMessage(std::string_view text) {
    if (hooks.showMessage) hooks.showMessage(text);
}

void showPleaseWait() {
    if (hooks.showPleaseWait) hooks.showPleaseWait();
}

bool macroActive() { return hooks.macroActive && hooks.macroActive(); }

void takeDefaultFormat(int kind, int decimals) {
    if (hooks.takeDefaultFormat) hooks.takeDefaultFormat(kind, decimals);
}

}  // namespace store
