// Start-up, main loop and shutdown (EX).
#pragma once
#include <cstddef>

namespace shell {

struct StartOptions {
    size_t arenaBytes;
};

// Start-up, the main menu loop and shutdown. Returns when the user confirmed the exit, or at once when
// the arithmetic self-test failed (false then).
bool runMainLoop(const StartOptions& start);

}  // namespace shell
