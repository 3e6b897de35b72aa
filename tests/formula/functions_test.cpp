// The function library, family by family, through the compiler and the evaluator as a user's formula
// runs: each case is typed into a cell, compiled, evaluated and read back from the cell.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "base/arena.h"
#include "base/values.h"
#include "formula/compiler.h"
#include "formula/eval_stack.h"
#include "formula/evaluator.h"
#include "sheet/worksheet.h"
#include "support/cells.h"
#include "support/esc_keyboard.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;

const double INF = std::numeric_limits<double>::infinity();
// Expected-value markers: the reserved undefined number, or any not-a-number.
const double UND = values::UNDEFINED;
const double NAN_ = std::numeric_limits<double>::quiet_NaN();

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Where the formulas under test live, away from the data cells.
constexpr int F_LINE = 60;
constexpr int F_COL = 20;

class Functions : public testing_support::WorksheetTest<testing_support::EscRecordingBackend> {
protected:
    Functions() : WorksheetTest(size_t(16) << 20) {}
    void SetUp() override {
        WorksheetTest::SetUp();
        formula::setTableWrites(false);
        ASSERT_TRUE(sheet::createWorksheet(60, 20));
        formula::functions::seedRandom(7);
    }
    void TearDown() override {
        formula::functions::seedRandom(7);
        WorksheetTest::TearDown();
    }
    static double number(const std::string& source) {
        EXPECT_TRUE(enterFormula(F_LINE, F_COL, source)) << source;
        return valueAt(F_LINE, F_COL);
    }
    static std::string text(const std::string& source) {
        EXPECT_TRUE(enterFormula(F_LINE, F_COL, source)) << source;
        return textAt(F_LINE, F_COL);
    }

    struct NumberCase {
        const char* formula;
        double value;             // UND: exactly the reserved pattern; NAN_: any not-a-number
        double tolerance = 0;     // 0: exact
    };
    static void expectNumbers(std::initializer_list<NumberCase> cases) {
        for (const NumberCase& c : cases) {
            double v = number(c.formula);
            if (sameBits(c.value, UND))
                EXPECT_TRUE(sameBits(v, UND)) << c.formula << " gave " << v;
            else if (std::isnan(c.value))
                EXPECT_TRUE(std::isnan(v)) << c.formula << " gave " << v;
            else if (c.tolerance > 0)
                EXPECT_NEAR(v, c.value, c.tolerance) << c.formula;
            else
                EXPECT_EQ(v, c.value) << c.formula;
        }
    }
    struct TextCase {
        const char* formula;
        std::string value;
    };
    static void expectTexts(std::initializer_list<TextCase> cases) {
        for (const TextCase& c : cases) EXPECT_EQ(text(c.formula), c.value) << c.formula;
    }
};

TEST_F(Functions, Mathematics) {
    expectNumbers({
        {"abs(-1)", 1},
        {"abs(2.5)", 2.5},
        {"exp(0)", 1},
        {"exp(1)", M_E, 1e-15},
        {"ln(exp(2))", 2, 1e-15},
        {"ln(0)", -INF},
        {"ln(-1)", NAN_},
        {"sqrt(2)", M_SQRT2, 1e-15},
        {"sqrt(-1)", NAN_},
        {"log(1000)", 3},
        {"log(0.01)", -2},
        {"log(2)", 0.30102999566398120, 1e-16},
        {"log(-1)", NAN_},
        {"log(0)", -INF},
        // int truncates toward zero; above 16000000 it gives up, below there is no limit.
        {"int(-2.7)", -2},
        {"int(2.7)", 2},
        {"int(16000000)", 16000000},
        {"int(16000000.5)", UND},
        {"int(2E7)", UND},
        {"int(-2E7)", -2E7},
        {"int(undef)", NAN_},
        // round is toInt32: nearest, ties to even; undefined and below the 32-bit range give its minimum.
        {"round(2.5)", 2},
        {"round(3.5)", 4},
        {"round(-2.5)", -2},
        {"round(-0.5)", 0},
        {"round(2.51)", 3},
        {"round(16000000)", 16000000},
        {"round(2E7)", UND},
        {"round(undef)", -2147483648.0},
        {"round(-3E9)", -2147483648.0},
        {"round(1/0)", -2147483648.0},
        // mod: remainder of the rounded operands, with the dividend's sign.
        {"mod(7,2)", 1},
        {"mod(-7,2)", -1},
        {"mod(7,-2)", 1},
        {"mod(-7,-2)", -1},
        {"mod(7.5,2)", 0},
        {"mod(6.5,4)", 2},
        {"mod(5,0)", UND},
        {"mod(5,0.4)", UND},
        {"mod(-2147483648,-1)", 0},
        // sign leaves what is neither greater nor less than 0 alone, infinities included.
        {"sign(-3)", -1},
        {"sign(4)", 1},
        {"sign(0)", 0},
        {"sign(undef)", UND},
        {"isund(sign(1/0))", 1},
    });
}

