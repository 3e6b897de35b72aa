// Dimension compiler commands (DB): compiling the dimension worksheet as the save of it does, with the
// cursor and the message of a fault.
#pragma once
#include <string_view>

namespace sheet {

// Compiles the dimension worksheet into name + ".dix"; on a fault puts the cursor on its line and shows
// its message. False on any failure.
bool compileDimensionCommand(std::string_view name);

}  // namespace sheet
