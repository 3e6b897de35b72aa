// Temporary files (FI): the hook through which the program entry learns the file a termination signal
// must remove, so that the core never depends on the terminal backend.
#pragma once

namespace files {

// Receives the path of the file to remove when the program is ended by a signal ("" names none).
using TemporaryFileHook = bool (*)(const char* path);

void setTemporaryFileHook(TemporaryFileHook hook);
// Passes the path to the hook, when one is set.
void registerTemporaryFile(const char* path);

}  // namespace files
