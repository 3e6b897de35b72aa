// What a load lost, said once after the load (IO): the counts a reader keeps while it stores cells, the
// report made of them, and the refusal of a file larger than a worksheet can hold.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace interchange {

struct LoadLosses {
    long textsCut = 0;             // texts longer than a cell's 72 characters
    long blanksDropped = 0;        // texts whose trailing blanks a cell does not keep
    long unmapped = 0;             // characters without a code page 437 form, read as "?"
    long formulasAsValues = 0;     // formulas without a counterpart here, kept as their values
    long outside = 0;              // cells beyond the block or the worksheet, dropped
    bool endedAtLongLine = false;  // a text line longer than 2048 characters ended the reading
    long recordsOutside = 0;       // records beyond the block's last line
    bool recordsBeyond = false;    // records beyond the block's last line, not read to be counted
    long cellsDropped = 0;         // cells a line could not hold (a saved comma line at its limit)
    long fieldsCut = 0;            // fields wider than their col
    bool any() const;
};

// The parts of the report, in this order, each only when its count is not 0: "12 texts cut to 72
// characters", "1 text lost trailing blanks", "3 characters had no code page 437 form", "2 formulas kept
// as values", "40 cells beyond the block dropped", "1 line longer than 2,048 characters cut", "5 cells
// dropped", "4 fields cut to their col".
std::vector<std::string> lossParts(const LoadLosses& losses);
// The report on the message line (or a batch run's standard error), once; nothing when nothing was lost.
void reportLosses(const LoadLosses& losses);

// The text of a cell from other programs' text in code page 437 bytes: cut to 72 characters, losses
// counted (trailing blanks the cell will drop included).
std::string cellText(std::string_view cp437, LoadLosses& losses);
// The same from UTF-8 text, through the code page mapping of text::utf8TextToCp437.
std::string cellTextFromUtf8(std::string_view utf8, LoadLosses& losses);

// Nothing when a worksheet can hold lines x cols; otherwise the refusal in two parts to be joined by
// "; ": "9,999 lines x 7 cols is 69,993 cells" and "a worksheet holds 65,535", or "12,000 lines x 1 col"
// and "a worksheet holds 9,999 lines" (cols alike). With linesCut the lines were counted only until they
// passed what a worksheet holds: "over 9,999 lines x 1 col".
std::vector<std::string> sizeRefusal(long lines, long cols, bool linesCut = false);
// Shows the refusal as a message (a batch run ends on it); false when there was one.
[[nodiscard]] bool sizeFits(long lines, long cols, bool linesCut = false);
// 65535 as "65,535".
std::string withThousands(long n);

}  // namespace interchange
