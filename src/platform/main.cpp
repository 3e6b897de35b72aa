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
    shell::runMainLoop(shell::StartOptions{arena::DEFAULT_BYTES});
    terminal.stop();
    return 0;
}
