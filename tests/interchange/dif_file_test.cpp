// DIF files: the bytes the writer produces, reading them back, other programs' files, damaged files, and
// the SAVE and LOAD menus' dif items.
#include "interchange/dif_file.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/values.h"
#include "console/prompt.h"
#include "files/file_fixture.h"
#include "sheet/number_format.h"
#include "sheet/worksheet.h"
#include "support/cells.h"
#include "support/session.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;

// The same message stands for each kind of damage tested here; a missing file has its own.
const std::string READ_ERROR = "error reading dif file";

// The header the writer produces for a block of the given size, up to the "-1,0" before the first tuple.
std::string header(int vectors, int tuples) {
    // Vectors are the cols and tuples the lines of the block. Each header part takes three lines:
    // its word, a pair of numbers and an empty text.
    return "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0," + std::to_string(vectors) + "\r\n\"\"\r\nTUPLES\r\n0," +
           std::to_string(tuples) + "\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n-1,0\r\n";
}

// Numbers and texts as a file's tuples: "n:" before a number item's text, anything else a text item.
std::string tuples(const std::vector<std::vector<std::string>>& rows) {
    // The row {"n:1", "a"} becomes BOT, the pair 0,1 with V, the pair 1,0 with the quoted text,
    // and a closing -1,0. That pair has to stand before the next BOT or EOD; header() supplies the
    // one before the first tuple. Callers add EOD themselves.
    std::string out;
    for (const auto& row : rows) {
        out += "BOT\r\n";
        for (const auto& item : row) {
            if (item.rfind("n:", 0) == 0) out += "0," + item.substr(2) + "\r\nV\r\n";
            else out += "1,0\r\n\"" + item + "\"\r\n";
        }
        out += "-1,0\r\n";
    }
    return out;
}

class DifFileTest : public WorksheetTest<files_test::RecordingBackend> {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        WorksheetTest::SetUp();
        backend.answer('y');
    }
    std::string path(const std::string& name) { return scratch.path() + "/" + name; }
    bool isEmpty(int line, int col) { return !loadAt(line, col).stored; }
    double numberAt(int line, int col, uint16_t expectedFlags = cell_flags::INPUT) {
        EXPECT_EQ(loadAt(line, col).flags, expectedFlags) << "[" << line << "," << col << "]";
        return loadAt(line, col).number;
    }
    std::string textAt(int line, int col) {
        EXPECT_EQ(loadAt(line, col).flags, cell_flags::STRING_INPUT) << "[" << line << "," << col << "]";
        return loadAt(line, col).text.str();
    }
    testing_support::ScratchDir scratch;
};

TEST(DifNumberText, ScientificWithTwoOrThreeExponentDigits) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1234.5, "1.23450000000000E+03"},
        {0.0, "0.00000000000000E+00"},
        {-0.25, "-2.50000000000000E-01"},
        {1e100, "1.00000000000000E+100"},
        {-1.5e-300, "-1.50000000000000E-300"},
        {9.999999999999999, "1.00000000000000E+01"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_TRUE(interchange::difNumberText(c.value, out));
        EXPECT_EQ(out, c.text);
    }
    std::string out;
    EXPECT_FALSE(interchange::difNumberText(values::UNDEFINED, out));
    EXPECT_FALSE(interchange::difNumberText(std::numeric_limits<double>::infinity(), out));
    // The digits are printf's "%.14E" (of the number with its ties rounded away from 0) for every finite
    // number: random bit patterns (subnormals included) and numbers with few digits, whose 15th
    // significant digit is often a tie.
    std::mt19937_64 rng(14);
    int differ = 0;
    for (int i = 0; i < 200000; ++i) {
        double v;
        if (i % 2) {
            uint64_t bits = rng();
            std::memcpy(&v, &bits, sizeof v);
            if (!std::isfinite(v)) continue;
        } else {
            v = double(int64_t(rng() % 2000001) - 1000000) * std::pow(10.0, int(rng() % 41) - 20) / 8;
        }
        char expected[40];
        std::snprintf(expected, sizeof expected, "%.14E", sheet::halfAwayFromZero(v, 'E', 14));
        differ += interchange::difNumberText(v, out) && out != expected;
    }
    EXPECT_EQ(differ, 0);
}