// The base-10 logarithm of a power of ten, written as the number the formula reads, is that power
// exactly: int(log(1000)) is 3, not 2.
TEST_F(Functions, LogarithmOfAPowerOfTenIsExact) {
    for (int k = -300; k <= 300; ++k) {
        std::string f = "log(1E" + std::to_string(k) + ")";
        ASSERT_TRUE(enterFormula(F_LINE, F_COL, f)) << f;
        EXPECT_EQ(valueAt(F_LINE, F_COL), k) << f;
    }
    expectNumbers({{"int(log(1000))", 3}, {"int(log(1E15))", 15}, {"int(log(0.001))", -3}});
}

TEST_F(Functions, Trigonometry) {
    const double PI = M_PI;
    expectNumbers({
        {"sin(0)", 0}, {"cos(0)", 1}, {"atan(1)", PI / 4, 1e-15}, {"tan(1)", std::sin(1.0) / std::cos(1.0)},
        {"tan(0)", 0},
        // asin and acos come from atan of a square root: never negative, acos within 0..pi/2.
        {"asin(0.5)", PI / 6, 1e-14}, {"asin(-0.5)", PI / 6, 1e-14}, {"asin(0)", 0}, {"asin(1)", PI / 2, 1e-15},
        {"asin(-1)", PI / 2, 1e-15}, {"asin(2)", NAN_},
        {"acos(0.5)", PI / 3, 1e-14}, {"acos(-0.5)", PI / 3, 1e-14}, {"acos(0)", PI / 2, 1e-15}, {"acos(1)", 0},
        {"acos(-1)", 0}, {"acos(2)", NAN_},
    });
}

TEST_F(Functions, BlockStatistics) {
    putNumber(1, 1, 1);
    putText(2, 1, "x");  // (3,1) stays empty
    putText(1, 2, "a");
    putText(2, 2, "b");
    putNumber(1, 3, 2);
    putNumber(2, 3, 4);
    putNumber(3, 3, 4);
    putNumber(4, 3, 5);
    putNumber(1, 4, -5);
    putNumber(2, 4, UND);
    putNumber(3, 4, -3);
    putNumber(1, 5, -1E307);
    for (int line = 1; line <= 7; ++line) putNumber(line, 7, 3.3);
    for (int line = 1; line <= 5; ++line) putNumber(line, 8, 0.7);
    ASSERT_TRUE(enterFormula(1, 6, "[1,3]*2"));   // a number-valued formula cell counts as a number
    ASSERT_TRUE(enterFormula(2, 6, "@'t'"));      // a text-valued one as a text
    expectNumbers({
        // Text and empty cells add 0 and are not counted.
        {"sum([1,1]:[3,1])", 1}, {"cnt([1,1]:[3,1])", 1}, {"avg([1,1]:[3,1])", 1}, {"max([1,1]:[3,1])", 1},
        {"min([1,1]:[3,1])", 1}, {"var([1,1]:[3,1])", 0}, {"stddv([1,1]:[3,1])", 0},
        {"sum([3,1]:[1,1])", 1},  // corners in any order
        // Only texts: the starting values of max and min stay, avg is 0/0.
        {"sum([1,2]:[3,2])", 0}, {"cnt([1,2]:[3,2])", 0}, {"max([1,2]:[3,2])", -1E306},
        {"min([1,2]:[3,2])", 1E306}, {"avg([1,2]:[3,2])", NAN_}, {"var([1,2]:[3,2])", NAN_},
        // 2, 4, 4, 5: S = 15, S2 = 61, n = 4, var = (4 * 61 - 225) / 16.
        {"var([1,3]:[4,3])", 1.1875}, {"stddv([1,3]:[4,3])", std::sqrt(1.1875)}, {"avg([1,3]:[4,3])", 3.75},
        // An undefined cell counts, never wins max or min, and makes the sums undefined.
        {"cnt([1,4]:[3,4])", 3}, {"max([1,4]:[3,4])", -3}, {"min([1,4]:[3,4])", -5},
        {"isund(sum([1,4]:[3,4]))", 1},
        // Nothing below the starting value of max replaces it.
        {"max([1,5]:[1,5])", -1E306}, {"min([1,5]:[1,5])", -1E307},
        {"cnt([1,6]:[2,6])", 1}, {"sum([1,6]:[2,6])", 4},
        // Numbers all alike: rounding must not take var below 0 (stddv would be a not-a-number).
        {"var([1,7]:[7,7])", 0, 1e-12}, {"stddv([1,7]:[7,7])", 0, 1e-6}, {"var([1,8]:[5,8])", 0, 1e-12},
        {"stddv([1,8]:[5,8])", 0, 1e-6},
        // A rectangle of several lines and cols: 4 and -3 on line 3, 5 on line 4, the rest empty.
        {"sum([3,1]:[4,4])", 4 + 5 - 3}, {"cnt([3,1]:[4,4])", 3},
    });
}

