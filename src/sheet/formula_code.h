// Compiled formulas (CO): the postfix code bytes, the list of cell references and the placeholder text.
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/cell_ref.h"
#include "base/pstring.h"

namespace formula {

constexpr int MAX_CODE = 400;
constexpr int MAX_REFS = 50;
constexpr int MAX_FORMULA_TEXT = 255;

// Operation bytes of the code. Every operation is one printable character, some followed by operands.
constexpr uint8_t OP_NUMBER = 'n';      // + 8 bytes: a double, little-endian
constexpr uint8_t OP_TEXT = 's';        // + length byte + characters
constexpr uint8_t OP_NUM_REF = '#';     // number of the next reference
constexpr uint8_t OP_TEXT_REF = '$';    // text of the next reference
constexpr uint8_t OP_ADD = '+';
constexpr uint8_t OP_SUB = '-';
constexpr uint8_t OP_MUL = '*';
constexpr uint8_t OP_DIV = '/';
constexpr uint8_t OP_POWER = '^';
constexpr uint8_t OP_NEGATE = '_';
constexpr uint8_t OP_CONCAT = '|';
constexpr uint8_t OP_LT = '<';          // each comparison is followed by KIND_NUMBER or KIND_TEXT
constexpr uint8_t OP_EQ = '=';
constexpr uint8_t OP_GT = '>';
constexpr uint8_t OP_GE = 'G';
constexpr uint8_t OP_LE = 'L';
constexpr uint8_t OP_NE = 'N';
constexpr uint8_t OP_AND = '&';
constexpr uint8_t OP_OR = '%';
constexpr uint8_t OP_NOT = '~';
constexpr uint8_t OP_FUNCTION = 'f';    // + function code
constexpr uint8_t OP_TABLE_BEGIN = '{';
constexpr uint8_t OP_TABLE_ARG = '.';
constexpr uint8_t OP_TABLE_END = '}';   // + kind, optionally + OP_STORE
constexpr uint8_t OP_STORE = 'S';
constexpr uint8_t OP_END = 'h';
constexpr uint8_t KIND_NUMBER = 'n';
constexpr uint8_t KIND_TEXT = 's';

// The code of one formula. Appending never runs past MAX_CODE: a false result means nothing was added.
struct FormulaCode {
    uint8_t bytes[MAX_CODE] = {0};
    int length = 0;

    [[nodiscard]] bool emit(uint8_t b) {
        if (length >= MAX_CODE) return false;
        bytes[length++] = b;
        return true;
    }
    [[nodiscard]] bool emit(uint8_t a, uint8_t b) {
        if (length + 2 > MAX_CODE) return false;
        bytes[length++] = a;
        bytes[length++] = b;
        return true;
    }
    // "n" and the 8 bytes of the value.
    [[nodiscard]] bool emitNumber(double v) {
        if (length + 9 > MAX_CODE) return false;
        bytes[length++] = OP_NUMBER;
        std::memcpy(bytes + length, &v, 8);  // the host is little-endian, as the stored layout
        length += 8;
        return true;
    }
    // "s", the length byte and the characters (at most 255).
    [[nodiscard]] bool emitText(std::string_view s) {
        if (s.size() > 255 || length + 2 + int(s.size()) > MAX_CODE) return false;
        bytes[length++] = OP_TEXT;
        bytes[length++] = uint8_t(s.size());
        if (!s.empty()) std::memcpy(bytes + length, s.data(), s.size());
        length += int(s.size());
        return true;
    }
    void assign(const uint8_t* data, int n) {
        if (n < 0) n = 0;
        if (n > MAX_CODE) n = MAX_CODE;
        if (n) std::memcpy(bytes, data, size_t(n));
        length = n;
    }
    std::string_view view() const { return std::string_view(reinterpret_cast<const char*>(bytes), size_t(length)); }
};

// The double stored at code[pos..pos+7]; the caller has checked that the 8 bytes lie inside the code.
inline double numberAt(const uint8_t* code, int pos) {
    double v;
    std::memcpy(&v, code + pos, 8);
    return v;
}

// The references of one formula, in the order of their text.
struct RefList {
    sheet::CellRef refs[MAX_REFS];
    int count = 0;

    [[nodiscard]] bool append(sheet::CellRef r) {
        if (count >= MAX_REFS) return false;
        refs[count++] = r;
        return true;
    }
};

// The formula text with each reference replaced by "#" or "$".
using PlaceholderText = PString<MAX_FORMULA_TEXT>;

}  // namespace formula
