// Store hooks (DB): how the store's data modules reach the user in the middle of their work. Reading a
// table from a formula may have to tell of a missing dimension or a full paging disk at that very moment;
// the console above installs these at start-up (shell::installHooks). Without them the store stays silent
// and behaves as when no macro runs (tools, benchmarks). While the file layer's errors are quiet
// (files::QuietErrors) the store's messages are too.
#pragma once
#include <string_view>

namespace store {

struct Hooks {
    void (*showMessage)(std::string_view text) = nullptr;
    // A notice that reports no failure (the paging file's): shown as a message on the screen, written
    // without stopping by a headless run.
    void (*showNotice)(std::string_view text) = nullptr;
    void (*showPleaseWait)() = nullptr;
    // True while a macro runs or is being learned: notices meant for a watching user are left out then.
    bool (*macroActive)() = nullptr;
    // A table file just opened carries a default number format (kind 0..5, 0..15 decimals): the
    // worksheet takes it.
    void (*takeDefaultFormat)(int kind, int decimals) = nullptr;
};
void setHooks(const Hooks& hooks);

void showMessage(std::string_view text);
void pagingNotice(std::string_view text);
void showPleaseWait();
bool macroActive();
void takeDefaultFormat(int kind, int decimals);

}  // namespace store
