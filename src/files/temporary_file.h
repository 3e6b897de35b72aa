// Temporary files (FI): the hook through which the program entry learns the file a termination signal
// must remove, so that the core never depends on the terminal backend.
#pragma once

namespace files {

// Receives the path of the file to remove when the program is ended by a signal ("" names none).
using TemporaryFileHook = bool (*)(const char* path);

void setTemporaryFileHook(TemporaryFileHook hook);
// Passes the path to the hook, when one is set.
void registerTemporaryFile(const char* path);

// Output files that a termination signal must commit rather than lose: for each slot, the descriptor of
// the backup being written, the backup's path and the file it replaces. The owner flushes every write
// to the descriptor, so that the handler only adds the end mark and renames. fd -1 empties the slot.
constexpr int PENDING_COMMIT_SLOTS = 3;
using PendingCommitHook = bool (*)(int slot, int fd, const char* backup, const char* target);

void setPendingCommitHook(PendingCommitHook hook);
// Passes the slot to the hook, when one is set.
void registerPendingCommit(int slot, int fd, const char* backup, const char* target);

}  // namespace files
