// Program entry (MN): the terminal backend around the main loop. No command line is read.
#include "console/backend.h"
#include "files/temporary_file.h"
#include "platform/terminal_backend.h"
#include "base/arena.h"
#include "shell/main_loop.h"

int main() {
    platform::TerminalBackend terminal;
    if (!terminal.start()) return 1;
    console::setBackend(&terminal);
    files::setTemporaryFileHook(platform::setCleanupFile);
    // False when the arithmetic self-test stopped the start: its message was on the screen.
    bool started = shell::runMainLoop(shell::StartOptions{arena::DEFAULT_BYTES});
    terminal.stop();
    return started ? 0 : 1;
}
