// The built-in function table (CO).
#include "formula/function_table.h"

#include <array>

namespace formula {

namespace {

// The array size comes from the header, so a new row needs NUMERIC_FUNCTIONS raised with it: too
// many rows do not compile, too few leave zeroed rows at the end. The rows need no sorting,
// because the searches are linear (cos stands before cnt).
const FunctionEntry numericSection[NUMERIC_FUNCTIONS] = {
    {"abs   ", "n     ", 1},  {"acos  ", "n     ", 37}, {"asin  ", "n     ", 38}, {"atan  ", "n     ", 2},
    {"avg   ", "r     ", 39}, {"bdayn ", "s     ", 40}, {"code  ", "sn    ", 62}, {"col   ", "s     ", 3},
    {"cos   ", "n     ", 4},  {"cnt   ", "r     ", 5},  {"day   ", "s     ", 41}, {"dayno ", "s     ", 35},
    {"dimix ", "ss    ", 65}, {"exp   ", "n     ", 8},  {"fv    ", "nnn   ", 42}, {"if    ", "lnn   ", 9},
    {"int   ", "n     ", 10}, {"irr   ", "nr    ", 33}, {"isund ", "n     ", 11}, {"lin   ", "s     ", 12},
    {"ln    ", "n     ", 13}, {"log   ", "n     ", 43}, {"long  ", "s     ", 63}, {"look  ", "nr    ", 44},
    {"max   ", "r     ", 14}, {"mem   ", "      ", 64}, {"min   ", "r     ", 15}, {"mod   ", "nn    ", 16},
    {"month ", "s     ", 45}, {"ncell ", "nn    ", 30}, {"npv   ", "nr    ", 32}, {"numbr ", "s     ", 17},
    {"paymt ", "nnn   ", 46}, {"pv    ", "nnn   ", 47}, {"rand  ", "      ", 48}, {"round ", "n     ", 36},
    {"scan  ", "ss    ", 69}, {"sign  ", "n     ", 20}, {"sin   ", "n     ", 21}, {"sqrt  ", "n     ", 22},
    {"stddv ", "r     ", 49}, {"sum   ", "r     ", 24}, {"tan   ", "n     ", 25}, {"undef ", "      ", 26},
    {"var   ", "r     ", 51}, {"year  ", "s     ", 52},
};

// The name "if" is in both sections under different codes, 9 and 27, so the section searched
// decides which of the two is found.
const FunctionEntry textSection[TEXT_FUNCTIONS] = {
    {"bdate ", "n     ", 53}, {"centr ", "s     ", 67}, {"char  ", "n     ", 54}, {"date  ", "n     ", 34},
    {"dates ", "nnn   ", 55}, {"delet ", "snn   ", 56}, {"dfrst ", "s     ", 6},  {"dimnm ", "sn    ", 66},
    {"dnext ", "ss    ", 7},  {"dys   ", "s     ", 57}, {"if    ", "lss   ", 27}, {"insrt ", "ssn   ", 58},
    {"mos   ", "s     ", 59}, {"right ", "s     ", 68}, {"scell ", "nn    ", 31}, {"str   ", "nnn   ", 23},
    {"subst ", "snn   ", 18}, {"time  ", "      ", 28}, {"today ", "      ", 29}, {"trim  ", "s     ", 60},
    {"yrs   ", "s     ", 61},
};

}  // namespace

// The rows are static, so the pointer stays valid for the whole run and nobody frees it.
const FunctionEntry* functionSection(Section s, int& count) {
    if (s == Section::NUMERIC) {
        count = NUMERIC_FUNCTIONS;
        return numericSection;
    }
    count = TEXT_FUNCTIONS;
    return textSection;
}

const FunctionEntry* findFunction(Section s, std::string_view paddedName) {
    // A bare "if" fails here; the caller must first pad it with four blanks.
    if (paddedName.size() != 6) return nullptr;
    int count = 0;
    const FunctionEntry* rows = functionSection(s, count);
    for (int i = 0; i < count; ++i)
        if (paddedName == std::string_view(rows[i].name, 6)) return &rows[i];
    return nullptr;
}

// The limit of 6 matters for a signature that fills all its places and so has no blank to stop at.
// "lnn" followed by blanks gives 3, an all-blank signature 0.
int argumentCount(const FunctionEntry& e) {
    int n = 0;
    while (n < 6 && e.signature[n] != ' ') ++n;
    return n;
}

// npv with "nr" has 2 arguments but 1 stack slot. look, with the same signature, finds its number
// in a[0] and gets the block through takeBlock.
int stackArgumentCount(const FunctionEntry& e) {
    int n = 0;
    for (int i = 0; i < argumentCount(e); ++i)
        if (e.signature[i] != 'r') ++n;
    return n;
}

const FunctionEntry* functionByCode(uint8_t code) {
    // Every call of a function looks its row up: a table by code, made at the first call.
    static const auto byCode = [] {
        // The braces set all 256 entries to null; the fill loops test for that, and codes without
        // a row, such as 19 and 50, keep it.
        std::array<const FunctionEntry*, 256> rows{};
        // The first row of a code wins, numeric section first.
        for (const FunctionEntry& e : numericSection)
            if (!rows[e.code & 0xFF]) rows[e.code & 0xFF] = &e;
        for (const FunctionEntry& e : textSection)
            if (!rows[e.code & 0xFF]) rows[e.code & 0xFF] = &e;
        return rows;
    }();
    // A uint8_t cannot exceed 255, so the index needs no range check.
    return byCode[code];
}

bool repeatable(uint8_t code) {
    switch (code) {
        case FN_RAND:
        case FN_TODAY:
        case FN_TIME:
        case FN_MEM:
        case FN_NCELL:
        case FN_SCELL:
        case FN_LIN:
        case FN_COL:
        case FN_DFRST:
        case FN_DNEXT:
        case FN_DIMIX:
        case FN_DIMNM:
            return false;
        // Unlisted codes count as repeatable, so a new function that reads anything beyond its
        // arguments and blocks needs a case above.
        default:
            return true;
    }
}

}  // namespace formula
