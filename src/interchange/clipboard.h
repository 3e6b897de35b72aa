// Paste and copy (IO): text pasted into the terminal filling a block of cells from the cursor, and a block
// copied out as tab-separated text to the terminal's clipboard.
#pragma once
#include <string>
#include <string_view>

namespace interchange {

// A paste of several cells (K_PASTE, text in UTF-8): its records, tab-separated when the text holds a tab
// and comma-separated otherwise (quotes as in CSV), fill the block whose first cell is the cursor's,
// numbers as numbers and anything else as texts; an empty field leaves its cell. When cells of the
// block that a field would fill hold something, "overwrite cells" is asked first; a block that reaches
// beyond the worksheet shows "pasted cells reach beyond the worksheet" and changes nothing. The
// worksheet is redrawn.
void pasteCells(std::string_view text);

// Lines l1..l2, cols c1..c2 as tab-separated text (as a .tsv file holds them, in UTF-8), a line end
// "\n" after each line.
std::string blockText(int l1, int c1, int l2, int c2);

// The copy menu's clipbd item: "copy block "c1:"c2 to the clipboard", then the block's text to the
// terminal's clipboard.
void copyToClipboardCommand();

}  // namespace interchange
