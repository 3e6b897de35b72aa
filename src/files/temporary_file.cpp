// Temporary files (FI): the signal-cleanup hook.
#include "files/temporary_file.h"

namespace files {

namespace {
struct TemporaryFileState {
    TemporaryFileHook temporaryFileHook = nullptr;
};

TemporaryFileState state;
}  // namespace

void setTemporaryFileHook(TemporaryFileHook hook) { state.temporaryFileHook = hook; }

void registerTemporaryFile(const char* path) {
    // A path too long for the handler only loses the removal on a signal; the normal exit removes it.
    if (state.temporaryFileHook != nullptr) (void)state.temporaryFileHook(path);
}

}  // namespace files
