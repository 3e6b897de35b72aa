// Program entry (MN): the terminal backend around the main loop. No command line is read; the arena's
// size may be set with PLEXO_ARENA_KB (KB, default 64 MiB), so that low memory can be reached.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "console/backend.h"
#include "files/temporary_file.h"
#include "help/help_viewer.h"
#include "platform/terminal_backend.h"
#include "base/arena.h"
#include "shell/main_loop.h"

namespace {
// The help files built with the program: beside the executable (the build tree), in share/plexo beside
// its bin directory (an installation moved to another prefix), then the data directory it was built for.
void findInstalledHelp() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::vector<std::string> dirs;
    if (!ec) {
        dirs.push_back(exe.parent_path().string());
        dirs.push_back((exe.parent_path().parent_path() / "share" / "plexo").string());
    }
#ifdef PLEXO_DATA_DIR
    dirs.push_back(PLEXO_DATA_DIR);
#endif
    help::setInstalledDirectories(std::move(dirs));
}
}  // namespace

int main() {
    arena::SizeSetting arenaSize = arena::sizeFromSetting(std::getenv("PLEXO_ARENA_KB"));
    if (!arenaSize.valid) {
        std::fprintf(stderr, "plexo: PLEXO_ARENA_KB must be a whole number of KB from %zu to %zu\n",
                     arena::MIN_SETTING_KB, arena::MAX_SETTING_KB);
        return 2;
    }
    platform::TerminalBackend terminal;
    if (!terminal.start()) return 1;
    console::setBackend(&terminal);
    files::setTemporaryFileHook(platform::setCleanupFile);
    findInstalledHelp();
    // False when the arithmetic self-test stopped the start: its message was on the screen.
    bool started = shell::runMainLoop(shell::StartOptions{arenaSize.bytes != 0 ? arenaSize.bytes : arena::DEFAULT_BYTES});
    terminal.stop();
    return started ? 0 : 1;
}
