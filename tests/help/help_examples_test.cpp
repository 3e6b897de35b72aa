// The worked examples of the shipped help, run by the program: every "formula is result" of the function
// pages that needs no cells or tables, and the macro and dimension examples typed in as laid out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "help/shipped_pages.h"
#include "macro/macro_session.h"
#include "sheet/number_format.h"
#include "support/cells.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "support/table_files.h"
#include "support/worksheet_fixture.h"

using testing_support::trimmed;
using testing_support::trimRight;

namespace {

using help_pages::pageLines;

struct Example {
    std::string page, formula, result;
    std::vector<double> cells;  // "with a, b, c": the numbers in the block from its first corner on
    int width = 0;              // "in a col of width w": the formula cell's col width
    bool about = false;         // "is about": to the decimals shown, the last one rounded either way
};

// The examples of the pages with the given keys: a formula of function calls, literals and references,
// no blank outside quotes, then what the cells hold or the col's width, then " is " and the result
// ('quoted' when it has blanks); and the arithmetic of "so FORMULA is RESULT".
std::vector<Example> examples(const std::vector<std::string>& keys) {
    const std::regex example(
        R"re((@?[a-z]+\((?:'[^']*'|[^\s'])*\))(?: with ((?:-?[\d.]+, )*-?[\d.]+)(?: there)?)?)re"
        R"re((?: +in a col of width (\d+))? is (about )?('[^']*'|\S+))re");
    const std::regex arithmetic(R"re(so ([^\s,]+) is ([^\s,.]+))re");
    std::vector<Example> found;
    for (const std::string& key : keys) {
        for (const std::string& l : pageLines(key)) {
            for (auto it = std::sregex_iterator(l.begin(), l.end(), example); it != std::sregex_iterator();
                 ++it) {
                Example e{key, (*it)[1], (*it)[5], {}, 0, false};
                std::istringstream numbers(std::regex_replace((*it)[2].str(), std::regex(","), " "));
                for (double v; numbers >> v;) e.cells.push_back(v);
                if ((*it)[3].matched) e.width = std::stoi((*it)[3]);
                e.about = (*it)[4].matched;
                found.push_back(e);
            }
            for (auto it = std::sregex_iterator(l.begin(), l.end(), arithmetic); it != std::sregex_iterator();
                 ++it)
                found.push_back(Example{key, (*it)[1], (*it)[2], {}, 0, false});
        }
    }
    return found;
}

class HelpExamples : public testing_support::WorksheetTest<> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        testing_support::WorksheetTest<>::SetUp();
    }
    testing_support::ScratchDir scratch;
};

TEST_F(HelpExamples, FunctionPagesComputeAsTheyShow) {
    // The dimension of the data base page: MONTHS with JAN, FEB and Q1 made of both.
    using testing_support::table_files::El;
    testing_support::table_files::writeFile(
        "MONTHS.dix", testing_support::table_files::dixFile(
                          {{"JAN", 'n'}, {"FEB", 'n'}, {"Q1", 'c', 0, {{0, 1}, {1, 1}}}}));
    std::vector<Example> all =
        examples({"OPR", "FMA", "FTR", "FDB", "FS1", "FS2", "FLK", "FFI", "FT1", "FT2"});
    EXPECT_GT(all.size(), 55u);
    const int line = 30, col = 10;  // the formula cell, away from every block of the examples
    for (const Example& e : all) {
        SCOPED_TRACE(e.page + ": " + e.formula + " is " + e.result);
        ASSERT_TRUE(sheet::createWorksheet(40, 20));
        if (!e.cells.empty()) {
            // The block's first corner, and whether it runs along a line or down a col.
            std::smatch m;
            ASSERT_TRUE(std::regex_search(e.formula, m, std::regex(R"(\[(\d+),(\d+)\]:\[(\d+),(\d+)\])")));
            int l = std::stoi(m[1]), c = std::stoi(m[2]);
            bool across = m[1] == m[3];
            for (size_t i = 0; i < e.cells.size(); ++i)
                testing_support::putNumber(across ? l : l + int(i), across ? c + int(i) : c, e.cells[i]);
        }
        if (e.width) {
            ASSERT_TRUE(sheet::setColumnWidth(col, e.width));
        }
        ASSERT_TRUE(testing_support::enterFormula(line, col, e.formula));
        std::string want = e.result;
        bool quoted = want.size() >= 2 && want.front() == '\'';
        if (quoted) want = want.substr(1, want.size() - 2);
        char* end = nullptr;
        double number = std::strtod(want.c_str(), &end);
        if (!quoted && !want.empty() && *end == '\0' && e.formula[0] != '@') {
            // As many decimals as the page shows.
            size_t dot = want.find('.');
            int decimals = dot == std::string::npos ? 0 : int(want.size() - dot - 1);
            double unit = std::pow(10.0, -decimals);
            EXPECT_NEAR(testing_support::valueAt(line, col), number, (e.about ? unit : 0.5 * unit) + 1e-12);
        } else {
            EXPECT_EQ(testing_support::textAt(line, col), want);
        }
    }
}