// Blocks across the 32-line leaves of the cell store, one col or many, longer than one run of the walk
// and starting or ending inside a leaf: every statistic must see the cells line by line and col by col
// within a line, bit for bit (the numbers are chosen so that another order of adding gives other sums).
TEST_F(Functions, BlockStatisticsReadCellsInVisitingOrderAcrossLeaves) {
    enum Kind { NUMBER, TEXT, EMPTY, NUMBER_FORMULA, TEXT_FORMULA };
    struct Cell {
        Kind kind = EMPTY;
        double number = 0;  // what a block function reads
    };
    std::vector<std::vector<Cell>> cells(60, std::vector<Cell>(20));
    for (int l = 1; l <= 59; ++l)
        for (int c = 1; c <= 19; ++c) {
            const int i = l * 19 + c;
            Cell& cell = cells[size_t(l)][size_t(c)];
            const double v = double((i * 7919) % 1000 - 500) * std::pow(10.0, (i % 5) * 4) + 0.1 * (i % 3);
            switch (i % 11) {
                case 3:
                    cell = {TEXT, 0};
                    putText(l, c, "t");
                    break;
                case 7:
                    cell = {EMPTY, 0};
                    break;
                case 5: {
                    const int k = i % 97 - 48;
                    cell = {NUMBER_FORMULA, k * 1e12};
                    putFormula(l, c, "(" + std::to_string(k) + ")*1000000*1000000");
                    break;
                }
                case 9:
                    cell = {TEXT_FORMULA, 0};
                    putFormula(l, c, "@'f'");
                    break;
                default:
                    cell = {NUMBER, v};
                    putNumber(l, c, v);
                    break;
            }
        }
    for (int l = 1; l <= 59; ++l)
        for (int c = 1; c <= 19; ++c)
            if (cells[size_t(l)][size_t(c)].kind == NUMBER_FORMULA) evaluateAt(l, c);
    struct Area {
        int line1, col1, line2, col2;
    } areas[] = {{1, 2, 59, 2},  {25, 1, 59, 3},  {30, 4, 34, 4},
                 {1, 1, 59, 19}, {33, 5, 40, 17}, {7, 6, 7, 6}};
    for (const Area& a : areas) {
        double sum = 0, max = -1E306, min = 1E306;
        long double wide = 0, squares = 0;
        int64_t count = 0;
        for (int l = a.line1; l <= a.line2; ++l)
            for (int c = a.col1; c <= a.col2; ++c) {
                const Cell& cell = cells[size_t(l)][size_t(c)];
                const bool text = cell.kind == TEXT || cell.kind == EMPTY || cell.kind == TEXT_FORMULA;
                sum += cell.number;
                wide += cell.number;
                squares += static_cast<long double>(cell.number) * cell.number;
                if (text) continue;
                ++count;
                if (cell.number > max) max = cell.number;
                if (cell.number < min) min = cell.number;
            }
        const long double n = double(count);
        double var = double((n * squares - wide * wide) / (n * n));
        if (var < 0) var = 0;
        const std::string block = "([" + std::to_string(a.line1) + "," + std::to_string(a.col1) + "]:[" +
                                  std::to_string(a.line2) + "," + std::to_string(a.col2) + "])";
        EXPECT_TRUE(sameBits(number("sum" + block), sum)) << block;
        EXPECT_EQ(number("cnt" + block), double(count)) << block;
        EXPECT_TRUE(sameBits(number("avg" + block), sum / double(count))) << block;
        EXPECT_EQ(number("max" + block), max) << block;
        EXPECT_EQ(number("min" + block), min) << block;
        EXPECT_TRUE(sameBits(number("var" + block), var)) << block;
        EXPECT_TRUE(sameBits(number("stddv" + block), std::sqrt(var))) << block;
    }
    // look down a col that crosses a leaf: the first number >= the largest of lines 40..59 of col 2.
    double target = -1E306;
    int at = 0;
    for (int l = 1; l <= 59; ++l) {
        const Cell& cell = cells[size_t(l)][2];
        if (l >= 40 && cell.number > target) target = cell.number;
    }
    for (int l = 1; l <= 59 && at == 0; ++l)
        if (cells[size_t(l)][2].number >= target) at = l;
    putNumber(60, 1, target);
    EXPECT_EQ(number("look([60,1],[1,2]:[59,2])"), at);
}

TEST_F(Functions, InvalidBlocksMakeEveryBlockFunctionUndefined) {
    putNumber(1, 1, 1);
    putNumber(1, 2, 2);
    const char* formulas[] = {"sum([1,1]:[1,2])",   "cnt([1,1]:[1,2])",    "avg([1,1]:[1,2])",
                              "max([1,1]:[1,2])",   "min([1,1]:[1,2])",    "var([1,1]:[1,2])",
                              "stddv([1,1]:[1,2])", "look(0,[1,1]:[1,2])", "npv(0.1,[1,1]:[1,2])",
                              "irr(1,[1,1]:[1,2])"};
    for (int corner = 0; corner < 2; ++corner)
        for (const char* f : formulas) {
            testing_support::CompiledAt c = testing_support::compileAt(F_LINE, F_COL, f);
            ASSERT_TRUE(c.compiled.ok) << f;
            c.compiled.refs.refs[corner].refFlags |= sheet::REF_INVALID;
            ASSERT_TRUE(testing_support::storeCompiledAt(F_LINE, F_COL, c));
            evaluateAt(F_LINE, F_COL);
            EXPECT_TRUE(sameBits(valueAt(F_LINE, F_COL), UND)) << f << " corner " << corner;
        }
}

