// Program entry (MN): the command line, then the terminal program around the main loop, or a headless
// run of batch steps. The arena's size may be set with PLEXO_ARENA_KB (KB, default 64 MiB), so that low
// memory can be reached; PLEXO_NO_START_MACROS turns every start macro off, as --no-start-macros does.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "backend/backend.h"
#include "base/arena.h"
#include "base/cp437.h"
#include "files/temporary_file.h"
#include "help/help_viewer.h"
#include "interchange/office_module.h"
#include "platform/headless_backend.h"
#include "platform/terminal_backend.h"
#include "shell/batch_run.h"
#include "shell/command_line.h"
#include "shell/main_loop.h"

namespace {
// The help files and the office module built with the program: beside the executable (the build tree),
// in share/plexo and lib/plexo beside its bin directory (an installation moved to another prefix), then
// the directories it was built for.
void findInstalledFiles() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::vector<std::string> help, modules;
    if (!ec) {
        help.push_back(exe.parent_path().string());
        help.push_back((exe.parent_path().parent_path() / "share" / "plexo").string());
        modules.push_back(exe.parent_path().string());
        modules.push_back((exe.parent_path().parent_path() / "lib" / "plexo").string());
    }
#ifdef PLEXO_DATA_DIR
    help.push_back(PLEXO_DATA_DIR);
#endif
#ifdef PLEXO_LIBRARY_DIR
    modules.push_back(PLEXO_LIBRARY_DIR);
#endif
    help::setInstalledDirectories(std::move(help));
    office_module::setDirectories(std::move(modules));
}

// A line of the program's own on standard error; the text of names and files in it shows its control
// characters as escapes.
void tellError(const std::string& text) {
    std::string line = "plexo: " + text::visibleEscapes(text) + "\n";
    std::fputs(line.c_str(), stderr);
}

int runTerminal(size_t arenaBytes, const shell::CommandLine& commandLine) {
    // The memory first: a start without it leaves the terminal as it was.
    if (!arena::obtain(arenaBytes)) {
        tellError("cannot obtain its memory (" + std::to_string(arenaBytes >> 10) +
                  " KB; PLEXO_ARENA_KB sets less)");
        return 1;
    }
    platform::TerminalBackend terminal;
    if (!terminal.start()) return 1;
    console::setBackend(&terminal);
    files::setPendingCommitHook(platform::setPendingCommit);
    files::setPrintJobHook(platform::setPendingPrintJob);
    platform::setTerminationAction(shell::endSessionOnSignal);
    findInstalledFiles();
    shell::StartOptions start{arenaBytes, commandLine.openFile, commandLine.openExt, commandLine.classicScreen,
                              commandLine.printDevice, true};
    start.noStartMacros = commandLine.noStartMacros;
    start.trustStartPage = commandLine.trustStartPage;
    bool started = false;
    try {
        // False when the arithmetic self-test stopped the start: its message was on the screen.
        started = shell::runMainLoop(start);
    } catch (const std::bad_alloc&) {
        // Memory outside the arena that the system refused: the work goes into the recovery as far as
        // memory allows, and the terminal is given back.
        try {
            shell::endSessionOnSignal();
        } catch (const std::bad_alloc&) {
        }
        terminal.stop();
        tellError("out of memory");
        return 1;
    }
    terminal.stop();
    return started ? 0 : 1;
}

// No terminal: a key read with nothing queued ends by unwinding, so that nothing waits for a user.
int runHeadless(size_t arenaBytes, const shell::CommandLine& commandLine) {
    platform::HeadlessBackend headless(false);
    console::setBackend(&headless);
    findInstalledFiles();
    return shell::runBatch(commandLine, arenaBytes, stderr);
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    shell::CommandLine commandLine = shell::parseCommandLine(args);
    switch (commandLine.kind) {
        case shell::RunKind::HELP:
            std::fputs(shell::usageText().c_str(), stdout);
            return 0;
        case shell::RunKind::VERSION:
            std::printf("%s\n", std::string(shell::PROGRAM_VERSION).c_str());
            return 0;
        case shell::RunKind::USAGE_ERROR:
            tellError(commandLine.error);
            std::fputs(
                "Usage: plexo [--classic] [--print-device NAME] [--no-start-macros] [--trust-start-page] "
                "[FILE] | --batch STEP... | --convert IN OUT | --help | --version\n",
                stderr);
            return 2;
        default: break;
    }
    arena::SizeSetting arenaSize = arena::sizeFromSetting(std::getenv("PLEXO_ARENA_KB"));
    if (!arenaSize.valid) {
        std::fprintf(stderr, "plexo: PLEXO_ARENA_KB must be a whole number of KB from %zu to %zu\n",
                     arena::MIN_SETTING_KB, arena::MAX_SETTING_KB);
        return 2;
    }
    size_t arenaBytes = arenaSize.bytes != 0 ? arenaSize.bytes : arena::DEFAULT_BYTES;
    if (shell::startMacrosOffIn(std::getenv("PLEXO_NO_START_MACROS"))) commandLine.noStartMacros = true;
    if (commandLine.kind == shell::RunKind::BATCH) return runHeadless(arenaBytes, commandLine);
    return runTerminal(arenaBytes, commandLine);
}
