// What a load lost (IO): the counts turned into the report's parts, and the size refusal.
#include "interchange/load_report.h"

#include "base/cp437.h"
#include "console/messages.h"

namespace interchange {

namespace {

constexpr long MOST_LINES = 9999;
constexpr long MOST_COLS = 9999;
constexpr long MOST_CELLS = 65535;
// Counted in code page 437 bytes, where one byte is one character.
constexpr size_t CELL_TEXT = 72;

std::string counted(long n, std::string_view one, std::string_view many) {
    return withThousands(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

bool LoadLosses::any() const {
    // A new loss counter has to be added here as well as in lossParts, or the two disagree on
    // whether something was lost.
    return textsCut || blanksDropped || unmapped || formulasAsValues || outside || recordsOutside ||
           recordsBeyond || endedAtLongLine || cellsDropped || fieldsCut;
}

std::string withThousands(long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits is left: for 65535 that is before index
        // 2, giving "65,535". The test on i keeps 123 from becoming ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    // The sign is added after the grouping, so it never counts as a digit: -1234 gives "-1,234".
    return n < 0 ? "-" + out : out;
}

std::vector<std::string> lossParts(const LoadLosses& l) {
    std::vector<std::string> parts;
    if (l.textsCut)
        parts.push_back(counted(l.textsCut, "text cut to 72 characters", "texts cut to 72 characters"));
    if (l.blanksDropped)
        parts.push_back(counted(l.blanksDropped, "text lost trailing blanks", "texts lost trailing blanks"));
    if (l.unmapped)
        parts.push_back(counted(l.unmapped, "character had no code page 437 form",
                                "characters had no code page 437 form"));
    if (l.formulasAsValues)
        parts.push_back(counted(l.formulasAsValues, "formula kept as its value", "formulas kept as values"));
    if (l.outside)
        parts.push_back(
            counted(l.outside, "cell beyond the block dropped", "cells beyond the block dropped"));
    if (l.recordsOutside)
        parts.push_back(
            counted(l.recordsOutside, "record beyond the block dropped", "records beyond the block dropped"));
    // The uncounted wording appears only when no count exists, so the same loss is not told twice.
    if (l.recordsBeyond && !l.recordsOutside) parts.push_back("the records beyond the block dropped");
    if (l.endedAtLongLine) parts.push_back("a line longer than 2,048 characters ended the reading");
    if (l.cellsDropped) parts.push_back(counted(l.cellsDropped, "cell dropped", "cells dropped"));
    if (l.fieldsCut) parts.push_back(counted(l.fieldsCut, "field cut to its col", "fields cut to their col"));
    return parts;
}

void reportLosses(const LoadLosses& losses) { console::showReport(lossParts(losses)); }

std::string cellText(std::string_view cp437, LoadLosses& losses) {
    std::string text(cp437);
    if (text.size() > CELL_TEXT) {
        text.resize(CELL_TEXT);
        ++losses.textsCut;
    }
    // Tested after the cut, so one text can count twice: 80 characters with a blank as the 72nd
    // add to both textsCut and blanksDropped. The blanks stay in the returned text.
    if (!text.empty() && text.back() == ' ') ++losses.blanksDropped;
    return text;
}

std::string cellTextFromUtf8(std::string_view utf8, LoadLosses& losses) {
    size_t unmapped = 0;
    // Converting before the cut makes the limit count characters; cutting the UTF-8 bytes could
    // split a character and would shorten accented texts too early.
    std::string text = text::utf8TextToCp437(utf8, &unmapped);
    losses.unmapped += long(unmapped);
    return cellText(text, losses);
}

std::vector<std::string> sizeRefusal(long lines, long cols, bool linesCut) {
    // "over 9,999 lines" is used only when the count was really stopped past the limit; with
    // linesCut and 500 lines the exact number is shown.
    std::string shape = (linesCut && lines > MOST_LINES ? "over " + withThousands(MOST_LINES) + " lines"
                                                        : counted(lines, "line", "lines")) +
                        " x " + counted(cols, "col", "cols");
    // Lines are tested before cols, so a shape too large both ways is refused for its lines.
    if (lines > MOST_LINES) return {shape, "a worksheet holds " + withThousands(MOST_LINES) + " lines"};
    if (cols > MOST_COLS) return {shape, "a worksheet holds " + withThousands(MOST_COLS) + " cols"};
    // Both sides are at most 9,999 here, so the product stays below 100 million and fits a long.
    // 9,999 lines by 7 cols make 69,993 cells and are refused; by 6 cols they make 59,994 and fit.
    if (lines * cols > MOST_CELLS)
        return {shape + " is " + withThousands(lines * cols) + " cells",
                "a worksheet holds " + withThousands(MOST_CELLS)};
    return {};
}

// An empty refusal means the size fits, so the message and the result cannot disagree.
bool sizeFits(long lines, long cols, bool linesCut) {
    std::vector<std::string> refusal = sizeRefusal(lines, cols, linesCut);
    console::showMessageParts(refusal, "; ");
    return refusal.empty();
}

}  // namespace interchange
