// Temporary files (FI): the signal-cleanup hook.
#include "files/temporary_file.h"

namespace files {

namespace {
struct TemporaryFileState {
    TemporaryFileHook temporaryFileHook = nullptr;
    PendingCommitHook pendingCommitHook = nullptr;
    PrintJobHook printJobHook = nullptr;
};

TemporaryFileState state;
}  // namespace

void setTemporaryFileHook(TemporaryFileHook hook) { state.temporaryFileHook = hook; }

void registerTemporaryFile(const char* path) {
    // A path too long for the handler only loses the removal on a signal; the normal exit removes it.
    if (state.temporaryFileHook != nullptr) (void)state.temporaryFileHook(path);
}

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
