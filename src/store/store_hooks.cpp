// Store hooks (DB): the installed hooks and the calls through them.
#include "store/store_hooks.h"

#include "files/error_words.h"

namespace store {
namespace {
Hooks hooks;
}  // namespace

void setHooks(const Hooks& h) { hooks = h; }

// Work the user did not ask for (the recovery of the session) is done quietly, as its file errors are.
void showMessage(std::string_view text) {
    if (hooks.showMessage && !files::errorsQuiet()) hooks.showMessage(text);
}

void pagingNotice(std::string_view text) {
    if (files::errorsQuiet()) return;
    if (hooks.showNotice) hooks.showNotice(text);
    else showMessage(text);
}

void showPleaseWait() {
    if (hooks.showPleaseWait && !files::errorsQuiet()) hooks.showPleaseWait();
}

bool macroActive() { return hooks.macroActive && hooks.macroActive(); }

void takeDefaultFormat(int kind, int decimals) {
    if (hooks.takeDefaultFormat) hooks.takeDefaultFormat(kind, decimals);
}

}  // namespace store
