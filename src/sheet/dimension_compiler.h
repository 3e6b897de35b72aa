// Dimension compiler (DB): checks the dimension worksheet line by line and compiles it into the
// dimension file NAME.dix that the dimension loader reads.
//
// The dimension worksheet is read in its cols 1 to 3, all lines from line 1 to the last. A line whose
// col 1 is not empty and does not begin with a blank is an element line of type "n", "s" or "c" (the
// first character, capitals accepted) named by col 2; "s" elements take their string length from col 3.
// A line whose col 1 is empty (or begins with a blank) and whose col 2 is not empty is a component of
// the nearest "c" element above it, weighted by col 3 (1.0 when col 3 is empty or a text). Other lines
// are ignored.
#pragma once
#include <string>
#include <string_view>

namespace sheet {

// Longest stored text of an "s" element.
constexpr int MAX_STRING_LENGTH = 71;
// Bytes of one consolidation entry: the storage word and the weight.
constexpr int CONSOLIDATION_ENTRY_BYTES = 10;

// How a compilation ended. On a fault, message is the text to show (empty when the user has been told
// already: no room in the arena, a file that could not be written) and line the worksheet line to put
// the cursor on, in col 1, before showing it (0: the cursor stays where it is).
struct CompileOutcome {
    bool ok;
    int line;
    std::string message;
};

// Compiles the current dimension worksheet and writes name + ".dix" through the safe save, replacing an
// existing file without asking. The first fault ends the compilation with nothing written; its message
// names the offending line (line 1 for duplicate and circular names). Everything the compilation takes
// from the arena is given back whatever the outcome. Reads the cells through the cell register, which it
// leaves on the last cell read.
[[nodiscard]] CompileOutcome compileDimension(std::string_view name);

}  // namespace sheet
