// Files a termination signal must deal with (FI): the signal hook.
#include "files/temporary_file.h"

namespace files {

namespace {
struct TemporaryFileState {
    PendingCommitHook pendingCommitHook = nullptr;
    PrintJobHook printJobHook = nullptr;
};

TemporaryFileState state;
}  // namespace

void setPendingCommitHook(PendingCommitHook hook) { state.pendingCommitHook = hook; }

void registerPendingCommit(int slot, int fd, const char* backup, const char* target) {
    // A slot the handler cannot hold only loses the commit on a signal; the normal exit commits.
    if (state.pendingCommitHook != nullptr) (void)state.pendingCommitHook(slot, fd, backup, target);
}

void setPrintJobHook(PrintJobHook hook) { state.printJobHook = hook; }

void registerPrintJob(int fd) {
    if (state.printJobHook != nullptr) state.printJobHook(fd);
}

}  // namespace files
