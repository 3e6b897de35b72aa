// Compiling formula texts: code bytes, references, placeholder text, flags and failures.
#include "formula/compiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/options.h"
#include "formula/function_table.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"
#include "support/worksheet_fixture.h"

namespace {

using sheet::CellRef;
using sheet::REF_BLOCK;
using sheet::REF_COL_RELATIVE;
using sheet::REF_LINE_RELATIVE;

// Expected code, written as pieces: N(1) is "n" and the double, T("ab") a text literal.
std::string N(double v) {
    std::string s = "n";
    char b[8];
    std::memcpy(b, &v, 8);
    s.append(b, 8);
    return s;
}
std::string T(const std::string& t) { return "s" + std::string(1, char(t.size())) + t; }
std::string F(int code) { return "f" + std::string(1, char(code)); }

class Compiler : public testing_support::SheetSizeTest {
protected:
    // Compiles for the cell (line, col); the text (possibly marked with "@") is left in `text`.
    bool compile(const std::string& source, int line = 1, int col = 1) {
        text = source;
        flags = 0x0042;  // format bits, which the compiler must leave alone
        out = formula::compileText(text, line, col, flags);
        return out.ok;
    }
    std::string code() const { return std::string(out.code.view()); }
    std::string placeholder() const { return out.placeholderText.str(); }