TEST_F(DifFileTest, WritesTheBlockAsTuplesOfItems) {
    putNumber(1, 1, 1234.5);
    putText(1, 2, "say \"hi\"");  // (1,3) stays empty
    putNumber(2, 1, -0.25);
    putFormula(2, 2, "[1,1]*2");
    putNumber(2, 3, 1e100);
    putFormula(3, 1, "[9,9]/0");  // no number: goes out as the peers write "not available"
    putNumber(3, 2, 7);
    putNumber(9, 9, 5);           // outside the block

    ASSERT_TRUE(interchange::saveDif("t", 1, 1, 3, 3));
    std::string expected = header(3, 3) +
                           "BOT\r\n"
                           "0,1.23450000000000E+03\r\nV\r\n"
                           "1,0\r\n\"say \"hi\"\"\r\n"
                           "1,0\r\n\"\"\r\n"
                           "-1,0\r\n"
                           "BOT\r\n"
                           "0,-2.50000000000000E-01\r\nV\r\n"
                           "0,2.46900000000000E+03\r\nV\r\n"
                           "0,1.00000000000000E+100\r\nV\r\n"
                           "-1,0\r\n"
                           "BOT\r\n"
                           "0,0\r\nNA\r\n"
                           "0,7.00000000000000E+00\r\nV\r\n"
                           "1,0\r\n\"\"\r\n"
                           "-1,0\r\n"
                           "EOD\r\n\x1a";
    EXPECT_EQ(files_test::readAll(path("t.dif")), expected);
    EXPECT_TRUE(backend.messages.empty());

    // A 2 x 3 block counts 3 vectors and 2 tuples.
    ASSERT_TRUE(interchange::saveDif("small", 4, 1, 5, 3));
    EXPECT_EQ(files_test::readAll(path("small.dif")).substr(0, header(3, 2).size()), header(3, 2));
}

TEST_F(DifFileTest, SavingOverAFileAsksFirst) {
    files_test::writeAll(path("t.dif"), "old");
    backend.answer('n');
    EXPECT_FALSE(interchange::saveDif("t", 1, 1, 1, 1));
    EXPECT_EQ(files_test::readAll(path("t.dif")), "old");
    ASSERT_EQ(backend.messages.size(), 1u);
    EXPECT_EQ(backend.messages[0], "Do you want to update file: t.dif? - Press Y/N.");
    backend.answer('y');
    EXPECT_TRUE(interchange::saveDif("t", 1, 1, 1, 1));
    EXPECT_EQ(files_test::readAll(path("t.dif")), header(1, 1) + tuples({{""}}) + "EOD\r\n\x1a");
}

TEST_F(DifFileTest, ReadsBackWhatItWroteAtAnotherPlace) {
    putNumber(1, 1, 1234.5, cell_flags::INPUT | 0x12);  // the format bits are not part of the file
    putText(1, 2, "a \"quoted\" word");
    putFormula(2, 1, "[1,1]*2");
    putNumber(2, 2, -1e-7);
    putText(2, 3, "one,\r\ntwo\rthree\nfour");  // each line end goes out as a blank
    putFormula(1, 3, "undef");
    ASSERT_TRUE(interchange::saveDif("t", 1, 1, 2, 3));
    EXPECT_NE(files_test::readAll(path("t.dif")).find("\r\n\"one, two three four\"\r\n"), std::string::npos);

    ASSERT_TRUE(sheet::createNewWorksheet());
    putText(6, 5, "overwritten");
    ASSERT_TRUE(interchange::loadDif("t", 5, 3, 40, 20));
    EXPECT_TRUE(backend.messages.empty());
    EXPECT_EQ(numberAt(5, 3), 1234.5);
    EXPECT_EQ(textAt(5, 4), "a \"quoted\" word");
    EXPECT_TRUE(values::isUndefined(numberAt(5, 5)));
    EXPECT_EQ(numberAt(6, 3), 2469.0);  // the formula's value, as a constant
    EXPECT_EQ(numberAt(6, 4), -1e-7);
    EXPECT_EQ(textAt(6, 5), "one, two three four");
    EXPECT_TRUE(isEmpty(7, 3));
    EXPECT_TRUE(sheet::header().changed);
}