TEST_F(Functions, Lookups) {
    putNumber(7, 4, 1);
    putNumber(7, 5, 3);
    putNumber(7, 6, 7);
    putText(8, 4, "t");          // takes part with 0
    putNumber(8, 5, UND);        // never matches
    putNumber(8, 6, 2);
    putNumber(10, 2, 10);
    putNumber(11, 2, 20);
    putNumber(10, 3, 100);       // not in the first col: never looked at
    putText(13, 1, "total");
    putText(14, 1, "twice");
    putText(15, 2, "twice");
    expectNumbers({
        {"look(5,[7,4]:[7,6])", 6}, {"look(1,[7,4]:[7,6])", 4}, {"look(7,[7,4]:[7,6])", 6},
        {"look(8,[7,4]:[7,6])", UND}, {"look(-1,[8,4]:[8,6])", 4}, {"look(1,[8,4]:[8,6])", 6},
        {"look(undef,[7,4]:[7,6])", UND},
        // Several lines: down the first col, and the result is the absolute line number.
        {"look(15,[10,2]:[11,3])", 11}, {"look(50,[10,2]:[11,3])", UND}, {"look(0,[11,2]:[10,3])", 10},
        {"col('total')", 1}, {"lin('total')", 13}, {"col('total  ')", 1},
        {"ncell(7,5)", 3}, {"ncell(13,1)", 0}, {"ncell(30,3)", 0}, {"ncell(6.6,5)", 3},
        {"ncell(0,1)", UND}, {"ncell(61,1)", UND}, {"ncell(1,21)", UND}, {"ncell(1,0)", UND},
        {"ncell(40000,1)", UND},
    });
    // An empty name is the formula cell itself.
    ASSERT_TRUE(enterFormula(6, 7, "lin('')*100+col('')"));
    EXPECT_EQ(valueAt(6, 7), 607);
    expectTexts({
        {"@scell(13,1)", "total"}, {"@scell(7,5)", "       3"}, {"@scell(30,3)", ""},
        {"@scell(0,1)", "*ERR*"}, {"@scell(7,21)", "*ERR*"},
    });

    // A name that is missing or not unique shows the name message and fails the whole formula.
    backend.messages.clear();
    EXPECT_TRUE(sameBits(number("1+col('nope')"), UND));
    EXPECT_TRUE(sameBits(number("lin('twice')"), UND));
    ASSERT_EQ(backend.messages.size(), 2u);
    EXPECT_EQ(backend.messages[0].rfind("name: \"nope\" not found ", 0), 0u) << backend.messages[0];
    EXPECT_EQ(backend.messages[1].rfind("name: \"twice\" duplicate exists ", 0), 0u) << backend.messages[1];
    EXPECT_EQ(text("@if(col('nope')>0,'a','b')"), "*ERR*");
}

TEST_F(Functions, TextFunctions) {
    putText(1, 1, "  ab  ");
    expectNumbers({
        {"long('')", 0}, {"long('abc')", 3}, {"long([1,1])", 4},  // the cell kept its leading blanks
        {"code('abc',2)", 98}, {"code('abc',1.6)", 98}, {"code(char(200),1)", 200},  // codes are unsigned
        {"scan('','abc')", 1}, {"scan('d','abc')", 0}, {"scan('bc','abcbc')", 2}, {"scan('','')", 0},
        {"scan('abcd','abc')", 0}, {"scan('a','')", 0},
        {"numbr('$1,234.50')", 1234.5}, {"numbr('(500)')", -500}, {"numbr('abc')", 0}, {"numbr('')", 0},
        {"numbr('1-2')", UND}, {"numbr('-.5')", -0.5}, {"numbr('+7')", 7}, {"numbr('+-5')", UND},
        {"numbr('++5')", UND}, {"numbr('+')", UND}, {"numbr('.')", UND}, {"numbr('1.2.3')", UND},
        {"numbr('1e3')", 13}, {"numbr('(-5)')", 5}, {"numbr('5)(')", -5},
    });
    std::string t36(36, 'x');
    std::string t37(37, 'y');
    expectTexts({
        {"@char(65)|char(321)|char(-191)", "AAA"},
        {"@subst('abcdef',3,2)", "cd"}, {"@subst('abc',3,9)", "c"}, {"@subst('abc',0,1)", "*ERR*"},
        {"@subst('abc',1,-1)", "*ERR*"}, {"@subst('abc',5,1)", ""}, {"@subst('abc',4,1)", ""},
        {"@subst('abc',1,0)", ""}, {"@subst('abc',1.5,1)", "b"},
        {"@insrt('X','abc',2)", "aXbc"}, {"@insrt('X','abc',1)", "Xabc"}, {"@insrt('X','abc',3)", "abXc"},
        {"@insrt('X','abc',4)", "*ERR*"}, {"@insrt('X','abc',0)", "*ERR*"}, {"@insrt('X','',1)", "*ERR*"},
        {("@insrt('" + t36 + "','" + t36 + "',1)").c_str(), t36 + t36},
        {("@insrt('" + t37 + "','" + t36 + "',1)").c_str(), "*ERR*"},
        {"@delet('abcdef',2,3)", "aef"}, {"@delet('abc',2,3)", "*ERR*"}, {"@delet('abc',0,1)", "*ERR*"},
        {"@delet('abc',3,1)", "ab"}, {"@delet('abc',1,3)", ""}, {"@delet('abc',4,0)", "abc"},
        {"@delet('abc',5,0)", "*ERR*"},
        {"@trim('  a b  ')", "a b"}, {"@trim('   ')", ""},
        // The formula cell's col is 9 wide.
        {"@centr('ab')", "   ab"}, {"@centr(' abc ')", "   abc"}, {"@centr('abcdefghijk')", "abcdefghijk"},
        {"@right(' ab ')", "       ab"}, {"@right('abcdefghij')", "abcdefghij"}, {"@right('')|'x'", "         x"},
        {"@str(3.14159,8,2)", "    3.14"}, {"@str(42,5,0)", "   42"}, {"@str(-1.5,2,1)", "-1.5"},
        {"@str(2,0,3)", "2.000"}, {"@str(undef,5,0)", ""}, {"@str(1/0,5,2)", ""},
        {"@str(7,72,0)", std::string(71, ' ') + "7"}, {"@str(7,73,0)", ""}, {"@str(7,73,2)", ""},
        // A number wider than the field keeps all its digits; only the point goes.
        {"@str(12345,3,0)", "12345"},
    });
}