// The formats page shows each format with an example, and the entry page the default format.
TEST_F(HelpExamples, NumberFormatsShowAsTheirPagesSay) {
    struct Shown {
        const char* page;
        int kind, decimals;
        double value;
        const char* said;   // on the page
        const char* shown;  // what the format makes of the value
    };
    using namespace sheet;
    const Shown shown[] = {
        {"FMT", FORMAT_FIXED, 2, 1234.5, "1234.50", "1234.50"},
        {"FMT", FORMAT_SCIENT, 0, 1234.5, "1.2345E+003", "1.2345E+003"},
        {"FMT", FORMAT_DOLLAR, 2, 1234.5, "$1,234.50", "$1,234.50"},
        {"FMT", FORMAT_DOLLAR, 2, -5, "($5.00)", "($5.00)"},
        {"FMT", FORMAT_COMMAS, 2, 1234.5, "1,234.50", "1,234.50"},
        {"FMT", FORMAT_COMMAS, 2, -5, "( 5.00)", "( 5.00)"},
        {"FMT", FORMAT_PERCNT, 2, 0.125, "12.50%", "12.50%"},
        {"FMT", FORMAT_FIXED, 0, -3.5, "-3.5 shows\nas -4", "-4"},
        {"ENT", FORMAT_FIXED, 0, -3.5, "-3.5 shows as -4", "-4"},
    };
    for (const Shown& s : shown) {
        std::string page;
        for (const std::string& l : pageLines(s.page)) page += l + "\n";
        EXPECT_NE(page.find(s.said), std::string::npos) << s.page << ": " << s.said;
        PString<72> out;
        formatCellNumber(s.value, makeFormat(s.kind, s.decimals), 14, out);
        EXPECT_EQ(trimmed(out.str()), s.shown) << s.page << ": " << s.said;
    }
    // A new worksheet's default format is the one the pages name.
    EXPECT_EQ(header().defaultFormatKind, FORMAT_FIXED);
    EXPECT_EQ(header().defaultDecimals, 0);
}

// The statistics page's example and its rules for texts, empty and undefined cells.
TEST_F(HelpExamples, BlockStatisticsAsTheirPageSays) {
    std::string page;
    for (const std::string& l : pageLines("FST")) page += l + " ";
    for (const char* said :
         {"gives sum 1, cnt 1, avg 1 and max 1", "-1E306 when there is none", "+1E306 when there is none",
          "are skipped by max and min but make sum, avg, var and stddv undefined"})
        ASSERT_NE(std::regex_replace(page, std::regex(" +"), " ").find(said), std::string::npos) << said;
    testing_support::putNumber(1, 1, 1);
    testing_support::putText(1, 2, "x");
    testing_support::putText(2, 1, "x");
    testing_support::putText(2, 2, "y");
    testing_support::putNumber(3, 1, 5);
    testing_support::putFormula(3, 2, "undef");
    auto value = [](const std::string& f) {
        EXPECT_TRUE(testing_support::enterFormula(30, 10, f)) << f;
        return testing_support::valueAt(30, 10);
    };
    for (const char* f : {"sum", "cnt", "avg", "max"})
        EXPECT_EQ(value(std::string(f) + "([1,1]:[1,3])"), 1) << f;
    EXPECT_EQ(value("max([2,1]:[2,2])"), -1E306);
    EXPECT_EQ(value("min([2,1]:[2,2])"), 1E306);
    EXPECT_TRUE(std::isnan(value("avg([2,1]:[2,2])")));
    EXPECT_EQ(value("max([3,1]:[3,2])"), 5);
    EXPECT_EQ(value("min([3,1]:[3,2])"), 5);
    for (const char* f : {"sum", "avg", "var", "stddv"})
        EXPECT_TRUE(std::isnan(value(std::string(f) + "([3,1]:[3,2])"))) << f;
}

