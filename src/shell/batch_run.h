// Headless runs (MN): the steps of --batch and --convert carried out on the worksheet, with every message
// written to standard error.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "base/file_kinds.h"
#include "shell/command_line.h"

namespace shell {

// Runs the steps in order, in the run's directory, on a new worksheet, with the console's backend already
// set to one that needs no terminal (a key read that no one answers must end the read by unwinding, as
// the headless backend does, with console::InputEnded). Each message goes to err as one line; a message,
// a question without --yes, a step that failed, a key the program waited for or an allocation the heap
// refused ("out of memory") ends the run. Returns the exit status: 0 when every step was done, 1
// otherwise.
[[nodiscard]] int runBatch(const CommandLine& commandLine, size_t arenaBytes, std::FILE* err);

// The kind of file with that extension (its point included, letter case ignored) when a run can load it
// (load) or save it (otherwise); nullptr when it cannot.
const file_kinds::FileKind* batchFileKind(std::string_view ext, bool load);

// The batch run's own state back to the start (no run going on).
void resetBatchRun();

}  // namespace shell