TEST_F(Functions, Finance) {
    putNumber(1, 1, -100);
    putNumber(1, 2, 60);
    putNumber(1, 3, 60);
    expectNumbers({
        {"paymt(1000,0.01,12)", 88.8487886783, 1e-9}, {"pv(100,0.01,12)", 1125.5077473, 1e-6},
        {"fv(100,0.01,12)", 1268.2503013, 1e-6}, {"npv(0.1,[1,1]:[1,3])", 3.7565740045, 1e-9},
        {"irr(1,[1,1]:[1,3])", 0.1306623863, 1e-7},
        // The guess gives the same sign as 0: no root between them.
        {"irr(0.05,[1,1]:[1,3])", UND}, {"irr(undef,[1,1]:[1,3])", UND}, {"irr(1/0,[1,1]:[1,3])", UND},
        {"irr(0,[1,1]:[1,3])", UND},
        // A rate of 0 divides 0 by 0.
        {"fv(100,0,12)", NAN_}, {"npv(0,[1,1]:[1,3])", 20},
    });
}

// Powers are x^y = exp(y ln x) with the intermediate results in long double (the reference here): every
// power gives those bits, the same again when it is asked once more, and so do the finance functions built
// on them. The cases where pow's nearer power differs in the last bit are among them (1.0006^24, 2^-1075).
TEST_F(Functions, PowersGiveTheBitsOfTheLongDoubleForm) {
    auto reference = [](double x, double y) {
        if (x < 0 && std::isfinite(y) && std::trunc(y) == y) {
            long double m = std::exp(static_cast<long double>(y) * std::log(-static_cast<long double>(x)));
            return double(std::fmod(y, 2.0) != 0 ? -m : m);
        }
        return double(std::exp(static_cast<long double>(y) * std::log(static_cast<long double>(x))));
    };
    struct Case {
        double x, y;
    };
    // Special values and exact powers; rates and periods of the finance functions, powers far from 1,
    // overflow and underflow.
    const Case special[] = {{0, 0},    {1, INF},  {UND, 0},   {UND, 2},  {2, UND},  {0, -1},
                            {0, 2},    {-0.0, 3}, {-0.0, -1}, {-2, 3},   {-2, 0.5}, {-8, 1.0 / 3},
                            {INF, 0},  {2, INF},  {0.5, INF}, {2, -INF}, {-INF, 2}, {-INF, 3},
                            {INF, -1}, {NAN_, 1}, {2, 10},    {8, 2},    {1.5, 2},  {0.5, -1000},
                            {-3, 4},   {10, 3},   {2, -3},    {1, 1e300}};
    const Case ordinary[] = {
        {1.01, 12},         {1.01, -12},   {1.1, 3},     {1.005, -360},        {1.02, 10},
        {1.0075, 48},       {1.0001, 1e5}, {0.97, -250}, {9.855354, -0.77768}, {1402.567, -3.01193},
        {0.55766, -866.94}, {1e-300, 0.5}, {3, 600},     {-1.05, 7},           {-1.05, -8},
        {2, 0.5},           {1e10, -30.5}, {1.0006, 24}, {1.0006, -76},        {1.0007, -37},
        {1.0008, -33},      {1.0008, 86},  {1e-300, -1}, {2, -1075},           {2, -1074},
        {10, 400},          {10, -400},    {-10, 401}};
    for (int round = 1; round <= 2; ++round)
        for (const auto& table : {std::span<const Case>(special), std::span<const Case>(ordinary)})
            for (const Case& c : table)
                EXPECT_TRUE(sameBits(formula::power(c.x, c.y), reference(c.x, c.y)))
                    << c.x << " ^ " << c.y << " (asked " << round << " times)";
    struct Annuity {
        double rate, periods;
    };
    for (const Annuity& a :
         {Annuity{0.0006, 24}, Annuity{0.0008, 33}, Annuity{0.0007, 37}, Annuity{0.01, 12}}) {
        const std::string args =
            "(1000," + std::to_string(a.rate) + "," + std::to_string(int(a.periods)) + ")";
        const double up = reference(1 + a.rate, a.periods), down = reference(1 + a.rate, -a.periods);
        EXPECT_TRUE(sameBits(number("fv" + args), 1000 * (up - 1) / a.rate)) << args;
        EXPECT_TRUE(sameBits(number("pv" + args), 1000 * (1 - down) / a.rate)) << args;
        EXPECT_TRUE(sameBits(number("paymt" + args), 1000 * a.rate / (1 - down))) << args;
    }
    expectNumbers({
        {"paymt(1000,0.01,12)", 88.8487886783, 5e-11},
        {"pv(100,0.01,12)", 1125.5077473, 5e-8},
        {"fv(100,0.01,12)", 1268.2503013, 5e-8},
        {"2^3^2", 64},
        {"0^0", NAN_},
        {"(-2)^3", -8},
    });
    putNumber(1, 1, -100);
    putNumber(1, 2, 60);
    putNumber(1, 3, 60);
    expectNumbers({{"npv(0.1,[1,1]:[1,3])", 3.7565740045, 5e-11}});
}