// The cells of the example that follows the line starting with `intro` on a page, as the page lays
// them out: words one per cell, a word in the page's third character a label.
std::vector<std::vector<std::string>> exampleCells(const std::string& key, const std::string& intro) {
    std::vector<std::vector<std::string>> rows;
    bool inExample = false, started = false;
    for (const std::string& l : pageLines(key)) {
        if (l.rfind(intro, 0) == 0) {
            inExample = true;
            continue;
        }
        if (!inExample) continue;
        if (l.size() < 3 || l[0] != ' ' || l[1] != ' ') {
            if (started) break;
            continue;  // the rest of the introduction
        }
        started = true;
        std::istringstream words(l);
        std::vector<std::string> cells;
        if (l[2] == ' ') cells.push_back("");
        for (std::string w; words >> w;) cells.push_back(w);
        rows.push_back(cells);
    }
    return rows;
}

class HelpPageExamples : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.ok()); }
    // Types the cells into the worksheet from line 1, col 5 on.
    void typeCells(testing_support::Session& s, const std::vector<std::vector<std::string>>& rows) {
        for (size_t r = 0; r < rows.size(); ++r) {
            s.type("H");
            for (size_t i = 0; i < r; ++i) s.type("D");
            for (int i = 1; i < 5; ++i) s.type("R");
            for (const std::string& cell : rows[r]) {
                for (char c : cell) {
                    s.backend().pushKey(testing_support::charKey(uint8_t(c)));
                    ASSERT_TRUE(s.idle());
                }
                s.type("R");
            }
        }
    }
    testing_support::ScratchDir scratch;
};

// The first steps of the getting-started page, key by key.
TEST_F(HelpPageExamples, AFirstWorksheet) {
    std::vector<std::string> page = pageLines("GS1");
    std::string all;
    for (const std::string& l : page) all += l + "\n";
    for (const char* said : {"sum([1,1]:[2,1])", "shows 42", "still shows 42", "F7 (recalc): 45"})
        ASSERT_NE(all.find(said), std::string::npos) << said;
    testing_support::Session s;
    auto typeText = [&](const std::string& text) {
        for (char c : text) {
            s.backend().pushKey(testing_support::charKey(uint8_t(c)));
            ASSERT_TRUE(s.idle());
        }
    };
    s.type("1 '12' D '30' D");
    typeText("Total");
    s.type("R 1");
    typeText("sum([1,1]:[2,1])");
    s.type("/");
    EXPECT_EQ(trimmed(testing_support::screenCell(s, 3, 2)), "42");
    s.type("U U L '15' D");
    EXPECT_EQ(trimmed(testing_support::screenCell(s, 3, 2)), "42");
    EXPECT_EQ(s.text(24, 70, 6), "RECALC");
    s.type("7");
    EXPECT_EQ(trimmed(testing_support::screenCell(s, 3, 2)), "45");
    s.type("2 2 1 'first' /");
    EXPECT_TRUE(std::filesystem::exists("first.wrk"));
}

