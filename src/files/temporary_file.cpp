// Temporary files (FI): the signal-cleanup hook.
#include "files/temporary_file.h"

namespace files {
namespace {
TemporaryFileHook temporaryFileHook = nullptr;
}

void setTemporaryFileHook(TemporaryFileHook hook) { temporaryFileHook = hook; }

void registerTemporaryFile(const char* path) {
    if (temporaryFileHook != nullptr) temporaryFileHook(path);
}

}  // namespace files