// The textbook formulas, in long double, at other arguments than the cases above.
TEST_F(Functions, FinanceAgainstTextbookFormulas) {
    struct Annuity {
        double payment, rate, periods;
    } annuities[] = {{250, 0.0075, 48}, {50, 0.005, 120}, {1, 0.2, 1}, {1200, 0.08, 30}, {10, 0.03, 2.5}};
    for (const Annuity& a : annuities) {
        long double p = a.payment, r = a.rate, n = a.periods;
        long double growth = std::pow(1 + r, n);
        // Future value of n payments p at rate r: p((1 + r)^n - 1) / r.
        long double fv = p * (growth - 1) / r;
        // Present value: p(1 - (1 + r)^-n) / r.
        long double pv = p * (1 - 1 / growth) / r;
        // Payment that repays a principal p in n periods: p r / (1 - (1 + r)^-n).
        long double paymt = p * r / (1 - 1 / growth);
        std::string args = "(" + std::to_string(a.payment) + "," + std::to_string(a.rate) + "," +
                           std::to_string(a.periods) + ")";
        EXPECT_NEAR(number("fv" + args), double(fv), double(fv) * 1e-12) << args;
        EXPECT_NEAR(number("pv" + args), double(pv), double(pv) * 1e-12) << args;
        EXPECT_NEAR(number("paymt" + args), double(paymt), double(paymt) * 1e-12) << args;
    }
    // A payment and the present value it repays are inverses.
    EXPECT_NEAR(number("paymt(pv(321,0.011,36),0.011,36)"), 321, 1e-9);
    // 200000 over 360 months at 0.5 %: the familiar 1199.10 a month.
    EXPECT_NEAR(number("paymt(200000,0.005,360)"), 1199.101050, 1e-6);

    // npv of a cash-flow block: sum of c_i / (1 + r)^i over the cells in visiting order (lines, then
    // cols), a text cell being a period with 0.
    const double flows[2][3] = {{-500, 120, 0}, {200, 0, 310.5}};
    for (int l = 0; l < 2; ++l)
        for (int c = 0; c < 3; ++c) putNumber(20 + l, 1 + c, flows[l][c]);
    putText(20, 3, "gap");
    for (double rate : {0.0, 0.08, 0.25, -0.3}) {
        long double sum = 0;
        int i = 0;
        for (int l = 0; l < 2; ++l)
            for (int c = 0; c < 3; ++c) sum += flows[l][c] / std::pow(1.0L + rate, ++i);
        std::string f = "npv(" + std::to_string(rate) + ",[20,1]:[21,3])";
        EXPECT_NEAR(number(f), double(sum), 1e-9) << f;
    }

    // irr of flows whose root is known in closed form. npv discounts the first cell already:
    // -100, 60, 60: 100x^2 - 60x - 60 = 0 with x = 1 + r, so r = (60 + sqrt(27600)) / 200 - 1.
    // -1000, 0, 0, 1331: (1 + r)^3 = 1.331, r = 0.1.  -100, 110: r = 0.1.
    // -100, 50, 40 (a loss): 100x^2 - 50x - 40 = 0, r = (50 + sqrt(18500)) / 200 - 1, found from a
    // negative guess.
    struct Irr {
        std::vector<double> cells;
        double guess;
        long double root;
    } irrs[] = {
        {{-100, 60, 60}, 1, (60 + std::sqrt(27600.0L)) / 200 - 1},
        {{-1000, 0, 0, 1331}, 0.5, 0.1L},
        {{-100, 110}, 3, 0.1L},
        {{-100, 50, 40}, -0.5, (50 + std::sqrt(18500.0L)) / 200 - 1},
    };
    int line = 30;
    for (const Irr& c : irrs) {
        for (size_t i = 0; i < c.cells.size(); ++i) putNumber(line, int(i) + 1, c.cells[i]);
        std::string f = "irr(" + std::to_string(c.guess) + ",[" + std::to_string(line) + ",1]:[" +
                        std::to_string(line) + "," + std::to_string(c.cells.size()) + "])";
        double r = number(f);
        // The bisection stops once the interval is within 1E-7 of its upper end.
        EXPECT_NEAR(r, double(c.root), std::fabs(double(c.root)) * 2e-7) << f;
        ++line;
    }
}