// What the pages say the screen shows: numbers in the default format, undefined formulas, EDIT CELL.
TEST_F(HelpPageExamples, WhatTheScreenShows) {
    auto says = [](const char* key, const char* text) {
        std::string page;
        for (const std::string& l : pageLines(key)) page += l + " ";
        page = std::regex_replace(page, std::regex(" +"), " ");
        EXPECT_NE(page.find(text), std::string::npos) << key << ": " << text;
    };
    testing_support::Session s;
    // A new worksheet shows whole numbers; the cell keeps its value.
    says("ENT", "so -3.5 shows as -4 (the cell keeps -3.5)");
    s.type("1 '-3.5' D");
    EXPECT_EQ(trimmed(testing_support::screenCell(s, 1, 1)), "-4");
    EXPECT_EQ(testing_support::valueAt(1, 1), -3.5);
    // An undefined number formula shows full stops, a text formula *ERR*.
    says("FRM", "a number formula shows a row of full stops (........), a text formula *ERR*");
    says("FMI", "the cell shows ........");
    s.type("1 'undef' / D 1");
    testing_support::typeChars(s, "@subst('abc',0,1)");
    s.type("/ D");
    EXPECT_EQ(testing_support::screenCell(s, 2, 1), "........ ");
    EXPECT_EQ(trimmed(testing_support::screenCell(s, 3, 1)), "*ERR*");
    // EDIT CELL starts in overwrite mode, where Backspace only moves left; Ins inserts.
    says("EDT",
         "It starts in overwrite mode: typing replaces the character under the cursor and Backspace only "
         "moves left");
    s.type("'abc' D U 9 H 'X'");
    EXPECT_EQ(trimRight(s.row(23)), "Xbc");
    s.type("B 'Y'");
    EXPECT_EQ(trimRight(s.row(23)), "Ybc");
    s.type("I 'Z' B");
    EXPECT_EQ(trimRight(s.row(23)), "Ybc");
    s.type("'Q' /");
    EXPECT_EQ(trimmed(testing_support::screenCell(s, 4, 1)), "YQbc");
}

// The cursor keys move as the cursor page says, and formulas read as the formula pages say.
TEST_F(HelpPageExamples, CursorKeysAndFormulaWritingAsThePagesSay) {
    auto says = [](const char* key, const char* text) {
        std::string page;
        for (const std::string& l : pageLines(key)) page += l + " ";
        EXPECT_NE(std::regex_replace(page, std::regex(" +"), " ").find(text), std::string::npos)
            << key << ": " << text;
    };
    testing_support::Session s;
    auto at = [&] { return trimRight(s.row(23)).substr(0, trimRight(s.row(23)).find(']') + 1); };
    // A window of 21 lines and 8 cols of width 9.
    says("CUR", "PgUp, PgDn half a window up or down");
    says("CUR", "Ctrl-PgUp, Ctrl-PgDn a whole window up or down");
    says("CUR", "Ctrl-Left, Ctrl-Right a window's width left or right");
    s.type("1 d");
    EXPECT_EQ(at(), "[11,1]");
    s.type("u {C-PGDN}");
    EXPECT_EQ(at(), "[22,1]");
    s.type("H r");
    EXPECT_EQ(at(), "[1,9]");
    // A comma between arguments may be left out; two signs in a row are refused.
    says("FRM", "a comma between arguments may be left out");
    says("OPR", "Two signs in a row (--2) are refused.");
    s.type("H 1");
    testing_support::typeChars(s, "mod(7 2)");
    s.type("/");
    EXPECT_EQ(testing_support::valueAt(1, 1), 1);
    s.type("D 1");
    testing_support::typeChars(s, "--2");
    s.type("/");
    EXPECT_EQ(s.text(24, 1, 18), " FORMULA EDIT MODE") << "the editor stays, at the fault";
}

// The example of the macros page runs with Alt-Q and types 100 into five lines.
TEST_F(HelpPageExamples, MacroKeysAndJumps) {
    auto rows = exampleCells("MAC", "Example");
    ASSERT_EQ(rows.size(), 5u);
    ASSERT_EQ(rows[0][0], "ALT-Q");
    testing_support::Session s;
    s.type("1");
    typeCells(s, rows);
    s.type("H {A-q}");
    ASSERT_TRUE(s.idle());
    for (int line = 1; line <= 5; ++line)
        EXPECT_EQ(testing_support::trimmed(testing_support::screenCell(s, line, 1)), "100") << line;
    EXPECT_EQ(testing_support::trimmed(testing_support::screenCell(s, 6, 1)), "");
}