TEST_F(DifFileTest, ItemsOutsideTheBlockAreDroppedAndTextsCut) {
    std::string longText(100, 'x');
    files_test::writeAll(path("big.dif"), header(3, 3) +
                                              tuples({{"n:1", "n:2", "n:3"},
                                                      {longText, "n:5", "n:6"},
                                                      {"n:7", "n:8", "n:9"}}) +
                                              "EOD\r\n");
    ASSERT_TRUE(interchange::loadDif("big", 39, 19, 40, 20));
    EXPECT_EQ(backend.messages,
              (std::vector<std::string>{"1 text cut to 72 characters", "5 cells beyond the block dropped"}));
    EXPECT_EQ(numberAt(39, 19), 1.0);
    EXPECT_EQ(numberAt(39, 20), 2.0);
    EXPECT_EQ(textAt(40, 19), std::string(72, 'x'));
    EXPECT_EQ(numberAt(40, 20), 5.0);
    int count = 0;
    for (int line = 1, col = 0; sheet::nextNonEmptyCell(line, col);) ++count;
    EXPECT_EQ(count, 4);
}

TEST_F(DifFileTest, DamagedFilesAreRefusedKeepingWhatWasRead) {
    const std::string good = header(2, 2) + tuples({{"n:1", "a"}});
    struct Case {
        const char* what;
        std::string bytes;
        bool firstTupleStored;
    } cases[] = {
        {"empty file", "", false},
        {"only the end byte", "\x1a", false},
        {"another first word", "TAB\r\n0,1\r\n\"\"\r\nVECTORS\r\n", false},
        {"a label section before VECTORS",
         "TABLE\r\n0,1\r\n\"\"\r\nLABEL\r\n1,0\r\n\"x\"\r\nVECTORS\r\n0,2\r\n\"\"\r\n", false},
        {"header cut short", "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,2\r\n", false},
        {"no EOD", good, true},
        {"cut inside an item", good + "BOT\r\n0,5\r\n", true},
        {"another word than V", good + "BOT\r\n0,1\r\nMAYBE\r\n-1,0\r\nEOD\r\n", true},
        {"a pair whose type does not convert", good + "BOT\r\nx,1\r\nV\r\n-1,0\r\nEOD\r\n", true},
        {"a text that runs to the end", good + "BOT\r\n1,0\r\n\"open\r\n-1,0\r\nEOD\r\n", true},
        {"a pair without its comma", good + "BOT\r\n0\r\nV\r\n-1,0\r\nEOD\r\n", true},
        {"a text where a pair stands", good + "BOT\r\n\"x\"\r\nV\r\n-1,0\r\nEOD\r\n", true},
        {"a pair where the value stands", good + "BOT\r\n0,1\r\n0,2\r\n-1,0\r\nEOD\r\n", true},
        {"a tuple without BOT", good + "0,1\r\nV\r\n-1,0\r\nEOD\r\n", true},
        {"a text where BOT stands", good + "\"BOT\"\r\nEOD\r\n", true},
        {"nan as a type", good + "BOT\r\nnan,1\r\nV\r\n-1,0\r\nEOD\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sheet::createNewWorksheet());
        putText(1, 2, "before");
        backend.messages.clear();
        files_test::writeAll(path("bad.dif"), c.bytes);
        EXPECT_FALSE(interchange::loadDif("bad", 1, 1, 40, 20));
        EXPECT_EQ(backend.messages, std::vector<std::string>{READ_ERROR});
        if (c.firstTupleStored) {
            EXPECT_EQ(numberAt(1, 1), 1.0);
            EXPECT_EQ(textAt(1, 2), "a");
        } else {
            EXPECT_TRUE(isEmpty(1, 1));
            EXPECT_EQ(textAt(1, 2), "before");
        }
        EXPECT_TRUE(isEmpty(2, 1));
    }
}

// Damage of every kind (a smoke test: the DIF fuzz target goes much further): each load either reads to
// EOD without a word or ends with the one message, and nothing lands outside the block.
TEST_F(DifFileTest, MutatedFilesLoadOrAreRefused) {
    putNumber(1, 1, 1234.5);
    putText(1, 2, "text");
    putNumber(2, 1, -3);
    putText(2, 2, "\"quoted\"");
    ASSERT_TRUE(interchange::saveDif("good", 1, 1, 2, 2));
    const std::string good = files_test::readAll(path("good.dif"));
    // The seed is fixed and the standard defines the output of mt19937, so each run tries the same
    // 200 files and the round number in a failure leads back to the same bytes.
    std::mt19937 rng(8101);
    int loaded = 0;
    for (int round = 0; round < 200; ++round) {
        std::string s = good;
        int edits = 1 + int(rng() % 4);
        // A cut at 0 empties the string, and rng() % 0 would be undefined, so the edits stop
        // there.
        for (int e = 0; e < edits && !s.empty(); ++e) {
            size_t at = rng() % s.size();
            switch (rng() % 5) {
                case 0: s[at] = char(rng()); break;
                case 1: s[at] = char(s[at] ^ (1 << (rng() % 8))); break;
                case 2: s.resize(at); break;
                case 3: s.insert(at, 1, "\r\n\",-,.0V"[rng() % 8]); break;
                default: s.erase(at, 1 + rng() % 8); break;
            }
        }
        files_test::writeAll(path("m.dif"), s);
        // The mark is set before the round's worksheet is made and released after the last look at
        // its cells, so the worksheets of 200 rounds do not pile up in the arena.
        arena::markLow();
        ASSERT_TRUE(sheet::createNewWorksheet());
        backend.messages.clear();
        bool ok = interchange::loadDif("m", 3, 3, 4, 4);
        if (ok) {
            ++loaded;
            EXPECT_TRUE(backend.messages.empty()) << round;
        } else {
            EXPECT_EQ(backend.messages, std::vector<std::string>{READ_ERROR}) << round;
        }
        int line = 1, col = 0;
        while (sheet::nextNonEmptyCell(line, col)) {
            ASSERT_TRUE(line >= 3 && line <= 4 && col >= 3 && col <= 4) << round;
        }
        arena::releaseLow();
    }
    // Both outcomes must occur: with no load at all the edits would be too coarse to test reading,
    // with 200 too mild to test refusal.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 200);
}

TEST_F(DifFileTest, LinefeedLinesAndAMissingFile) {
    files_test::writeAll(path("lf.dif"), "TABLE\n0,1\n\"\"\nVECTORS\n0,1\n\"\"\nTUPLES\n0,1\n\"\"\nDATA\n0,0\n\"\"\n"
                                         "-1,0\nBOT\n0,42\nV\n-1,0\nEOD");
    // Asked for as LF, found as lf.dif. The file stops straight after EOD, without a line end or a
    // 1A.
    EXPECT_TRUE(interchange::loadDif("LF", 1, 1, 40, 20));
    EXPECT_EQ(numberAt(1, 1), 42.0);
    // Lines ended by a lone CR read the same: no line loses its first character to the CR.
    files_test::writeAll(path("cr.dif"), "TABLE\r0,1\r\"\"\rVECTORS\r0,1\r\"\"\rTUPLES\r0,1\r\"\"\rDATA\r0,0\r\"\"\r"
                                         "-1,0\rBOT\r0,7\rV\r1,0\r\"x\"\r-1,0\rEOD\r");
    // The header says one vector, but the tuple holds two items and both are stored: the counts do
    // not limit the load.
    EXPECT_TRUE(interchange::loadDif("cr", 1, 1, 40, 20));
    EXPECT_EQ(numberAt(1, 1), 7.0);
    EXPECT_EQ(textAt(1, 2), "x");

    EXPECT_FALSE(interchange::loadDif("none", 1, 1, 40, 20));
    EXPECT_EQ(backend.messages, std::vector<std::string>{"file not found: none.dif"});
}

// Other programs' files: each loads as far as the layout above goes, then is refused with the message.
TEST_F(DifFileTest, OtherProgramsFiles) {
    const std::string samples = PLEXO_SOURCE_DIR "/../shared/samples/dif/";
    if (!std::filesystem::is_directory(samples)) GTEST_SKIP() << "no sample folder at " << samples;

    // Tuples of 3 and 4 items, only numbers and texts: the whole file loads.
    ASSERT_TRUE(interchange::loadDif(samples + "quattro-write_", 1, 1, 40, 20));
    EXPECT_TRUE(backend.messages.empty());
    EXPECT_EQ(numberAt(1, 1), 1.0);
    EXPECT_EQ(numberAt(1, 3), 3.0);
    EXPECT_TRUE(isEmpty(1, 4));
    EXPECT_EQ(numberAt(2, 2), 0.0);
    EXPECT_TRUE(isEmpty(2, 3));
    EXPECT_EQ(textAt(2, 4), "sheetjs");
    EXPECT_EQ(textAt(3, 1), "foo");
    EXPECT_EQ(numberAt(3, 3), 41689.0);
    EXPECT_EQ(numberAt(3, 4), 0.3);
    EXPECT_EQ(textAt(4, 3), "qux");
    EXPECT_TRUE(isEmpty(5, 1));

    // TRUE, FALSE, ERROR and NA items and a date in the value slot, as other programs write them.
    for (const char* file : {"write", "wps-write"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(sheet::createNewWorksheet());
        backend.messages.clear();
        ASSERT_TRUE(interchange::loadDif(samples + file, 1, 1, 40, 20));
        EXPECT_TRUE(backend.messages.empty());
        EXPECT_EQ(numberAt(2, 1), 1.0);  // TRUE
        EXPECT_EQ(numberAt(2, 2), 0.0);  // FALSE
        EXPECT_EQ(textAt(2, 4), "sheetjs");
        EXPECT_EQ(numberAt(3, 3), 19773);  // 2/19/14 as a day number
    }
    ASSERT_TRUE(sheet::createNewWorksheet());
    ASSERT_TRUE(interchange::loadDif(samples + "ErrorTypes", 1, 1, 40, 20));
    EXPECT_EQ(textAt(1, 1), "Error");
    EXPECT_TRUE(values::isUndefined(numberAt(2, 1)));  // ERROR
    EXPECT_FALSE(isEmpty(14, 1));
}

// What other programs write into DIF files, and the largest number Plexo writes, read back.
TEST_F(DifFileTest, ItemsAsThePeersWriteThem) {
    struct Case {
        const char* what;
        std::string items;  // one tuple's items
        double number;      // expected number, or NAN for a text
        const char* text;
    } cases[] = {
        {"TRUE", "0,1\r\nTRUE", 1, nullptr},
        {"FALSE", "0,0\r\nFALSE", 0, nullptr},
        {"ERROR", "0,0\r\nERROR", values::UNDEFINED, nullptr},
        {"NA", "0,0\r\nNA", values::UNDEFINED, nullptr},
        {"a shown TRUE", "0,TRUE\r\nV", 1, nullptr},
        {"a shown percentage", "0,12.5%\r\nV", 0.125, nullptr},
        {"a shown date and time", "0,2024-02-29 12:00:00\r\nV", 23435.5, nullptr},
        {"a shown text", "0,n/a\r\nV", NAN, "n/a"},
        {"the largest number Plexo writes", "0,1.79769313486232E+308\r\nV", DBL_MAX, nullptr},
        {"doubled quotes", "1,0\r\n\"He said \"\"hi\"\"\"", NAN, "He said \"hi\""},
        {"a line break inside a text", "1,0\r\n\"line1\r\nline2\"", NAN, "line1 line2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sheet::createNewWorksheet());
        backend.messages.clear();
        files_test::writeAll(path("p.dif"), header(1, 1) + "BOT\r\n" + c.items + "\r\n-1,0\r\nEOD\r\n");
        ASSERT_TRUE(interchange::loadDif("p", 1, 1, 40, 20));
        EXPECT_TRUE(backend.messages.empty());
        if (c.text != nullptr) {
            EXPECT_EQ(textAt(1, 1), c.text);
        } else if (values::isUndefined(c.number)) {
            EXPECT_TRUE(values::isUndefined(numberAt(1, 1)));
        } else {
            EXPECT_EQ(numberAt(1, 1), c.number);
        }
    }
}

// What the screen shows of the cell in a col of width 9, blanks around it dropped.
std::string shown(const Session& s, int line, int col) {
    // The cells start at row 2 and column 4 of the screen: cell [5,2] is read at row 6, column 4 +
    // 9 * 1 = 13. This holds only while the worksheet is not scrolled and its cols are 9 wide.
    std::string t = s.text(line + 1, 4 + 9 * (col - 1), 9);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    return t;
}

using DifSession = files_test::ScratchDir;

TEST_F(DifSession, SaveAndLoadThroughTheMenus) {
    // A fresh run remembers no block; earlier tests in this process may have left one.
    console::resetFilePrompt();
    Session s;
    s.type("1 '12' R 'abc' D '7' H");
    s.type("2 2 3");
    EXPECT_EQ(s.row(25).substr(0, 37), "save .DIF file: ???, from block [1,1]");
    // T steps from the name to the first corner and then to the second, which R and D move to
    // [2,2]; the "/" runs the save.
    s.type("'pair' T T R D /");
    EXPECT_EQ(files_test::readAll(dir + "/pair.dif"),
              header(2, 2) + tuples({{"n:1.20000000000000E+01", "abc"}, {"", "n:7.00000000000000E+00"}}) +
                  "EOD\r\n\x1a");
    EXPECT_EQ(s.bells(), 0);

    // The load offers the name and the block just used; the block is moved down four lines.
    s.type("2 1 3");
    EXPECT_EQ(s.row(25).substr(0, 27), "load .DIF file: pair, into ");
    s.type("T D D D D T D D D D /");
    EXPECT_EQ(shown(s, 5, 1), "12");
    EXPECT_EQ(shown(s, 5, 2), "abc");
    EXPECT_EQ(shown(s, 6, 1), "");
    EXPECT_EQ(shown(s, 6, 2), "7");
    EXPECT_EQ(shown(s, 1, 1), "12");
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");

    // A file that is not one of ours is refused with the message.
    files_test::writeAll(dir + "/bad.dif", "TABLE\r\n0,1\r\n\"\"\r\nLABEL\r\n");
    s.type("2 1 3 'bad'");
    EXPECT_EQ(s.row(25).substr(0, 26), "load .DIF file: bad, into ");
    s.type("/");
    EXPECT_EQ(s.text(24, 1, int(READ_ERROR.size())), READ_ERROR);
    // One key takes the message away. The cells of the earlier load are still there, because this
    // file was refused in its header.
    s.type("' '");
    EXPECT_EQ(shown(s, 5, 1), "12");
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
}

}  // namespace
