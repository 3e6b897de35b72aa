// Helpers for the macro session tests: macro lines written into the worksheet while the program waits for
// a key, and the cell line read back.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cell_flags.h"
#include "support/cells.h"
#include "support/session.h"

namespace testing_support {

// Writes texts into consecutive cells of a line from col on ("" leaves a cell alone; a text that reads as
// a number is stored as one). Only while the program waits for a key (after type()).
inline void putLine(int line, int col, const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = texts[i];
        if (t.empty()) continue;
        double v = 0;
        if (sheet::readNumber(t, v)) putNumber(line, col + int(i), v);
        else putText(line, col + int(i), t, cell_flags::STRING_INPUT);
    }
}

// The stored text or number of a cell, read while the program waits for a key.
inline std::string cellAt(int line, int col) {
    const sheet::CellValue cell = sheet::cellValue(line, col);
    if (!cell.stored) return "<empty>";
    if (cell.isText()) return cell.text.str();
    return std::to_string(cell.number);
}

// Types a character text without the key-string quotes (it may hold quotes itself).
inline void typeChars(Session& s, const std::string& text) {
    for (char c : text) {
        s.backend().pushKey(charKey(uint8_t(c)));
        s.idle();
    }
}

}  // namespace testing_support
