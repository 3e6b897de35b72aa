// Evaluating formula cells: operations, references, results, failures and the function library.
#include "formula/evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "base/cell_flags.h"
#include "base/values.h"
#include "formula/compiler.h"
#include "formula/eval_stack.h"
#include "sheet/number_format.h"
#include "sheet/worksheet.h"
#include "support/cells.h"
#include "support/worksheet_fixture.h"

namespace {

using testing_support::putNumber;
using testing_support::putText;

const double INF = std::numeric_limits<double>::infinity();

// Copy of the cell registers taken right after a cell is loaded, so later evaluations cannot
// change it. The defaults stand for a formula that did not compile or could not be stored.
struct Result {
    bool compiled = false;
    double number = 0;
    std::string text;
    uint16_t flags = 0;
};

class Evaluator : public testing_support::WorksheetTest<> {
protected:
    Evaluator() : WorksheetTest(size_t(2) << 20) {}
    void SetUp() override {
        WorksheetTest::SetUp();
        formula::setTableWrites(false);
        backend.setAutoKey({0x01, 0x1B});  // tables that cannot be opened are reported and waited on
    }
    static Result read(int line, int col) {
        Result r;
        const sheet::CellValue cell = testing_support::loadAt(line, col);
        r.compiled = true;
        r.number = cell.number;
        r.text = cell.text.str();
        r.flags = cell.flags;
        return r;
    }
    // Compiles the text into the cell (a text without "@" that reads as text is compiled as text, as
    // formula entry does), evaluates it and reads the cell back.
    static Result eval(const std::string& source, int line = 20, int col = 10) {
        const testing_support::CompiledAt compiled = testing_support::compileAt(line, col, source);
        if (!compiled.compiled.ok) return Result{};
        if (!testing_support::storeCompiledAt(line, col, compiled)) return Result{};
        testing_support::evaluateAt(line, col);
        return read(line, col);
    }
    static double number(const std::string& source) {
        Result r = eval(source);
        EXPECT_TRUE(r.compiled) << source;
        return r.number;
    }
    static std::string text(const std::string& source) {
        Result r = eval(source);
        EXPECT_TRUE(r.compiled) << source;
        return r.text;
    }
};

// The table fixes precedence and grouping: a leading minus binds tighter than "^", so -2^2 is
// (-2)^2 = 4, and "^" groups from the left, so 2^3^2 is 8^2 = 64. "&" needs both conditions, "%"
// needs one, "~" negates. Infinity does not compare as greater than 5, and undef does not equal
// even itself, while isund accepts both infinity and NaN.
TEST_F(Evaluator, Operations) {
    struct Case {
        const char* formula;
        double value;
    } cases[] = {
        {"1+2", 3},           {"-2^2", 4},          {"2^3^2", 64},        {"2*-3", -6},
        {"7/2-1", 2.5},       {"1/0", INF},         {"-1/0", -INF},       {"(1+2)*3", 9},
        {"if(1<2,5,6)", 5},   {"if(~1<2,5,6)", 6},  {"if(1<2&2<1,5,6)", 6}, {"if(1<2%2<1,5,6)", 5},
        {"if(2<=2,1,0)", 1},  {"if(3>=2,1,0)", 1},  {"if(2<>2,1,0)", 0},  {"if(2=2,1,0)", 1},
        {"if(1/0>5,1,0)", 0}, {"if(0/0<>0/0,1,0)", 1}, {"if(undef=undef,1,0)", 0}, {"if(undef<>1,1,0)", 1},
        {"isund(1/0)", 1},    {"isund(0/0)", 1},    {"isund(5)", 0},
        {"if('b'@>'a',1,0)", 1}, {"if('a'@<'ab',1,0)", 1}, {"if('x  '@='x',1,0)", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(number(c.formula), c.value) << c.formula;
    // NaN compares unequal to itself, so these cases cannot go into the table above, which uses
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(number("0/0")));
    EXPECT_TRUE(std::isnan(number("(-8)^(1/3)")));  // "^" goes through the logarithm
}

TEST_F(Evaluator, ReferencesReadCellsByContext) {
    putNumber(1, 1, 12, uint16_t(cell_flags::INPUT | sheet::makeFormat(sheet::FORMAT_FIXED, 2)));
    putText(1, 2, "x");
    putNumber(3, 1, 7);
    EXPECT_EQ(number("[1,1]*2"), 24);
    EXPECT_EQ(number("[1,2]+1"), 1);  // a text cell counts 0
    EXPECT_EQ(number("[5,5]+1"), 1);  // and so does an empty one
    EXPECT_EQ(text("@[1,1]"), "   12.00");  // a number cell's display text
    EXPECT_EQ(text("@[1,2]|'y'"), "xy");
    EXPECT_EQ(eval("[+0,-1]", 3, 2).number, 7);
    EXPECT_EQ(text("@if([1,2]@='x ','y','n')"), "y");  // trailing blanks do not count
}

TEST_F(Evaluator, InvalidReferencesGiveErrorValues) {
    auto storeWithInvalidRef = [](const char* source, int line, int col) {
        testing_support::CompiledAt c = testing_support::compileAt(line, col, source);
        ASSERT_TRUE(c.compiled.ok);
        c.compiled.refs.refs[0].refFlags |= sheet::REF_INVALID;
        ASSERT_TRUE(testing_support::storeCompiledAt(line, col, c));
        formula::evaluateCell(line, col, false);
    };
    storeWithInvalidRef("[1,1]+1", 5, 5);
    EXPECT_TRUE(values::isUndefined(read(5, 5).number));
    storeWithInvalidRef("@[1,1]", 5, 6);
    EXPECT_EQ(read(5, 6).text, "*ERR*");
    storeWithInvalidRef("sum([1,1]:[2,2])", 5, 7);
    EXPECT_TRUE(values::isUndefined(read(5, 7).number));
    // A reference that the worksheet no longer contains reads as invalid too.
    putNumber(40, 1, 3);
    EXPECT_EQ(eval("[40,1]+1", 1, 1).number, 4);
    sheet::setLineCount(39);
    formula::evaluateCell(1, 1, false);
    sheet::setLineCount(40);
    EXPECT_TRUE(values::isUndefined(read(1, 1).number));
}

TEST_F(Evaluator, TextResultsAndTheirLimit) {
    EXPECT_EQ(text("@'a'|'b'"), "ab");
    std::string forty(40, 'q');
    EXPECT_EQ(text("@'" + forty + "'|'" + forty + "'"), "*ERR*");
    std::string t72(72, 'z');
    EXPECT_EQ(text("@'" + t72.substr(0, 36) + "'|'" + t72.substr(36) + "'"), t72);
    Result empty = eval("@''");
    EXPECT_TRUE(empty.text.empty());
    EXPECT_EQ(empty.flags & (cell_flags::STRING | cell_flags::FORMULA), cell_flags::STRING | cell_flags::FORMULA);
}

TEST_F(Evaluator, StackAndTableNestingLimits) {
    // Builds a sum whose left operands all wait until the innermost parenthesis is reached:
    // nested(3) is "1+(1+(1))", with three values held at once. The result equals the number of
    // values, so a lost value would show.
    auto nested = [](int values) {
        std::string s;
        for (int i = 1; i < values; ++i) s += "1+(";
        return s + "1" + std::string(size_t(values - 1), ')');
    };
    EXPECT_EQ(number(nested(30)), 30);
    // One value more than the stack holds turns the whole result undefined.
    EXPECT_TRUE(values::isUndefined(number(nested(31))));

    // Wraps the name in depth reads: db(2) gives "isund(db(db('t')))".
    auto db = [](int depth) {
        std::string s = "'t'";
        for (int i = 0; i < depth; ++i) s = "db(" + s + ")";
        return "isund(" + s + ")";
    };
    EXPECT_EQ(number(db(10)), 1);  // the failed read is only a value
    // At the eleventh level the evaluation itself ends with the error result. An ordinary failed
    // read would have been turned into 1 by the surrounding isund.
    EXPECT_TRUE(values::isUndefined(number(db(11))));
}

TEST_F(Evaluator, TableReferencesWithoutATableStore) {
    // A read fails as for a table that cannot be opened; the cell keeps INPUT as for a stored number.
    Result r = eval(">>db('t','a')");
    EXPECT_TRUE(values::isUndefined(r.number));
    EXPECT_TRUE(r.flags & cell_flags::INPUT);
    EXPECT_EQ(text("@db('t','a')"), "*ERR*");

    // A computed store: the value stays the result while writes are off, undefined values are not
    // written, and a write that fails gives the error result.
    putNumber(1, 1, 5);
    EXPECT_EQ(number("[1,1]>>db('t','a')"), 5);
    formula::setTableWrites(true);
    EXPECT_TRUE(values::isUndefined(number("[1,1]>>db('t','a')")));
    EXPECT_TRUE(values::isUndefined(number("undef>>db('t','a')")));
    EXPECT_TRUE(values::isUndefined(number("1+db()")));  // no table name: a failed read

    // A typed value goes below the table name only when the cell takes its own value.
    formula::setTableWrites(false);
    eval(">>db('t','a')", 2, 2);
    sheet::formulaRecord(sheet::cellWord(2, 2))->result.value = 8;
    formula::evaluateCell(2, 2, true);
    EXPECT_EQ(read(2, 2).number, 8);
}

TEST_F(Evaluator, DamagedCodeEndsWithTheErrorResult) {
    const std::string codes[] = {
        "",        "h",        "+h",        "n123h",      "?h",       "f\xFFh",  "}nh",   "#h",
        "s\x05" "abh", "{.}xh", "_h",      "<qh",        "f\x18h",   "{{{{{{{{{{{h", ".h",  "~h",
    };
    // Each code under its own key: the dictionary keeps the first code stored under a key.
    int serial = 0;
    auto key = [&serial](const char* stem) { return stem + std::to_string(serial++); };
    for (const std::string& c : codes) {
        SCOPED_TRACE(c);
        ASSERT_EQ(sheet::storeFormulaAt(4, 4, cell_flags::FORMULA, key("x"), nullptr, 0,
                                        reinterpret_cast<const uint8_t*>(c.data()), int(c.size())),
                  sheet::StoreOutcome::STORED);
        formula::evaluateCell(4, 4, false);
        EXPECT_TRUE(values::isUndefined(read(4, 4).number));
    }
    // Random code never escapes the code or the stack.
    std::mt19937 rng(99);
    const char ops[] = "ns#$+-*/^_|<=>GLN&%~f{.}Sh";
    sheet::CellRef ref{0, 1, 1};
    for (int i = 0; i < 3000; ++i) {
        std::string c;
        int n = 1 + int(rng() % 40);
        for (int k = 0; k < n; ++k) c += (rng() % 3) ? ops[rng() % (sizeof ops - 1)] : char(rng() % 256);
        ASSERT_EQ(sheet::storeFormulaAt(
                      4, 4, uint16_t(cell_flags::FORMULA | ((i % 2) ? cell_flags::STRING : 0)), key("#"),
                      &ref, 1, reinterpret_cast<const uint8_t*>(c.data()), int(c.size())),
                  sheet::StoreOutcome::STORED);
        formula::evaluateCell(4, 4, i % 3 == 0);
    }
}

// Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The sign of mod follows its
// first argument, and mod(7.5,2) is 0 because 7.5 is first rounded to 8. int cuts toward zero, so
// -2.7 gives -2.
TEST_F(Evaluator, MathematicsAndFinance) {
    struct Case {
        const char* formula;
        double value;
    } exact[] = {
        {"abs(-1)", 1},     {"int(-2.7)", -2},  {"int(2.7)", 2},     {"round(2.5)", 2},  {"round(3.5)", 4},
        {"round(-2.5)", -2}, {"mod(7,2)", 1},   {"mod(-7,2)", -1},   {"mod(7,-2)", 1},   {"mod(7.5,2)", 0},
        {"sign(-3)", -1},   {"sign(4)", 1},     {"sign(0)", 0},      {"sqrt(9)", 3},     {"exp(0)", 1},
        {"ln(1)", 0},       {"round(undef)", -2147483648.0},
    };
    for (const Case& c : exact) EXPECT_EQ(number(c.formula), c.value) << c.formula;
    struct Near {
        const char* formula;
        double value;
        double tolerance;
    } near[] = {
        {"log(1000)", 3, 1e-12},
        {"tan(1)", std::tan(1.0), 1e-12},
        {"asin(-0.5)", 0.5235987756, 1e-9},  // never negative
        {"acos(-0.5)", 1.0471975512, 1e-9},  // within 0..pi/2
        {"atan(1)*4", M_PI, 1e-12},
        {"paymt(1000,0.01,12)", 88.8487886783, 1e-9},
        {"pv(100,0.01,12)", 1125.5077473, 1e-6},
        {"fv(100,0.01,12)", 1268.2503013, 1e-6},
    };
    for (const Near& c : near) EXPECT_NEAR(number(c.formula), c.value, c.tolerance) << c.formula;
    for (const char* f : {"int(2E7)", "round(2E7)", "mod(5,0)", "sign(undef)", "undef", "sqrt(-1)", "ln(-1)"})
        EXPECT_TRUE(values::isUndefined(number(f))) << f;
    EXPECT_GT(number("mem"), 0);

    // The three values are consecutive draws after this seed. Another rand evaluated in between
    // would shift them all.
    formula::functions::seedRandom(7);
    EXPECT_NEAR(number("rand"), 0.791575884, 1e-8);
    EXPECT_NEAR(number("rand"), 0.966886535, 1e-8);
    EXPECT_NEAR(number("rand"), 0.29678755, 1e-8);
}

// What one run leaves in the evaluator (table writes on, rand moved on) is gone after the program reset.
TEST_F(Evaluator, ProgramResetTurnsTableWritesOffAndRestartsRand) {
    formula::setTableWrites(true);
    const double first = number("rand");
    (void)number("rand");
    // Starts a second worksheet within the same test, which must also reset evaluator state kept
    // outside the worksheet.
    ASSERT_TRUE(testing_support::startWorksheet(size_t(2) << 20));
    EXPECT_FALSE(formula::tableWritesEnabled());
    EXPECT_EQ(number("rand"), first);
}

TEST_F(Evaluator, BlocksAndLookups) {
    putNumber(1, 1, 1);
    putText(2, 1, "x");  // (3,1) stays empty
    // Of the three cells only the number 1 counts; cnt and avg below confirm that text and empty
    // cells are skipped, not taken as 0.
    EXPECT_EQ(number("sum([1,1]:[3,1])"), 1);
    EXPECT_EQ(number("cnt([3,1]:[1,1])"), 1);  // corners in any order
    EXPECT_EQ(number("avg([1,1]:[3,1])"), 1);
    EXPECT_EQ(number("max([1,1]:[3,1])"), 1);
    // With no number in the block, max and min return the values their search starts from, while
    // avg divides 0 by 0.
    EXPECT_EQ(number("max([2,1]:[3,1])"), -1E306);
    EXPECT_EQ(number("min([2,1]:[3,1])"), 1E306);
    EXPECT_TRUE(std::isnan(number("avg([2,1]:[3,1])")));

    putNumber(5, 1, 2);
    putNumber(5, 2, 4);
    putNumber(5, 3, 4);
    putNumber(5, 4, 5);
    putNumber(5, 5, values::UNDEFINED);
    // Divides by the count, not by the count less one: the mean is 3.75, the squared deviations
    // add up to 4.75, and 4.75 / 4 = 1.1875.
    EXPECT_EQ(number("var([5,1]:[5,4])"), 1.1875);
    EXPECT_EQ(number("stddv([5,1]:[5,4])"), std::sqrt(1.1875));
    EXPECT_EQ(number("max([5,1]:[5,5])"), 5);  // an undefined cell never wins

    putNumber(7, 4, 1);
    putNumber(7, 5, 3);
    putNumber(7, 6, 7);
    // The answer is the worksheet col, not the place within the block: 7 in col 6 is the first
    // value that reaches 5. A value above them all gives undefined.
    EXPECT_EQ(number("look(5,[7,4]:[7,6])"), 6);
    EXPECT_TRUE(values::isUndefined(number("look(9,[7,4]:[7,6])")));
    putNumber(8, 2, 10);
    putNumber(9, 2, 20);
    EXPECT_EQ(number("look(15,[8,2]:[9,3])"), 9);  // down the first col

    putNumber(11, 1, -100);
    putNumber(11, 2, 60);
    putNumber(11, 3, 60);
    // The first amount is already discounted by one period: (-100 + 60/1.1 + 60/1.21) / 1.1 =
    // 3.7566.
    EXPECT_NEAR(number("npv(0.1,[11,1]:[11,3])"), 3.7565740045, 1e-9);
    double rate = number("irr(1,[11,1]:[11,3])");
    EXPECT_NEAR(rate, 0.1306623863, 1e-6);
    EXPECT_TRUE(values::isUndefined(number("irr(0.05,[11,2]:[11,3])")));  // no sign change
    putNumber(12, 1, -1);
    putNumber(12, 2, 1);
    EXPECT_NEAR(number("irr(1,[12,1]:[12,2])"), 0, 1e-12);  // a root at 0 still ends

    putText(13, 1, "total");
    EXPECT_EQ(number("col('total')+lin('total')*100"), 1301);
    EXPECT_EQ(eval("lin('')*100+col('')", 6, 7).number, 607);
    EXPECT_EQ(number("ncell(5,2)"), 4);
    EXPECT_EQ(text("@scell(13,1)"), "total");
    EXPECT_TRUE(values::isUndefined(number("ncell(41,1)")));
    EXPECT_EQ(text("@scell(0,1)"), "*ERR*");
}

// Positions start at 1. subst shortens a length that runs past the end, but delet refuses it, and
// insrt cannot append after the last character. The width in str is a minimum, so 12345 in width 3
// keeps all its digits. char wraps at 256, so 321 gives the same "A" as 65.
TEST_F(Evaluator, TextFunctions) {
    struct Case {
        const char* formula;
        std::string value;
    } cases[] = {
        {"@subst('abcdef',3,2)", "cd"},  {"@subst('abc',3,9)", "c"},      {"@subst('abc',0,1)", "*ERR*"},
        {"@subst('abc',5,1)", ""},       {"@insrt('X','abc',2)", "aXbc"}, {"@insrt('X','abc',4)", "*ERR*"},
        {"@delet('abcdef',2,3)", "aef"}, {"@delet('abc',2,3)", "*ERR*"},  {"@trim('  a b  ')", "a b"},
        {"@str(3.14159,8,2)", "    3.14"}, {"@str(42,5,0)", "   42"},     {"@str(12345,3,0)", "12345"},
        {"@str(-1.5,2,1)", "-1.5"},      {"@str(undef,5,0)", ""},         {"@str(1,80,0)", ""},
        {"@char(65)|char(321)", "AA"},   {"@centr('ab')", "   ab"},       {"@right(' ab ')", "       ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.formula), c.value) << c.formula;
    struct Number {
        const char* formula;
        double value;
    } numbers[] = {
        {"long('abc')", 3},   {"code('abc',2)", 98},   {"scan('','abc')", 1}, {"scan('d','abc')", 0},
        {"scan('c','abc')", 3}, {"scan('','')", 0},    {"numbr('$1,234.50')", 1234.5},
        {"numbr('(500)')", -500}, {"numbr('abc')", 0}, {"numbr('+7')", 7},
    };
    for (const Number& c : numbers) EXPECT_EQ(number(c.formula), c.value) << c.formula;
    EXPECT_TRUE(values::isUndefined(number("numbr('1-2')")));
}

// Day 0 is 60-01-01, so day 59 is February 29 of the leap year 1960. Two-digit years from 60 on
// belong to the 1900s and lower ones to the 2000s, which is why 59 reads as 2059. dates formats
// its parts without checking them, while mos answers "***" for month 13. bdayn counts 30 days for
// January where the calendar has 31.
TEST_F(Evaluator, DateFunctions) {
    struct Case {
        const char* formula;
        std::string value;
    } cases[] = {
        {"@date(9935)", "87-03-15"},  {"@date(59)", "60-02-29"},       {"@date(14610)", "00-01-01"},
        {"@date(0)", "60-01-01"},     {"@dates(1987,13,45)", "87-13-45"}, {"@bdate(bdayn('87-03-15'))", "87-03-15"},
        {"@yrs('59-12-31')", "2059"}, {"@yrs('87-01-01')", "1987"},    {"@mos('87-03-15')", "MAR"},
        {"@mos('87-13-15')", "***"},  {"@mos('xx-03-15')", "***"},     {"@dys('87-03-15')", "15"},
        {"@date(dayno('96-12-31'))", "96-12-31"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.formula), c.value) << c.formula;
    struct Number {
        const char* formula;
        double value;
    } numbers[] = {
        {"dayno('87-03-15')", 9935}, {"dayno('00-01-01')", 14610}, {"year('87-03-15')", 87},
        {"month('87-03-15')", 3},    {"day('87-03-15')", 15},      {"bdayn('60-02-01')", 30},
    };
    for (const Number& c : numbers) EXPECT_EQ(number(c.formula), c.value) << c.formula;
    EXPECT_TRUE(values::isUndefined(number("year('87-3')")));
    EXPECT_TRUE(values::isUndefined(number("dayno('ab-03-15')")));
    std::string now = text("@today|' '|time");
    // The clock is unknown, so only the shape is checked: 8 characters of date, a blank and 5 of
    // time. The size must hold before the characters are indexed.
    ASSERT_EQ(now.size(), 14u);
    EXPECT_EQ(now[2], '-');
    EXPECT_EQ(now[11], ':');
}

TEST_F(Evaluator, DimensionFunctionsWithoutDimensions) {
    backend.setAutoKey({0x01, 0x1B});  // acknowledges the report of the missing dimension file
    // Joining the three calls lets one comparison show that each gives an empty text and none
    // turns the result into "*ERR*".
    EXPECT_EQ(text("@dfrst('months')|dnext('months','jan')|dimnm('months',1)"), "");
    EXPECT_EQ(number("dimix('months','jan')"), 0);
}

}  // namespace