TEST_F(Functions, IrrAlwaysStops) {
    // Flows adding up to 0 with a guess that gives a negative value: the root is at 0.
    putNumber(1, 1, -1);
    putNumber(1, 2, 1);
    EXPECT_EQ(number("irr(1,[1,1]:[1,2])"), 0);
    putNumber(2, 1, -5);
    putNumber(2, 2, 2);
    putNumber(2, 3, 3);
    EXPECT_EQ(number("irr(0.5,[2,1]:[2,3])"), 0);
    EXPECT_EQ(number("irr(1E300,[1,1]:[1,2])"), 0);
    // Undefined cells give no sign change; a huge guess still narrows down to the root.
    putNumber(3, 1, UND);
    putNumber(3, 2, UND);
    EXPECT_TRUE(sameBits(number("irr(1,[3,1]:[3,2])"), UND));
    putNumber(4, 1, -100);
    putNumber(4, 2, 110);
    EXPECT_NEAR(number("irr(1E300,[4,1]:[4,2])"), 0.1, 1e-7);
}

TEST_F(Functions, Dates) {
    expectTexts({
        {"@date(9935)", "87-03-15"}, {"@date(59)", "60-02-29"}, {"@date(60)", "60-03-01"},
        {"@date(58)", "60-02-28"}, {"@date(14610)", "00-01-01"}, {"@date(0)", "60-01-01"},
        {"@date(365)", "60-12-31"}, {"@date(366)", "61-01-01"}, {"@date(9935.4)", "87-03-15"},
        {"@date(65536)", "60-01-01"}, {"@date(-1)", "39-06-05"}, {"@date(undef)", "60-01-01"},
        {"@dates(1987,13,45)", "87-13-45"}, {"@dates(2005,3,7)", "05-03-07"}, {"@dates(1960,1,1)", "60-01-01"},
        {"@dates(87.6,2.5,9.5)", "88-02-10"},
        {"@yrs('59-12-31')", "2059"}, {"@yrs('60-01-01')", "1960"}, {"@yrs('87')", "1987"},
        {"@yrs('00-07-04')", "2000"},
        {"@mos('87-03-15')", "MAR"}, {"@mos('87-01-15')", "JAN"}, {"@mos('87-12-15')", "DEC"},
        {"@mos('87-13-15')", "***"}, {"@mos('87-00-15')", "***"}, {"@mos('xx-03-15')", "***"},
        {"@mos('87-03')", "***"},
        {"@dys('87-03-15')", "15"}, {"@dys('87-03-1')", "1"}, {"@dys('87-03')", ""},
        {"@bdate(bdayn('87-03-15'))", "87-03-15"}, {"@bdate(0)", "60-01-01"}, {"@bdate(359)", "60-12-30"},
        {"@bdate(360)", "61-01-01"}, {"@bdate(14399)", "99-12-30"}, {"@bdate(14400)", "00-01-01"},
        {"@date(dayno('96-12-31'))", "96-12-31"},
    });
    expectNumbers({
        {"dayno('87-03-15')", 9935}, {"dayno('00-01-01')", 14610}, {"dayno('60-01-01')", 0},
        {"dayno('60-03-01')", 60}, {"dayno('61-03-01')", 425}, {"dayno('59-12-31')", 36524},
        {"dayno('87/03/15')", 9935},  // the separators are not checked
        {"year('87-03-15')", 87}, {"month('87-03-15')", 3}, {"day('87-03-15')", 15}, {"day('87-03-15xyz')", 15},
        {"year('87-3')", UND}, {"day('87-03-1')", UND}, {"month('87-xx-15')", UND}, {"year('')", UND},
        {"dayno('ab-03-15')", UND}, {"dayno('87-13-01')", UND}, {"dayno('')", UND},
        {"bdayn('60-01-01')", 0}, {"bdayn('60-02-01')", 30}, {"bdayn('61-01-01')", 360},
        {"bdayn('87-03-15')", 360 * 27 + 60 + 14}, {"bdayn('x')", UND},
    });
}

