// The built-in function table (CO): names, argument signatures and function codes, in two sections.
#pragma once
#include <cstdint>
#include <string_view>

namespace formula {

// Signature letters: 'n' a numeric expression, 's' a text expression, 'l' a logical expression, 'r' a
// block. The first blank ends the argument list; an all-blank signature takes no argument list at all.
struct FunctionEntry {
    char name[7];       // 6 characters, blank padded
    char signature[7];  // 6 characters, blank padded
    uint16_t code;      // only the low byte goes into the code
};

enum class Section { NUMERIC, TEXT };

constexpr int NUMERIC_FUNCTIONS = 46;
constexpr int TEXT_FUNCTIONS = 21;

// Function codes, as the evaluator dispatches on them.
enum FunctionCode : uint8_t {
    FN_ABS = 1, FN_ATAN = 2, FN_COL = 3, FN_COS = 4, FN_CNT = 5, FN_DFRST = 6, FN_DNEXT = 7, FN_EXP = 8,
    FN_IF = 9, FN_INT = 10, FN_ISUND = 11, FN_LIN = 12, FN_LN = 13, FN_MAX = 14, FN_MIN = 15, FN_MOD = 16,
    FN_NUMBR = 17, FN_SUBST = 18, FN_SIGN = 20, FN_SIN = 21, FN_SQRT = 22, FN_STR = 23, FN_SUM = 24,
    FN_TAN = 25, FN_UNDEF = 26, FN_IF_TEXT = 27, FN_TIME = 28, FN_TODAY = 29, FN_NCELL = 30, FN_SCELL = 31,
    FN_NPV = 32, FN_IRR = 33, FN_DATE = 34, FN_DAYNO = 35, FN_ROUND = 36, FN_ACOS = 37, FN_ASIN = 38,
    FN_AVG = 39, FN_BDAYN = 40, FN_DAY = 41, FN_FV = 42, FN_LOG = 43, FN_LOOK = 44, FN_MONTH = 45,
    FN_PAYMT = 46, FN_PV = 47, FN_RAND = 48, FN_STDDV = 49, FN_VAR = 51, FN_YEAR = 52, FN_BDATE = 53,
    FN_CHAR = 54, FN_DATES = 55, FN_DELET = 56, FN_DYS = 57, FN_INSRT = 58, FN_MOS = 59, FN_TRIM = 60,
    FN_YRS = 61, FN_CODE = 62, FN_LONG = 63, FN_MEM = 64, FN_DIMIX = 65, FN_DIMNM = 66, FN_CENTR = 67,
    FN_RIGHT = 68, FN_SCAN = 69,
};

// The rows of one section, in search order.
const FunctionEntry* functionSection(Section s, int& count);

// The first row of the section whose name equals the 6-character blank-padded name, or nullptr.
const FunctionEntry* findFunction(Section s, std::string_view paddedName);

// The number of arguments of a signature (letters before the first blank).
int argumentCount(const FunctionEntry& e);
// The arguments that occupy stack slots: all but the blocks.
int stackArgumentCount(const FunctionEntry& e);

// The row with the given code, from either section, or nullptr.
const FunctionEntry* functionByCode(uint8_t code);

// True when the function's result follows from its arguments and the cells of its block arguments alone:
// false for rand (its seed), the clock and mem, ncell and scell (cells the recalculation order does not
// know), lin and col (the names index) and the dimension functions (files).
bool repeatable(uint8_t code);

}  // namespace formula