    PString<255> text;
    uint16_t flags = 0;
    formula::CompiledFormula out;
};

TEST_F(Compiler, CodeAndPlaceholderOfNumberFormulas) {
    struct Case {
        const char* text;
        std::string code;
        const char* placeholder;
    } cases[] = {
        {"1+2", N(1) + N(2) + "+h", "1+2"},
        // A sign binds tighter than "^", and "^" groups to the left.
        {"-2^2", N(2) + "_" + N(2) + "^h", "-2^2"},
        {"2^3^2", N(2) + N(3) + "^" + N(2) + "^h", "2^3^2"},
        {"2*-3", N(2) + N(3) + "_*h", "2*-3"},
        {"+4", N(4) + "h", "+4"},
        {"1-2*3/4", N(1) + N(2) + N(3) + "*" + N(4) + "/-h", "1-2*3/4"},
        {"(1+2)*3", N(1) + N(2) + "+" + N(3) + "*h", "(1+2)*3"},
        {" 1 + 2   ", N(1) + N(2) + "+h", " 1 + 2"},
        {"1e5+.5+2.5E-1", N(1e5) + N(.5) + "+" + N(0.25) + "+h", "1e5+.5+2.5E-1"},
        {"1+2;xyz", N(1) + N(2) + "+h", "1+2"},
        {"1+2 ;", N(1) + N(2) + "+h", "1+2 "},
        {"rand", F(48) + "h", "rand"},
        {"ABS(-1)", N(1) + "_" + F(1) + "h", "ABS(-1)"},
        {"mod(7,2)", N(7) + N(2) + F(16) + "h", "mod(7,2)"},
        {"mod(7 2)", N(7) + N(2) + F(16) + "h", "mod(7 2)"},
        {"if([1,1]>0,1,2)", "#" + N(0) + ">n" + N(1) + N(2) + F(9) + "h", "if(#>0,1,2)"},
        {"if(~[1,1]<=0&1<>2%[1,1]>=3,1,2)",
         "#" + N(0) + "Ln~" + N(1) + N(2) + "Nn&#" + N(3) + "Gn%" + N(1) + N(2) + F(9) + "h",
         "if(~#<=0&1<>2%#>=3,1,2)"},
        {"if([1,1]@='x',1,2)", "$" + T("x") + "=s" + N(1) + N(2) + F(9) + "h", "if($@='x',1,2)"},
        {"long('it''s')", T("it's") + F(63) + "h", "long('it''s')"},
        {"db('sales','jan','east')", "{" + T("sales") + "." + T("jan") + "." + T("east") + ".}nh",
         "db('sales','jan','east')"},
        {"DB()", "{}nh", "DB()"},
        {"sum([1,1]:[3,1])", F(24) + "h", "sum(#:#)"},
        {"npv(0.1,[1,1]:[1,3])", N(0.1) + F(32) + "h", "npv(0.1,#:#)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(compile(c.text));
        EXPECT_EQ(code(), c.code);
        EXPECT_EQ(placeholder(), c.placeholder);
        EXPECT_EQ(flags, cell_flags::FORMULA | 0x0042);
    }
}

TEST_F(Compiler, TextFormulas) {
    struct Case {
        const char* text;
        std::string code;
        const char* placeholder;
    } cases[] = {
        {"@'abc'", T("abc") + "h", "@'abc'"},
        {"@[1,1]|'x'", "$" + T("x") + "|h", "@$|'x'"},
        {"@if([1,1]@='x','yes','no')", "$" + T("x") + "=s" + T("yes") + T("no") + F(27) + "h",
         "@if($@='x','yes','no')"},
        {"@str(sum([1,1]:[2,2]),8,2)", F(24) + N(8) + N(2) + F(23) + "h", "@str(sum(#:#),8,2)"},
        {"@time|today", F(28) + F(29) + "|h", "@time|today"},
        {"@db('t','a')", "{" + T("t") + "." + T("a") + ".}sh", "@db('t','a')"},
        {"@''", T("") + "h", "@''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(compile(c.text));
        EXPECT_EQ(code(), c.code);
        EXPECT_EQ(placeholder(), c.placeholder);
        EXPECT_EQ(flags, cell_flags::STRING | cell_flags::FORMULA | 0x0042);
    }
}

TEST_F(Compiler, TextWithoutAtIsMarkedForATextCompile) {
    EXPECT_FALSE(compile("'abc'"));
    EXPECT_EQ(text.str(), "@'abc'");
    uint16_t f = 0;
    out = formula::compileText(text, 1, 1, f);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(code(), T("abc") + "h");
    EXPECT_EQ(f, cell_flags::STRING | cell_flags::FORMULA);

    // A failure that is not text either leaves the text alone.
    EXPECT_FALSE(compile("[ 1,1]"));
    EXPECT_EQ(text.str(), "[ 1,1]");
    // A fatal error in the number parse stops before the text retry.
    EXPECT_FALSE(compile("abs('x')"));
    EXPECT_EQ(text.str(), "abs('x')");
    // A text of full length has no room for the mark.
    std::string full = "'" + std::string(70, 'a') + "'|'" + std::string(70, 'b') + "'|[1,1]|'" +
                       std::string(100, 'c');
    full.resize(254);
    full += "'";
    ASSERT_EQ(full.size(), 255u);
    EXPECT_FALSE(compile(full));
    EXPECT_EQ(text.str(), full);
}

TEST_F(Compiler, ReferencesKeepTheirFormAndOrder) {
    ASSERT_TRUE(compile("[1,1]+[+0,-1]", 3, 2));
    EXPECT_EQ(code(), "##+h");
    EXPECT_EQ(placeholder(), "#+#");
    ASSERT_EQ(out.refs.count, 2);
    EXPECT_EQ(out.refs.refs[0], (CellRef{0, 1, 1}));
    EXPECT_EQ(out.refs.refs[1], (CellRef{REF_LINE_RELATIVE | REF_COL_RELATIVE, 0, -1}));

    ASSERT_TRUE(compile("sum([1,1]:[3,1])+[r5,1]", 3, 2));
    ASSERT_EQ(out.refs.count, 3);
    EXPECT_EQ(out.refs.refs[0], (CellRef{REF_BLOCK, 1, 1}));
    EXPECT_EQ(out.refs.refs[1], (CellRef{REF_BLOCK, 3, 1}));
    EXPECT_EQ(out.refs.refs[2], (CellRef{REF_LINE_RELATIVE, 2, 1}));
    EXPECT_EQ(code(), F(24) + "#+h");

    // The same reference is numeric or text by where it stands.
    ASSERT_TRUE(compile("@[2,2]|str([2,2],5,0)"));
    EXPECT_EQ(placeholder(), "@$|str(#,5,0)");

    // Not references: a blank inside, a line outside the worksheet.
    EXPECT_FALSE(compile("[ 1,1]"));
    EXPECT_FALSE(compile("[41,1]"));
    sheet::setLineCount(41);
    EXPECT_TRUE(compile("[41,1]"));
}

TEST_F(Compiler, TableStores) {
    ASSERT_TRUE(compile(">>db('sales','jan')"));
    EXPECT_EQ(code(), "{" + T("sales") + "." + T("jan") + ".}nSh");
    EXPECT_EQ(flags, cell_flags::FORMULA | cell_flags::INPUT | 0x0042);
    EXPECT_EQ(placeholder(), ">>db('sales','jan')");

    ASSERT_TRUE(compile("[1,1]*2>>db('t','a')"));
    EXPECT_EQ(code(), "#" + N(2) + "*{" + T("t") + "." + T("a") + ".}nSh");
    EXPECT_EQ(flags, cell_flags::FORMULA | 0x0042);  // a computed store is not typable

    ASSERT_TRUE(compile("@'x'>>db('t','a');"));
    EXPECT_EQ(code(), T("x") + "{" + T("t") + "." + T("a") + ".}sSh");

    ASSERT_TRUE(compile("@>>db('t')"));
    EXPECT_EQ(code(), "{" + T("t") + ".}sSh");
    EXPECT_EQ(flags, cell_flags::STRING | cell_flags::FORMULA | cell_flags::INPUT | 0x0042);
}

TEST_F(Compiler, FailuresAndWhereReadingStopped) {
    struct Case {
        std::string text;
        int position;  // 1-based read position after the failure
    } cases[] = {
        {"1+", 3},                       // no operand after a binary operator
        {"2^", 3},
        {"--2", 2},                      // two signs in a row
        {"(1", 3},                       // no ")"
        {"()", 2},                       // no expression after "("
        {"1 2", 2},                      // neither ";" nor ">>" after the value
        {"rand()", 5},
        {"abs(1,2)", 7},                 // surplus argument meets the ")"
        {"abs 1", 4},                    // no "("
        {"abs(1", 6},
        {"abs('x')", 5},                 // argument of the wrong kind
        {"sum([1,1])", 5},               // a block needs two corners
        {"if([1,1]=<0,1,2)", 10},        // no right operand after "="
        {"if(~1,2,3)", 5},               // no comparison after "~"
        {"if(1<2&,1,2)", 8},
        {"1.2.3", 6},                    // literal the conversion rejects
        {"1e", 3},
        {std::string(21, '1'), 21},      // literal longer than 20 characters
        {"abcdefg(1)", 8},               // function name longer than 6
        {std::string(73, 'a'), 73},      // name longer than 72
        {"db'x'", 3},                    // no "(" after db
        {"db('a'", 7},
        {"db('a',)", 8},                 // no text after ","
        {">>1", 3},                      // no table after ">>"
        {">>db('t') 1", 10},             // no ";" after the table
        {"1>>", 4},
        {"'abc", 74},                    // unterminated: runs into the endless ";"
        {"@'" + std::string(73, 'x') + "'", 75},
        {"@[1,1]@='x'", 7},              // a comparison is not a value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(compile(c.text));
        EXPECT_EQ(out.readPosition, c.position);
        EXPECT_EQ(text.str(), c.text);
    }
    // Not found anywhere: reading goes back to the start.
    EXPECT_FALSE(compile("xyz"));
    EXPECT_EQ(out.readPosition, 1);
}

TEST_F(Compiler, Limits) {
    // Nesting beyond the mark stack.
    EXPECT_FALSE(compile(std::string(100, '(') + "1" + std::string(100, ')')));
    EXPECT_TRUE(compile(std::string(20, '(') + "1" + std::string(20, ')')));
    // Code beyond 400 bytes: each literal takes 9 bytes.
    std::string sum = "1";
    for (int i = 0; i < 40; ++i) sum += "+1";
    EXPECT_FALSE(compile(sum));
    EXPECT_TRUE(compile(sum.substr(0, 2 * 39 + 1)));
    // 42 references fit in the longest text; the list takes no more than 50.
    std::string refs = "[1,1]";
    for (int i = 1; i < 42; ++i) refs += "+[1,1]";
    ASSERT_TRUE(compile(refs));
    EXPECT_EQ(out.refs.count, 42);
    formula::RefList list;
    for (int i = 0; i < formula::MAX_REFS; ++i) ASSERT_TRUE(list.append(CellRef{}));
    EXPECT_FALSE(list.append(CellRef{}));
    // The placeholder text holds 255 characters, the end marker and look-ahead included.
    std::string literal = "'" + std::string(72, 'x') + "'";
    std::string longText = "@" + literal + "|" + literal + "|" + literal + "|";
    longText += std::string(251 - longText.size(), ' ') + "''";
    ASSERT_EQ(longText.size(), 253u);
    EXPECT_TRUE(compile(longText));
    EXPECT_FALSE(compile(longText.substr(0, 251) + " ''"));
}

TEST_F(Compiler, FunctionTableSectionsAreSearchedSeparately) {
    int numeric = 0, textual = 0;
    formula::functionSection(formula::Section::NUMERIC, numeric);
    formula::functionSection(formula::Section::TEXT, textual);
    EXPECT_EQ(numeric + textual, 67);
    // The evaluator dispatches on the code alone, so every code names one row; 19 and 50 are unused.
    for (int code = 0; code < 256; ++code) {
        const formula::FunctionEntry* e = formula::functionByCode(uint8_t(code));
        if (code == 19 || code == 50 || code == 0 || code > 69) {
            EXPECT_EQ(e, nullptr) << code;
            continue;
        }
        ASSERT_NE(e, nullptr) << code;
        int rows = 0;
        for (formula::Section s : {formula::Section::NUMERIC, formula::Section::TEXT}) {
            int n = 0;
            const formula::FunctionEntry* section = formula::functionSection(s, n);
            for (int i = 0; i < n; ++i) rows += section[i].code == code;
        }
        EXPECT_EQ(rows, 1) << code;
    }
    // A text function in a number formula is not a function there.
    EXPECT_FALSE(compile("trim('a')"));
    EXPECT_EQ(text.str(), "@trim('a')");
    ASSERT_TRUE(compile("@if(1<2,'a','b')"));
    EXPECT_EQ(code(), N(1) + N(2) + "<n" + T("a") + T("b") + F(27) + "h");
    // "%" is a name character, so a bare function name before it reads as a longer name.
    EXPECT_FALSE(compile("if(1<rand%1<2,1,2)"));
}

// Random and mutated texts: every compile ends, either false or with a well-formed result.
TEST_F(Compiler, RandomTextsCompileOrFailCleanly) {
    const std::string seeds[] = {
        "1+2*[1,1]", "@if([1,1]@='x','yes','no')", "sum([1,1]:[3,1])/cnt([1,1]:[3,1])", ">>db('sales','jan')",
        "[1,1]*2>>db('t','a')", "@str([+0,-1],8,2)|'x'", "if(~[1,1]<=0&1<>2%[1,1]>=3,1,2)", "-2^2+mod(7 2)",
    };
    const char alphabet[] = "0123456789.eE+-*/^()[],:;'@|<>=~&%rRabcdfilmnstuvxy_$ ";
    std::mt19937 rng(12345);
    int compiled = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        if (i % 2 == 0) {
            int n = int(rng() % 60);
            for (int k = 0; k < n; ++k) t += alphabet[rng() % (sizeof alphabet - 1)];
        } else {
            t = seeds[rng() % std::size(seeds)];
            int edits = 1 + int(rng() % 4);
            for (int k = 0; k < edits && !t.empty(); ++k) {
                size_t at = rng() % t.size();
                switch (rng() % 3) {
                    case 0: t.erase(at, 1); break;
                    case 1: t.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
                    default: t[at] = char(rng() % 256); break;
                }
            }
        }
        if (t.size() > 255) t.resize(255);
        SCOPED_TRACE(t);
        bool ok = compile(t, 1 + int(rng() % 40), 1 + int(rng() % 20));
        EXPECT_GE(out.readPosition, 1);
        if (!ok) continue;
        ++compiled;
        ASSERT_GE(out.code.length, 1);
        EXPECT_LE(out.code.length, formula::MAX_CODE);
        EXPECT_EQ(out.code.bytes[out.code.length - 1], 'h');
        EXPECT_LE(out.refs.count, formula::MAX_REFS);
        int placeholders = 0;
        bool quoted = false;
        for (char c : placeholder()) {
            if (c == '\'') quoted = !quoted;
            if (!quoted && (c == '#' || c == '$')) ++placeholders;
        }
        EXPECT_EQ(placeholders, out.refs.count);
        EXPECT_TRUE(flags & cell_flags::FORMULA);
    }
    EXPECT_GT(compiled, 500);   // the mutations keep many texts valid, so the success paths are exercised
}

// The compiled formula goes through the worksheet into its cell and comes back as the same source.
TEST(CompilerStore, StoresAndRebuildsTheSource) {
    arena::initArena(size_t(1) << 20);
    ASSERT_TRUE(sheet::createWorksheet(40, 20));
    options::setRelRefAsPosition(false);
    PString<formula::MAX_FORMULA_TEXT> text("[1,1]+[+0,-1]");
    uint16_t flags = 0;
    formula::CompiledFormula compiled = formula::compileText(text, 3, 2, flags);
    ASSERT_TRUE(compiled.ok);
    ASSERT_EQ(formula::storeCompiledFormula(3, 2, flags, compiled), sheet::StoreOutcome::STORED);

    EXPECT_EQ(sheet::cellKind(3, 2).flags, cell_flags::FORMULA);
    PString<255> source;
    ASSERT_TRUE(sheet::formulaSourceAt(3, 2, source));
    EXPECT_EQ(source.str(), "[1,1]+[+0,-1]");
    options::setRelRefAsPosition(true);
    ASSERT_TRUE(sheet::formulaSourceAt(3, 2, source));
    EXPECT_EQ(source.str(), "[1,1]+[r3,r1]");
    options::setRelRefAsPosition(false);

    text = "'abc'";
    flags = 0;
    EXPECT_FALSE(formula::compileText(text, 3, 2, flags).ok);
    EXPECT_EQ(text.str(), "@'abc'");
    ASSERT_TRUE(formula::compileText(text, 3, 2, flags).ok);
    EXPECT_TRUE(flags & cell_flags::STRING);
}

}  // namespace
