// Files a termination signal must deal with (FI): the hooks through which the program entry learns what
// a termination signal must commit or hand over, so that the core never depends on the terminal backend.
#pragma once

namespace files {

// Output files that a termination signal must commit rather than lose: for each slot, the descriptor of
// the backup being written, the backup's path and the file it replaces. The owner flushes every write
// to the descriptor, so that the handler only adds the end mark and renames. fd -1 empties the slot.
constexpr int PENDING_COMMIT_SLOTS = 3;
using PendingCommitHook = bool (*)(int slot, int fd, const char* backup, const char* target);

void setPendingCommitHook(PendingCommitHook hook);
// Passes the slot to the hook, when one is set.
void registerPendingCommit(int slot, int fd, const char* backup, const char* target);

// The print job a termination signal must hand to the queue rather than lose: the writing end of the
// pipe an lp reads (closing it queues the job). The owner flushes every line to it. -1 names none.
using PrintJobHook = void (*)(int fd);

void setPrintJobHook(PrintJobHook hook);
// Passes the descriptor to the hook, when one is set.
void registerPrintJob(int fd);

}  // namespace files
