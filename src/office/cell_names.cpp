// Cells as the office programs name them, and their error values.
#include "office/cell_names.h"

namespace office {

namespace {
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// name is written only on success, so a caller's value survives a failed attempt.
bool parseCellName(std::string_view text, CellName& name) {
    size_t i = 0;
    CellName n;
    if (i < text.size() && text[i] == '$') {
        n.absoluteCol = true;
        ++i;
    }
    int32_t col = 0;
    size_t letters = 0;
    while (i < text.size() && isLetter(text[i])) {
        if (++letters > 3) return false;
        char c = text[i++];
        // Letters count from 1 with no zero digit: "AB" gives 1, then 1 * 26 + 2 = 28, and col 27
        // after the - 1 below.
        col = col * 26 + (c >= 'a' ? c - 'a' : c - 'A') + 1;
    }
    if (letters == 0) return false;
    if (i < text.size() && text[i] == '$') {
        n.absoluteRow = true;
        ++i;
    }
    int32_t row = 0;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        // Seven digits keep row far within int32_t.
        if (++digits > 7) return false;
        row = row * 10 + (text[i++] - '0');
    }
    // Rows start at 1, so "A0" is refused, and so is anything left over, as in "A1:B2".
    if (digits == 0 || row == 0 || i != text.size()) return false;
    n.row = row - 1;
    n.col = col - 1;
    name = n;
    return true;
}

std::string cellNameText(const CellName& name) {
    std::string letters;
    // The inverse of the sum in parseCellName: for col 27, c = 28 gives "B", then c = 1 puts "A"
    // in front.
    for (int32_t c = name.col + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    std::string out;
    if (name.absoluteCol) out += "$";
    out += letters;
    if (name.absoluteRow) out += "$";
    out += std::to_string(name.row + 1);
    return out;
}

// The comparison is exact, so "#n/a" is an ordinary text.
bool isErrorText(std::string_view text) {
    static constexpr std::string_view ERRORS[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                                  "#NAME?", "#NUM!",   "#N/A",    "#GETTING_DATA"};
    for (std::string_view e : ERRORS) {
        if (text == e) return true;
    }
    // LibreOffice's error codes.
    return text.size() == 7 && text.substr(0, 4) == "Err:" && isDigit(text[4]) && isDigit(text[5]) &&
           isDigit(text[6]);
}

}  // namespace office