// The example of the macro file page reads data.txt into lines 10 on.
TEST_F(HelpPageExamples, MacroReadingAFile) {
    auto rows = exampleCells("MFL", "Example");
    ASSERT_EQ(rows.size(), 7u);
    ASSERT_EQ(rows[0][0], "ALT-R");
    std::ofstream("data.txt") << "alpha\r\nbeta\r\ngamma\r\n";
    testing_support::Session s;
    s.type("1");
    typeCells(s, rows);
    s.type("H {A-r}");
    ASSERT_TRUE(s.idle());
    std::string screen = s.screenDump();
    // It ends without a message, the records on lines 10 to 12 and the macro as it was.
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ") << screen;
    const char* words[] = {"alpha", "beta", "gamma"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(testing_support::trimmed(s.text(11 + i, 4, 9)), words[i]) << screen;
    EXPECT_EQ(testing_support::trimmed(testing_support::screenCell(s, 1, 5)), "ALT-R");
}

// The dimension of the page on weights, typed into a dimension worksheet as the page lays it out, saved,
// and used as the last dimension of a table: its calculated elements sum as the page says.
TEST_F(HelpPageExamples, DimensionWithWeights) {
    std::vector<std::vector<std::string>> lines;  // type, name, col 3
    bool inTable = false;
    for (const std::string& l : pageLines("DI2")) {
        if (l.rfind("  col 1", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (l.size() < 10 || l[0] != ' ' || l[1] != ' ') break;
        // The type in the third character, then the name and col 3 apart by a run of blanks.
        std::string rest = trimmed(l.substr(3));
        size_t gap = rest.find("  ");
        lines.push_back({trimmed(l.substr(2, 1)), rest.substr(0, gap),
                         gap == std::string::npos ? "" : trimmed(rest.substr(gap))});
    }
    ASSERT_EQ(lines.size(), 12u);
    testing_support::Session s;
    auto typeText = [&](const std::string& text) {
        for (char c : text) {
            s.backend().pushKey(testing_support::charKey(uint8_t(c)));
            ASSERT_TRUE(s.idle());
        }
    };
    s.type("3");
    for (size_t i = 0; i < lines.size(); ++i) {
        s.type("H");
        for (size_t d = 0; d < i; ++d) s.type("D");
        for (const std::string& cell : lines[i]) {
            typeText(cell);
            s.type("R");
        }
    }
    s.type("2 2 1");
    typeText("ACCOUNTS");
    s.type("/ E 'y'");
    ASSERT_TRUE(std::filesystem::exists("ACCOUNTS.dix")) << s.screenDump();
    // A second dimension of one element, and a table over both.
    s.type("3");
    typeText("n");
    s.type("R");
    typeText("Y1");
    s.type("R 2 2 1");
    typeText("YEARS");
    s.type("/ E 'y' 2 2");
    typeText("T");
    s.type("/");
    typeText("YEARS");
    s.type("T");
    typeText("ACCOUNTS");
    s.type("/");
    ASSERT_TRUE(std::filesystem::exists("T.tab")) << s.screenDump();
    // REMARK makes T a table of strings, which the create says; a key goes on.
    EXPECT_EQ(s.row(24).rfind("strings in ACCOUNTS: other dimensions' totals not summed", 0), 0u)
        << s.screenDump();
    s.type("E");
    // SALES 10, RETURNS 3, COSTS 2 written, and the calculated elements read.
    s.type("1");
    const char* formulas[] = {"10>>db('t','y1','sales')", "3>>db('t','y1','returns')", "2>>db('t','y1','costs')",
                              "db('t','y1','net sales')", "db('t','y1','profit')", "db('t','y1','double net')"};
    for (const char* f : formulas) {
        s.type("1");
        typeText(f);
        s.type("/ D");
    }
    // One recalculation: the reads of the written cells see what the writes above them wrote.
    s.type("7");
    const char* values[] = {"10", "3", "2", "7", "5", "14"};
    for (int line = 1; line <= 6; ++line)
        EXPECT_EQ(testing_support::trimmed(testing_support::screenCell(s, line, 1)), values[line - 1]) << s.screenDump();
    // Line 3 made an input cell: a number typed into it goes into the table.
    s.type("H D D 1 H {C-END}");
    typeText(">>db('t','y1','costs')");
    s.type("/");
    typeText("4");
    s.type("/ 7");
    EXPECT_EQ(testing_support::trimmed(testing_support::screenCell(s, 5, 1)), "3") << s.screenDump();
}

}  // namespace