// Day numbers against the civil calendar of the standard library, for the first and last day of
// every month that the two-digit years can name (1960 to 2059): day n is n days after 1 January 1960.
// The same dates in the calendar of twelve 30-day months, and the weekday a formula derives.
TEST_F(Functions, DatesAgainstTheCalendar) {
    using namespace std::chrono;
    const sys_days epoch = year{1960} / January / 1;
    ASSERT_TRUE(enterFormula(2, 1, "dayno([1,1])"));
    ASSERT_TRUE(enterFormula(2, 2, "@date([1,2])"));
    ASSERT_TRUE(enterFormula(2, 3, "mod(dayno([1,1])+5,7)"));  // weekday, Sunday 0: 1 January 1960 was a Friday
    ASSERT_TRUE(enterFormula(2, 4, "bdayn([1,1])"));
    for (int y = 1960; y <= 2059; ++y) {
        for (unsigned m = 1; m <= 12; ++m) {
            year_month_day_last last{year{y} / month{m} / std::chrono::last};
            for (unsigned d : {1u, unsigned(last.day())}) {
                year_month_day ymd{year{y}, month{m}, day{d}};
                sys_days when{ymd};
                int expected = int((when - epoch).count());
                char t[40];
                std::snprintf(t, sizeof t, "%02d-%02u-%02u", y % 100, m, d);
                SCOPED_TRACE(t);
                putText(1, 1, t);
                putNumber(1, 2, expected);
                for (int col = 1; col <= 4; ++col) evaluateAt(2, col);
                ASSERT_EQ(valueAt(2, 1), expected);
                ASSERT_EQ(textAt(2, 2), t);
                ASSERT_EQ(valueAt(2, 3), double(weekday{when}.c_encoding()));
                // Twelve months of 30 days: 360 (y - 1960) + 30 (m - 1) + d - 1.
                ASSERT_EQ(valueAt(2, 4), 360.0 * (y - 1960) + 30.0 * (m - 1) + d - 1);
            }
        }
        // 29 February exists exactly in the leap years, 2000 among them.
        bool leap = year{y}.is_leap();
        char feb29[40];
        std::snprintf(feb29, sizeof feb29, "%02d-02-29", y % 100);
        ASSERT_EQ(text(std::string("@date(dayno('") + feb29 + "'))"), leap ? feb29 : std::string(feb29).replace(3, 5, "03-01"))
            << y;
    }
}

TEST_F(Functions, TodayAndTime) {
    auto clock = [](std::string& date, std::string& hm) {
        std::time_t s = std::time(nullptr);
        std::tm t;
        localtime_r(&s, &t);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday);
        date = buf;
        std::snprintf(buf, sizeof buf, "%02d:%02d", t.tm_hour, t.tm_min);
        hm = buf;
    };
    // Read the clock on both sides, in case the minute or the day turns over in between.
    std::string d1, t1, d2, t2;
    clock(d1, t1);
    std::string today = text("@today");
    std::string time = text("@time");
    clock(d2, t2);
    EXPECT_TRUE(today == d1 || today == d2) << today;
    EXPECT_TRUE(time == t1 || time == t2) << time;
    // Both are date texts the date functions read.
    EXPECT_EQ(text("@date(dayno(today))"), today);
}

TEST_F(Functions, Miscellaneous) {
    putNumber(1, 1, 10);
    putNumber(2, 1, 20);
    putNumber(3, 1, 30);
    expectNumbers({
        {"if(1<2,5,6)", 5}, {"if(1>2,5,6)", 6}, {"if(undef=undef,5,6)", 6},
        // Both branches are evaluated, so a reference after the if is still the third one.
        {"if(1<2,[1,1],[2,1])+[3,1]", 40}, {"if(1>2,[1,1],[2,1])+[3,1]", 50},
        {"isund(undef)", 1}, {"isund(1/0)", 1}, {"isund(-1/0)", 1}, {"isund(0/0)", 1}, {"isund(5)", 0},
        {"isund(ncell(30,1))", 0}, {"undef", UND}, {"undef+0", NAN_},
    });
    expectTexts({{"@if(1<2,'a','b')", "a"}, {"@if(~1<2,'a','b')", "b"}, {"@if(1<2,'','b')", ""}});
}

TEST_F(Functions, RandFollowsItsSeedSequence) {
    ASSERT_TRUE(enterFormula(1, 1, "rand"));  // the first draw, from seed 7
    EXPECT_NEAR(valueAt(1, 1), 0.791575884, 1e-9);
    uint32_t seed = (7u * 26133u + 17u) % 65536u;
    for (int i = 0; i < 500; ++i) {
        seed = (seed * 26133u + 17u) % 65536u;
        evaluateAt(1, 1);
        double v = valueAt(1, 1);
        ASSERT_EQ(v, seed * 1.5259E-5) << i;
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 0.99999857);
    }
    formula::functions::seedRandom(7);
    expectNumbers({{"rand", 0.791575884, 1e-9}, {"rand", 0.966886535, 1e-9}, {"rand", 0.29678755, 1e-8}});
}

TEST_F(Functions, MemIsTheArenaFigure) {
    ASSERT_TRUE(enterFormula(1, 1, "mem"));
    EXPECT_EQ(valueAt(1, 1), double(arena::freeKB()));
    EXPECT_GT(valueAt(1, 1), 1000);
}

}  // namespace
