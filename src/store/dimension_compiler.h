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
#include <string_view>

namespace dimensions {

// Longest stored text of an "s" element.
constexpr int MAX_STRING_LENGTH = 71;
// Bytes of one consolidation entry: the storage word and the weight.
constexpr int CONSOLIDATION_ENTRY_BYTES = 10;

// Compiles the current dimension worksheet and writes name + ".dix" through the safe save, replacing an
// existing file without asking. The first fault ends the compilation with its message, the cursor on
// the offending line (line 1 for duplicate and circular names), and nothing written. Everything the
// compilation takes from the arena is given back whatever the outcome. False on any failure.
bool compileDimension(std::string_view name);

}  // namespace dimensions
