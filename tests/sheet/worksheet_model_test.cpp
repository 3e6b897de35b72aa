// The worksheet model: cell store, register, typed input, formula cells, the cell walk, line text and names.
// The register is the model's own: these tests work it through the model's internal header.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/options.h"
#include "base/values.h"
#include "base/work_mode.h"
#include "macro/macro_state.h"
#include "sheet/block_walk.h"
#include "sheet/cell_register_internal.h"
#include "sheet/number_format.h"
#include "sheet/worksheet.h"
#include "shell/program_state.h"
#include "store/dictionary.h"
#include "support/cells.h"
#include "support/esc_keyboard.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;

// Fixture for the tests below, which start on a worksheet of 40 lines and 20 cols. The sheet
// functions share one register, so each helper moves it: storeFormulaAt leaves it on the cell it
// stored, and tests go on from there with setCurText or storeCell without moving again.
struct WorksheetModelTest : testing_support::WorksheetTest<testing_support::EscRecordingBackend> {
    // The cell loaded into the register (curWord, curFlags, curValue, curText, curEmpty, curWidth).
    static void loadAt(int line, int col) { sheet::loadCellAt(line, col); }
    // A formula as the compiler would hand it over: placeholder text, references, code ending in "h".
    static bool storeFormulaAt(int line, int col, const std::string& text, std::vector<sheet::CellRef> refs,
                           uint16_t flags = cell_flags::FORMULA) {
        // storeFormula takes neither a position nor flags as arguments; it works from the
        // register, so the position and the flags have to be set before it is called.
        sheet::moveTo(line, col);
        sheet::setCurFlags(flags);
        static const uint8_t code[] = {'#', 'h'};
        return sheet::storeFormula(text, refs.data(), int(refs.size()), code, 2) ==
               sheet::StoreOutcome::STORED;
    }
    static sheet::CellRef abs(int line, int col) { return sheet::CellRef{0, int16_t(line), int16_t(col)}; }
    // Both flags are set, so the numbers are signed offsets from the cell holding the formula:
    // rel(0, -1) in cell (3,2) means cell (3,1).
    static sheet::CellRef rel(int dl, int dc) {
        return sheet::CellRef{uint16_t(sheet::REF_LINE_RELATIVE | sheet::REF_COL_RELATIVE), int16_t(dl), int16_t(dc)};
    }
};

TEST_F(WorksheetModelTest, NewWorksheetReadsEmptyAndReadingAllocatesNothing) {
    EXPECT_EQ(sheet::header().lineCount, 40);
    EXPECT_EQ(sheet::header().colCount, 20);
    EXPECT_TRUE(sheet::header().showValues);
    EXPECT_TRUE(sheet::header().orderDirty);
    EXPECT_FALSE(sheet::header().changed);
    EXPECT_TRUE(sheet::header().fileName.empty());
    for (int c = 1; c <= 20; ++c) EXPECT_EQ(sheet::columnWidth(c), 9);
    EXPECT_EQ(sheet::columnStart(1), 0);
    EXPECT_EQ(sheet::columnStart(2), 9);
    EXPECT_EQ(sheet::columnStart(21), 180);
    EXPECT_EQ(sheet::columnFormat(5), 0);

    // Both marks are taken before the first read. The loop, the erase of an empty cell and the
    // write of zero further down must leave them where they are.
    Handle lowBefore = arena::lowEnd();
    int nodesBefore = sheet::cellStoreNodeCount();
    for (int l : {1, 17, 40}) {
        for (int c : {1, 9, 20}) {
            loadAt(l, c);
            EXPECT_TRUE(sheet::reg().curEmpty);
            EXPECT_EQ(sheet::reg().curFlags, cell_flags::STRING_INPUT);
            EXPECT_EQ(sheet::reg().curWord, 0u);
            EXPECT_EQ(sheet::reg().curValue, 0.0);
            EXPECT_TRUE(sheet::reg().curText.empty());
            EXPECT_EQ(sheet::reg().curWidth, 9);
        }
    }
    sheet::eraseCell(33, 7);
    // A zero word stands for no cell, so writing zero where nothing is stored succeeds without
    // building the nodes that would lead to it.
    EXPECT_TRUE(sheet::cellStoreWrite(9000, 9000, 0));
    EXPECT_EQ(sheet::cellStoreRead(9000, 9000), 0u);
    EXPECT_EQ(arena::lowEnd(), lowBefore);
    EXPECT_EQ(sheet::cellStoreNodeCount(), nodesBefore);
}

// The cells in use, as the batch runs write them: the last line and col that hold a cell, whichever col
// holds the last line, across the 32-line runs of the store.
TEST_F(WorksheetModelTest, UsedExtentIsTheLastLineAndColHoldingACell) {
    ASSERT_TRUE(sheet::createWorksheet(100, 10));
    int lines = 0, cols = 0;
    sheet::usedExtent(lines, cols);
    // A worksheet without cells reports 1 by 1 rather than 0 by 0, so a caller gets a valid line
    // and col in this case too.
    EXPECT_EQ(std::make_pair(lines, cols), std::make_pair(1, 1));
    putNumber(64, 3, 1);
    putText(2, 7, "x");
    putNumber(31, 1, 2);
    sheet::usedExtent(lines, cols);
    EXPECT_EQ(std::make_pair(lines, cols), std::make_pair(64, 7));
    sheet::eraseCell(64, 3);
    sheet::usedExtent(lines, cols);
    EXPECT_EQ(std::make_pair(lines, cols), std::make_pair(31, 7));
}

TEST_F(WorksheetModelTest, CellStoreKeepsWordsApartAndGrowsWithTheOccupiedArea) {
    // Keys that share digits at some levels but not others.
    const int keys[][2] = {{0, 0}, {0, 1}, {1, 0}, {32, 32}, {1024, 31}, {32767, 32767}, {3, 1025}};
    // The increment comes before each use, so the seven keys get 0x10001 to 0x10007. Starting v
    // over before the reads gives each key the same expected word again, and two keys that landed
    // in one slot would show up as a wrong word.
    uint32_t v = 0x10000;
    for (auto& k : keys) ASSERT_TRUE(sheet::cellStoreWrite(k[0], k[1], ++v));
    v = 0x10000;
    for (auto& k : keys) EXPECT_EQ(sheet::cellStoreRead(k[0], k[1]), ++v) << k[0] << "," << k[1];
    EXPECT_EQ(sheet::cellStoreRead(-1, 0), 0u);
    // Indexes run from 0 to 32767. Outside that range a read answers zero, like an empty place,
    // while a write reports failure.
    EXPECT_EQ(sheet::cellStoreRead(0, 32768), 0u);
    EXPECT_FALSE(sheet::cellStoreWrite(32768, 0, 1));
    // The search includes the index it starts from and gives -1 when nothing follows: in plane 3
    // only 1025 is filled, so starting at 0 finds it and starting at 1026 does not.
    EXPECT_EQ(sheet::cellStoreNextIndex(3, 0), 1025);
    EXPECT_EQ(sheet::cellStoreNextIndex(3, 1026), -1);
    EXPECT_EQ(sheet::cellStoreNextIndex(0, 1), 1);  // the width plane holds cols 1..20
    EXPECT_EQ(sheet::cellStoreNextIndex(1024, 0), 31);

    // 32 lines of one fresh col cost at most five nodes.
    int before = sheet::cellStoreNodeCount();
    // Indexes 1 to 31 lie in a single run of 32, so after the first store has built the path to
    // the leaf, the other stores find it in place.
    for (int l = 1; l <= 31; ++l) ASSERT_TRUE(storeNumberAt(l, 20, l));
    EXPECT_LE(sheet::cellStoreNodeCount() - before, 5);
}

TEST_F(WorksheetModelTest, CellStoreReadsFindNewLeavesAndForgetAbandonedTrees) {
    // A read that found no leaf, then the write that makes it.
    EXPECT_EQ(sheet::cellStoreRead(40, 100), 0u);
    // The read just before must not leave a remembered miss behind, or the next read would still
    // answer zero for a cell that now exists.
    ASSERT_TRUE(sheet::cellStoreWrite(40, 100, 7));
    EXPECT_EQ(sheet::cellStoreRead(40, 100), 7u);
    // Many planes at the same indexes, read in two orders: leaves that meet in the reads' table of
    // leaves found before still give their own words.
    auto word = [](int p, int i) { return uint32_t(p) * 4096 + uint32_t(i); };
    for (int p = 3; p <= 1026; ++p)
        for (int i : {5, 37, 1000}) ASSERT_TRUE(sheet::cellStoreWrite(p, i, word(p, i)));
    for (int p = 3; p <= 1026; ++p)
        for (int i : {5, 37, 1000}) ASSERT_EQ(sheet::cellStoreRead(p, i), word(p, i)) << p << "," << i;
    // Here the planes run downwards inside each index, so successive reads go to a different leaf
    // each time, where the loop before read three indexes of one plane in a row.
    for (int i : {1000, 37, 5})
        for (int p = 1026; p >= 3; --p) ASSERT_EQ(sheet::cellStoreRead(p, i), word(p, i)) << p << "," << i;
    // Index 101 lies in the same run of 32 as index 100 (96 to 127), so this reads an unused word
    // in a leaf that does exist.
    EXPECT_EQ(sheet::cellStoreRead(40, 101), 0u);
    // A new tree reads empty, though the old leaves still hold their words in the arena.
    ASSERT_TRUE(sheet::cellStoreReset());
    EXPECT_EQ(sheet::cellStoreRead(40, 100), 0u);
    EXPECT_EQ(sheet::cellStoreRead(3, 5), 0u);
    // The reset emptied the whole store, the plane with the col widths included, so a worksheet is
    // built again before the test ends.
    ASSERT_TRUE(sheet::createWorksheet(40, 20));
}

TEST_F(WorksheetModelTest, DimensionWorksheetLayout) {
    // createNewWorksheet picks its layout by the work mode, so the mode is set before the call. It
    // is put back straight after, because it is state shared with other code.
    shell::setWorkMode(shell::DIMENSION);
    ASSERT_TRUE(sheet::createNewWorksheet());
    shell::setWorkMode(shell::WORKSHEET);
    EXPECT_EQ(sheet::header().lineCount, 40);
    EXPECT_EQ(sheet::header().colCount, 3);
    EXPECT_EQ(sheet::columnWidth(1), 2);
    EXPECT_EQ(sheet::columnWidth(2), 32);
    EXPECT_EQ(sheet::columnWidth(3), 12);
    EXPECT_EQ(sheet::columnStart(3), 34);
    // Col 4 doesn't exist here; the start of the col after the last one is the total width, 2 + 32
    // + 12 = 46.
    EXPECT_EQ(sheet::columnStart(4), 46);
    EXPECT_EQ(sheet::columnFormat(3), 0x14);
}

TEST_F(WorksheetModelTest, SizeLimitsAndCellNumbers) {
    struct Case {
        int lines, cols, maxL, maxC;
    };
    for (Case c : {Case{40, 20, 3276, 1638}, Case{40, 5, 9999, 1638}, Case{3, 1, 9999, 9999},
                   Case{9999, 6, 9999, 6}}) {
        ASSERT_TRUE(sheet::createWorksheet(c.lines, c.cols));
        EXPECT_EQ(sheet::maxLines(), c.maxL) << c.lines << "x" << c.cols;
        EXPECT_EQ(sheet::maxCols(), c.maxC) << c.lines << "x" << c.cols;
    }
    ASSERT_TRUE(sheet::createWorksheet(40, 20));
    // Cells are numbered from 1 along each line: (line - 1) * cols + col. With 20 cols, cell (2,1)
    // is 21 and the last cell, (40,20), is 800.
    EXPECT_EQ(sheet::cellNumber(1, 1), 1);
    EXPECT_EQ(sheet::cellNumber(1, 20), 20);
    EXPECT_EQ(sheet::cellNumber(2, 1), 21);
    EXPECT_EQ(sheet::cellNumber(40, 20), 800);
    for (int n : {1, 20, 21, 399, 800}) {
        int l, c;
        sheet::cellPosition(n, l, c);
        EXPECT_EQ(sheet::cellNumber(l, c), n);
    }
    // Every cell number of worksheets of many widths, and numbers beyond them, back to its position.
    for (int cols : {1, 2, 3, 7, 20, 255, 256, 1638, 6553, 9999}) {
        // Takes as many lines as the limits allow for this width: 9999 for 1 col, 257 for 255
        // cols, 6 for 9999 cols.
        ASSERT_TRUE(sheet::createWorksheet(std::max(1, std::min(65535 / cols, 9999)), cols));
        for (int n : {1, 2, cols, cols + 1, 65535, 65536, 65537, 1 << 20}) {
            int l, c;
            sheet::cellPosition(n, l, c);
            EXPECT_EQ(l, (n - 1) / cols + 1) << n << " in " << cols;
            EXPECT_EQ(c, (n - 1) % cols + 1) << n << " in " << cols;
        }
        const int last = sheet::header().lineCount * cols;
        for (int n = 1; n <= last; ++n) {
            int l, c;
            sheet::cellPosition(n, l, c);
            // An assertion that ends the test at the first wrong number, since the loop can run
            // through as many as 65535 cells.
            ASSERT_TRUE(c >= 1 && c <= cols && sheet::cellNumber(l, c) == n) << n << " in " << cols;
        }
    }
}

TEST_F(WorksheetModelTest, NumbersStringsAndTheirFlags) {
    ASSERT_TRUE(storeNumberAt(2, 3, 12.5, cell_flags::INPUT | 0x12));
    loadAt(2, 3);
    EXPECT_FALSE(sheet::reg().curEmpty);
    EXPECT_EQ(sheet::reg().curFlags, cell_flags::INPUT | 0x12);
    EXPECT_EQ(sheet::reg().curValue, 12.5);
    // For a number cell the word is the handle of its record. It is kept here to show that a
    // second number goes into the same record instead of taking a new one.
    Handle record = sheet::reg().curWord;
    ASSERT_TRUE(storeNumberAt(2, 3, -1.0));  // rewritten in place
    loadAt(2, 3);
    EXPECT_EQ(sheet::reg().curWord, record);
    EXPECT_EQ(sheet::reg().curValue, -1.0);

    // STRING or FORMULA in the flags of a number store must not turn the record into something else.
    ASSERT_TRUE(storeNumberAt(2, 4, 7.0, cell_flags::STRING_INPUT));
    loadAt(2, 4);
    EXPECT_EQ(sheet::reg().curFlags, cell_flags::INPUT);
    EXPECT_EQ(sheet::reg().curValue, 7.0);

    // Trailing blanks are cut before the text is stored, which is also why a text of blanks alone
    // counts as empty further down.
    ASSERT_TRUE(storeTextAt(2, 3, "total   "));
    loadAt(2, 3);
    EXPECT_EQ(sheet::reg().curFlags, cell_flags::STRING_INPUT);
    EXPECT_EQ(sheet::reg().curText.str(), "total");
    ASSERT_TRUE(storeNumberAt(2, 3, 3.0));  // a string cell gets a new number record
    loadAt(2, 3);
    EXPECT_EQ(sheet::reg().curValue, 3.0);
    EXPECT_EQ(sheet::reg().curFlags & cell_flags::STRING, 0);

    ASSERT_TRUE(storeTextAt(2, 3, "   "));  // an empty text erases
    loadAt(2, 3);
    EXPECT_TRUE(sheet::reg().curEmpty);
}

TEST_F(WorksheetModelTest, EqualTextsShareOneEntry) {
    ASSERT_TRUE(storeTextAt(1, 1, "abc"));
    // After the trim this text equals the one in (1,1), so the cell gets the existing entry and
    // with it the flags of the first store: STRING_INPUT, not the STRING passed here.
    ASSERT_TRUE(storeTextAt(5, 2, "abc  ", cell_flags::STRING));  // the later flags are not applied
    EXPECT_EQ(sheet::cellWord(1, 1), sheet::cellWord(5, 2));
    loadAt(5, 2);
    EXPECT_EQ(sheet::reg().curFlags, cell_flags::STRING_INPUT);
    // A new text gives the cell another entry. The shared one must not be changed in place,
    // because (5,2) still shows it.
    ASSERT_TRUE(storeTextAt(1, 1, "xyz"));
    loadAt(5, 2);
    EXPECT_EQ(sheet::reg().curText.str(), "abc");
    loadAt(1, 1);
    EXPECT_EQ(sheet::reg().curText.str(), "xyz");
    EXPECT_NE(sheet::cellWord(1, 1), sheet::cellWord(5, 2));
}

// The whole text must be a number once the blanks around it are gone. A leading plus sign, a
// comma, an exponent without digits and words such as "inf", which the C library's own conversion
// would take, are refused.
TEST_F(WorksheetModelTest, ReadingNumbers) {
    struct Case {
        const char* text;
        bool reads;
        double value;
    };
    const Case cases[] = {
        {"1e5", true, 1e5},  {"e5", false, 0},     {"+5", false, 0},  {" 12 ", true, 12},
        {"-1.5", true, -1.5}, {".5", true, 0.5},   {"2E-3", true, 2e-3}, {"", false, 0},
        {"   ", false, 0},   {"1e", false, 0},     {"1-2", false, 0}, {"12a", false, 0},
        {"1 2", false, 0},   {"-", false, 0},      {"inf", false, 0}, {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        // The start value differs from every expected result, so a call that reports success
        // without setting the number is caught.
        double v = -99;
        EXPECT_EQ(sheet::readNumber(c.text, v), c.reads) << '"' << c.text << '"';
        if (c.reads) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

// The cell's present kind decides first: a number cell takes numbers and a string cell keeps "12"
// as text. The auto flag matters for an empty cell, where it lets "12" become a number; without it
// the same typing is stored as a string.
TEST_F(WorksheetModelTest, AcceptingTypedText) {
    enum Kind { EMPTY, NUMBER, TEXT };
    struct Case {
        const char* name;
        Kind before;
        uint16_t prepared;  // the caller's curFlags under auto
        bool autoFlag;
        const char* typed;
        bool accepted;
        Kind after;
        uint16_t flags;
    };
    const Case cases[] = {
        {"abc into an empty cell", EMPTY, cell_flags::INPUT, true, "abc", true, TEXT, cell_flags::STRING_INPUT},
        {"12 into an empty cell", EMPTY, cell_flags::INPUT, true, "12", true, NUMBER, cell_flags::INPUT},
        {"abc into a number", NUMBER, cell_flags::INPUT | 0x12, true, "abc", false, NUMBER, cell_flags::INPUT | 0x12},
        {"5 into a number keeps its format", NUMBER, cell_flags::INPUT | 0x12, true, "5", true, NUMBER,
         cell_flags::INPUT | 0x12},
        {"12 into a string", TEXT, cell_flags::STRING_INPUT, true, "12", true, TEXT, cell_flags::STRING_INPUT},
        {"without auto an empty cell takes a string", EMPTY, 0, false, "12", true, TEXT, cell_flags::STRING_INPUT},
        {"without auto a number refuses text", NUMBER, 0, false, "x", false, NUMBER, cell_flags::INPUT | 0x12},
        {"without auto a number takes a number", NUMBER, 0, false, " 3 ", true, NUMBER, cell_flags::INPUT | 0x12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a new worksheet, so cell (4,4) holds nothing from the case before.
        ASSERT_TRUE(sheet::createNewWorksheet());
        if (c.before == NUMBER) {

            // 99 is typed in none of the cases, so finding it afterwards proves that a refused
            // entry left the cell alone. The 0x12 bits show whether the format outlives the
            // typing.
            ASSERT_TRUE(storeNumberAt(4, 4, 99.0, cell_flags::INPUT | 0x12));

        }
        if (c.before == TEXT) {

            ASSERT_TRUE(storeTextAt(4, 4, "old"));

        }
        // The stores that prepare the cell raise this flag too, so it is cleared here and the
        // check below sees what acceptText does. The flag is expected after refused entries as
        // well.
        sheet::setRecalcNeeded(false);
        sheet::moveTo(4, 4);
        sheet::setCurFlags(c.prepared);
        sheet::setCurText(c.typed);
        EXPECT_EQ(sheet::acceptText(c.autoFlag) == sheet::StoreOutcome::STORED, c.accepted);
        EXPECT_TRUE(sheet::header().recalcNeeded);
        loadAt(4, 4);
        EXPECT_EQ(sheet::reg().curFlags, c.flags);
        if (c.after == NUMBER) {

            // stod skips the leading blank of " 3 " and stops at the trailing one, so it gives the
            // 3 that the cell should hold.
            EXPECT_DOUBLE_EQ(sheet::reg().curValue, c.accepted ? std::stod(c.typed) : 99.0);

        }
        if (c.after == TEXT) {

            EXPECT_EQ(sheet::reg().curText.str(), c.accepted ? std::string(c.typed) : "old");

        }
    }
}

TEST_F(WorksheetModelTest, FormulaCellsRefuseTypingUnlessTheyTakeInput) {
    // The flags are FORMULA without INPUT, which is what makes the cell refuse typing. The value
    // read back afterwards is still the NaN of a formula without a result.
    ASSERT_TRUE(storeFormulaAt(1, 1, "#", {abs(2, 2)}));
    sheet::moveTo(1, 1);
    sheet::setCurFlags(cell_flags::FORMULA);
    sheet::setCurText("5");
    EXPECT_FALSE(sheet::acceptText(true) == sheet::StoreOutcome::STORED);
    loadAt(1, 1);
    EXPECT_TRUE(std::isnan(sheet::reg().curValue));

    // A formula that writes to a table takes typed numbers as its result and keeps the formula.
    ASSERT_TRUE(storeFormulaAt(1, 2, "#", {abs(2, 2)}, cell_flags::FORMULA | cell_flags::INPUT));
    // The entry's handle is kept to show that the typed 7 changes the result in the cell's record
    // and leaves its link to the formula as it was.
    Handle entry = sheet::formulaRecord(sheet::cellWord(1, 2))->formula;
    sheet::moveTo(1, 2);
    sheet::setCurFlags(cell_flags::FORMULA | cell_flags::INPUT);
    sheet::setCurText("7");
    EXPECT_TRUE(sheet::acceptText(true) == sheet::StoreOutcome::STORED);
    loadAt(1, 2);
    EXPECT_EQ(sheet::reg().curValue, 7.0);
    EXPECT_EQ(sheet::formulaRecord(sheet::cellWord(1, 2))->formula, entry);
    // The register is still on (1,2). This formula has a number as its result, so text is refused
    // even though the cell takes input.
    sheet::setCurText("x");
    EXPECT_FALSE(sheet::acceptText(true) == sheet::StoreOutcome::STORED);
}

TEST_F(WorksheetModelTest, FormulaKeyComposition) {
    PString<255> key;
    sheet::CellRef refs[] = {abs(1, 1), rel(0, -1)};
    ASSERT_TRUE(sheet::composeFormulaKey("#+#", refs, 2, key));
    const std::string expected("\x03#+#"
                               "\x00\x00\x01\x00\x01\x00"
                               "\xC0\x00\x00\x00\xFF\xFF",
                               16);
    EXPECT_EQ(key.str(), expected);

    // 1 + 243 + 2 * 6 = 256 bytes is one too many.
    std::string text(242, 'x');
    // One length byte, 242 of text and 12 for the two references make 255 bytes, exactly what a
    // PString<255> holds.
    EXPECT_TRUE(sheet::composeFormulaKey(text, refs, 2, key));
    text += 'x';
    EXPECT_FALSE(sheet::composeFormulaKey(text, refs, 2, key));
    sheet::moveTo(1, 1);
    sheet::setCurFlags(cell_flags::FORMULA);
    static const uint8_t code[] = {'h'};
    // The limit on the key also holds for the store: it reports failure, and the cell must stay
    // empty rather than keep a half-made formula.
    EXPECT_FALSE(sheet::storeFormula(text, refs, 2, code, 1) == sheet::StoreOutcome::STORED);
    loadAt(1, 1);
    EXPECT_TRUE(sheet::reg().curEmpty);
    std::vector<uint8_t> longCode(401, 'h');
    EXPECT_FALSE(sheet::storeFormula("1", nullptr, 0, longCode.data(), 401) == sheet::StoreOutcome::STORED);
}

TEST_F(WorksheetModelTest, CopiedFormulasShareOneEntryAndPrintTheirReferences) {
    // [1,1]+[+0,-1] in cells (3,2) and (4,2): the same records, so one entry.
    ASSERT_TRUE(storeFormulaAt(3, 2, "#+#", {abs(1, 1), rel(0, -1)}));
    ASSERT_TRUE(storeFormulaAt(4, 2, "#+#", {abs(1, 1), rel(0, -1)}));
    // Just the sign of one offset differs from the formulas above, yet the references are part of
    // the key, so this one gets an entry of its own.
    ASSERT_TRUE(storeFormulaAt(5, 2, "#+#", {abs(1, 1), rel(0, 1)}));
    Handle e3 = sheet::formulaRecord(sheet::cellWord(3, 2))->formula;
    EXPECT_EQ(sheet::formulaRecord(sheet::cellWord(4, 2))->formula, e3);
    EXPECT_NE(sheet::formulaRecord(sheet::cellWord(5, 2))->formula, e3);
    EXPECT_EQ(dictionary::value(e3), cell_flags::FORMULA);
    EXPECT_EQ(sheet::formulaPlaceholderText(e3), "#+#");
    ASSERT_EQ(sheet::formulaRefCount(e3), 2);
    EXPECT_EQ(sheet::formulaRef(e3, 1), rel(0, -1));
    EXPECT_EQ(sheet::formulaCode(e3).length, 2);
    EXPECT_EQ(sheet::formulaCode(e3).bytes[1], 'h');

    sheet::moveTo(3, 2);
    ASSERT_TRUE(sheet::formulaSource());
    EXPECT_EQ(sheet::reg().formulaText.str(), "[1,1]+[+0,-1]");
    options::setRelRefAsPosition(true);
    ASSERT_TRUE(sheet::formulaSource());
    EXPECT_EQ(sheet::reg().formulaText.str(), "[1,1]+[r3,r1]");
    // The option is global state, so it is switched back before the next check and for the tests
    // that follow.
    options::setRelRefAsPosition(false);

    // Placeholders inside quoted text stay; a reference beyond the worksheet prints as [ERR].
    ASSERT_TRUE(storeFormulaAt(6, 1, "'#'|$", {rel(-10, 0)}, cell_flags::FORMULA | cell_flags::STRING));
    sheet::moveTo(6, 1);
    ASSERT_TRUE(sheet::formulaSource());
    EXPECT_EQ(sheet::reg().formulaText.str(), "'#'|[ERR]");
    // Cell (7,1) holds no formula. The call must fail and also clear formulaText, or the source of
    // the cell before would remain in the register.
    sheet::moveTo(7, sheet::reg().curCol);
    EXPECT_FALSE(sheet::formulaSource());
    EXPECT_TRUE(sheet::reg().formulaText.empty());
}

TEST_F(WorksheetModelTest, FormulaResultsAndTheLoadingValue) {
    ASSERT_TRUE(storeFormulaAt(1, 1, "#*2", {abs(2, 1)}));
    loadAt(1, 1);
    EXPECT_EQ(sheet::reg().curFlags, cell_flags::FORMULA);
    EXPECT_TRUE(values::isUndefined(sheet::reg().curValue));
    // With FORMULA in the flags, storeCell writes curValue as the result of the formula already in
    // the cell. resultsStored is cleared first so that the check shows this store raising it.
    sheet::setCurFlags(cell_flags::FORMULA);
    sheet::setCurValue(42.0);
    sheet::setResultsStored(false);
    ASSERT_TRUE(sheet::storeCell() == sheet::StoreOutcome::STORED);
    EXPECT_TRUE(sheet::header().resultsStored);
    loadAt(1, 1);
    EXPECT_EQ(sheet::reg().curValue, 42.0);

    // Storing the formula again keeps its result, except while a file is being loaded.
    ASSERT_TRUE(storeFormulaAt(1, 1, "#*2", {abs(2, 1)}));
    loadAt(1, 1);
    EXPECT_EQ(sheet::reg().curValue, 42.0);
    sheet::setLoading(true);
    ASSERT_TRUE(storeFormulaAt(1, 1, "#*2", {abs(2, 1)}));
    sheet::setLoading(false);
    loadAt(1, 1);
    EXPECT_TRUE(values::isUndefined(sheet::reg().curValue));

    // A string formula: empty until it has a result; an empty text result is empty again.
    ASSERT_TRUE(storeFormulaAt(2, 2, "$", {abs(1, 1)}, cell_flags::FORMULA | cell_flags::STRING));
    loadAt(2, 2);
    EXPECT_TRUE(sheet::reg().curEmpty);
    sheet::setCurFlags(cell_flags::FORMULA | cell_flags::STRING);
    sheet::setCurText("hello");
    ASSERT_TRUE(sheet::storeCell() == sheet::StoreOutcome::STORED);
    loadAt(2, 2);
    EXPECT_FALSE(sheet::reg().curEmpty);
    EXPECT_EQ(sheet::reg().curText.str(), "hello");
    // The load before has filled the register from the cell, so flags and text are set again
    // before the empty result is stored.
    sheet::setCurFlags(cell_flags::FORMULA | cell_flags::STRING);
    sheet::setCurText("");
    ASSERT_TRUE(sheet::storeCell() == sheet::StoreOutcome::STORED);
    loadAt(2, 2);
    EXPECT_TRUE(sheet::reg().curEmpty);

    // A number formula replaced by a text formula must not read the old number as a text handle.
    ASSERT_TRUE(storeFormulaAt(1, 1, "$", {abs(2, 1)}, cell_flags::FORMULA | cell_flags::STRING));
    loadAt(1, 1);
    EXPECT_TRUE(sheet::reg().curEmpty);
    EXPECT_TRUE(sheet::reg().curText.empty());

    // A result store into a cell that holds no formula stores nothing.
    sheet::moveTo(9, 9);
    sheet::setCurFlags(cell_flags::FORMULA);
    EXPECT_FALSE(sheet::storeCell() == sheet::StoreOutcome::STORED);
    loadAt(9, 9);
    EXPECT_TRUE(sheet::reg().curEmpty);
}

TEST_F(WorksheetModelTest, TextsAndFormulaKeysNeverShareAnEntry) {
    // The key of a reference-free formula "1+2" is the byte 3 followed by its text; a typed text can
    // hold the same bytes.
    ASSERT_TRUE(storeFormulaAt(1, 1, "1+2", {}));
    // The literal is split after the escape because a hexadecimal escape takes every hex digit
    // that follows: "\x031" would be a single escape. The four bytes equal the formula's key, so
    // the text store has to fail, or the cell would point at a formula entry.
    EXPECT_FALSE(storeTextAt(2, 1, "\x03" "1+2"));
    loadAt(2, 1);
    EXPECT_TRUE(sheet::reg().curEmpty);
    // The same clash in the other order: the text makes the entry first, and the formula whose key
    // has those bytes is the one refused.
    ASSERT_TRUE(storeTextAt(3, 1, "\x03" "4+5"));
    EXPECT_FALSE(storeFormulaAt(4, 1, "4+5", {}));
    loadAt(4, 1);
    EXPECT_TRUE(sheet::reg().curEmpty);
}

TEST_F(WorksheetModelTest, ReferenceBytesThatAreBlanksSurviveTheKeyTrim) {
    // Col 8224 is 2020 hexadecimal: the last two key bytes are blanks, which the dictionary drops.
    ASSERT_TRUE(sheet::createWorksheet(7, 9000));
    ASSERT_TRUE(storeFormulaAt(1, 1, "#", {abs(0x2020, 0x2020)}));
    Handle e = sheet::formulaRecord(sheet::cellWord(1, 1))->formula;
    // The full key has 8 bytes: the length, one character of text and six for the reference. The
    // stored one is shorter, so formulaRef has to supply the lost blanks to give back line and col
    // 8224.
    EXPECT_LT(dictionary::key(e).size(), 8u);
    ASSERT_EQ(sheet::formulaRefCount(e), 1);
    EXPECT_EQ(sheet::formulaRef(e, 0), abs(0x2020, 0x2020));
    ASSERT_TRUE(storeFormulaAt(2, 1, "#", {abs(0x2020, 0x2020)}));
    EXPECT_EQ(sheet::formulaRecord(sheet::cellWord(2, 1))->formula, e);
}

TEST_F(WorksheetModelTest, CellTextShowsValuesOrFormulas) {
    // The number is set to the right in 8 characters, one less than the col width of 9: four
    // blanks and "5.00".
    ASSERT_TRUE(storeNumberAt(1, 1, 5.0, cell_flags::INPUT | 0x12));
    sheet::cellTextAt(1, 1);
    EXPECT_EQ(sheet::reg().curText.str(), "    5.00");
    ASSERT_TRUE(storeTextAt(1, 2, "label"));
    sheet::cellTextAt(sheet::reg().curLine, 2);
    EXPECT_EQ(sheet::reg().curText.str(), "label");
    // This formula has no result yet, so the cell shows dots in place of a value.
    ASSERT_TRUE(storeFormulaAt(1, 3, "#+#+#", {abs(1, 1), abs(1, 2), abs(10, 10)}));
    sheet::cellTextAt(sheet::reg().curLine, 3);
    EXPECT_EQ(sheet::reg().curText.str(), "........ ");
    // With values off, the same cell shows its source, "[1,1]+[1,2]+[10,10]", cut to the col width
    // of 9 characters. The flags in the register then say STRING, as curText now holds text
    // whatever the formula's kind.
    sheet::setValuesShown(false);
    sheet::cellText();
    EXPECT_EQ(sheet::reg().curText.str(), "[1,1]+[1,");
    EXPECT_TRUE(sheet::reg().curFlags & cell_flags::STRING);
    sheet::setValuesShown(true);
}

TEST_F(WorksheetModelTest, NextCellWalksRowMajor) {
    sheet::resetIterator();
    EXPECT_FALSE(sheet::nextCell());
    // The cells are stored out of order on purpose, so the order in which they are seen has to
    // come from the walk and not from the stores.
    ASSERT_TRUE(storeNumberAt(40, 20, 1));
    ASSERT_TRUE(storeNumberAt(3, 1, 1));
    ASSERT_TRUE(storeTextAt(1, 5, "x"));
    ASSERT_TRUE(storeNumberAt(1, 2, 1));
    ASSERT_TRUE(storeFormulaAt(17, 9, "1", {}));
    std::vector<std::pair<int, int>> seen;
    sheet::resetIterator();
    while (sheet::nextCell()) {
        seen.push_back({sheet::reg().curLine, sheet::reg().curCol});
        // The walk sets the position and loads the cell's word with it, so a caller can use the
        // register without loading the cell again.
        EXPECT_EQ(sheet::reg().curWord, sheet::cellWord(sheet::reg().curLine, sheet::reg().curCol));
    }
    const std::vector<std::pair<int, int>> expected = {{1, 2}, {1, 5}, {3, 1}, {17, 9}, {40, 20}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(sheet::nextCell());
    sheet::eraseCell(3, 1);
    sheet::resetIterator();
    ASSERT_TRUE(sheet::nextCell());
    ASSERT_TRUE(sheet::nextCell());
    ASSERT_TRUE(sheet::nextCell());
    EXPECT_EQ(sheet::reg().curLine, 17);
}

TEST_F(WorksheetModelTest, LineTextLaysCellsOutByCols) {
    sheet::setWidths(2, 2, 4);  // cols at 0, 9, 13, 22, ...
    EXPECT_EQ(sheet::columnStart(3), 13);
    // The text has 17 characters and its col is 9 wide. Col 2 is empty, so the text runs on
    // through it until the number's col begins at 13, which leaves "a long label " with its last
    // blank.
    ASSERT_TRUE(storeTextAt(1, 1, "a long label here"));
    ASSERT_TRUE(storeNumberAt(1, 3, 7));
    // The number's col starts at 13; its text is 7 blanks and the digit, written over the run-on.
    const std::string seven = std::string(7, ' ') + "7";
    std::string out;
    sheet::lineText(1, 1, 20, 100, out);
    EXPECT_EQ(out, "a long label " + seven);
    sheet::lineText(1, 1, 20, 10, out);
    EXPECT_EQ(out, "a long lab");
    // Col 2 starts at 9 and col 3 at 13, so the number now begins at 4. The text from col 1 is not
    // carried into a range that starts after it.
    sheet::lineText(1, 2, 20, 100, out);  // offsets from col 2
    EXPECT_EQ(out, std::string(4, ' ') + seven);
    // A line without cells gives an empty string; the width limits the text and does not pad it.
    sheet::lineText(2, 1, 20, 50, out);
    EXPECT_EQ(out, "");
    ASSERT_TRUE(storeTextAt(1, 5, "z"));
    sheet::lineText(1, 1, 4, 100, out);  // col 5 is outside the range
    EXPECT_EQ(out, "a long label " + seven);
}

// The program reset leaves nothing of the worksheet behind: no cells, no flags, no register contents.
TEST_F(WorksheetModelTest, TheProgramResetForgetsTheWorksheet) {
    putNumber(3, 4, 7);
    // A name, a format and a loaded cell are set up so that the header and the register hold
    // something other than their start values before the reset.
    sheet::setFileName("budget");
    sheet::setDefaultFormat(sheet::FORMAT_DOLLAR, 2);
    loadAt(3, 4);
    EXPECT_TRUE(sheet::header().changed && sheet::header().recalcNeeded);

    shell::resetProgramState(TEST_ARENA_BYTES);
    EXPECT_EQ(sheet::header().lineCount, 0);
    EXPECT_EQ(sheet::header().colCount, 0);
    EXPECT_FALSE(sheet::header().changed || sheet::header().recalcNeeded || sheet::header().namesDirty || sheet::header().orderDirty);
    EXPECT_TRUE(sheet::header().fileName.empty());
    EXPECT_EQ(sheet::header().defaultFormatKind, sheet::FORMAT_FIXED);
    EXPECT_EQ(sheet::header().defaultDecimals, 0);
    EXPECT_EQ(sheet::reg().curLine, 1);
    EXPECT_EQ(sheet::reg().curCol, 1);
    EXPECT_EQ(sheet::reg().curWord, 0u);
    EXPECT_EQ(sheet::reg().curValue, 0.0);
    EXPECT_EQ(sheet::cellStoreNodeCount(), 0);
    EXPECT_EQ(sheet::cellStoreRead(sheet::FIRST_CELL_PLANE + 1, 3), 0u);  // the old tree's handles are not followed

    // A worksheet built after the reset must not bring the 7 back; the cell is empty, and valueAt
    // gives 0 for it.
    ASSERT_TRUE(sheet::createNewWorksheet());
    EXPECT_EQ(valueAt(3, 4), 0);
}

TEST_F(WorksheetModelTest, FindingNames) {
    ASSERT_TRUE(storeTextAt(2, 3, "total"));
    ASSERT_TRUE(storeTextAt(4, 1, "twice"));
    ASSERT_TRUE(storeTextAt(9, 9, "twice"));
    ASSERT_TRUE(storeFormulaAt(5, 5, "$", {abs(2, 3)}, cell_flags::FORMULA | cell_flags::STRING));
    // storeFormulaAt left the register on (5,5), so this gives that formula the text result
    // "result" without moving.
    sheet::setCurFlags(cell_flags::FORMULA | cell_flags::STRING);
    sheet::setCurText("result");
    ASSERT_TRUE(sheet::storeCell() == sheet::StoreOutcome::STORED);
    EXPECT_TRUE(sheet::header().namesDirty);

    sheet::moveTo(1, 1);
    // The trailing blanks don't count. namesDirty was raised by the text stores, so this lookup
    // brings the index up to date first and clears the flag.
    sheet::NameResult total = sheet::findNameShowing("total  ");
    ASSERT_TRUE(total.found());
    EXPECT_EQ(total.line, 2);
    EXPECT_EQ(total.col, 3);
    EXPECT_EQ(sheet::reg().curLine, 1);  // the register stays where it was
    EXPECT_FALSE(sheet::header().namesDirty);
    EXPECT_TRUE(backend.messages.empty());

    // Both cells share one dictionary entry, but the index still has to notice that the name
    // stands in two places, since neither can be preferred.
    EXPECT_EQ(sheet::findNameShowing("twice").outcome, sheet::NameOutcome::DUPLICATE);
    EXPECT_FALSE(sheet::findNameShowing("result").found());  // only a formula result holds it
    EXPECT_EQ(sheet::findNameShowing("nothing").outcome, sheet::NameOutcome::NOT_FOUND);
    const std::vector<std::string> expected = {"name: \"twice\" duplicate exists", "name: \"result\" not found",
                                               "name: \"nothing\" not found"};
    ASSERT_EQ(backend.messages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(backend.messages[i].substr(0, expected[i].size()), expected[i]);

    // nameExists answers more widely than findName: "result" counts here although it is just a
    // formula's result. Upper and lower case still differ, as "Total" shows.
    EXPECT_TRUE(sheet::nameExists("result "));
    EXPECT_TRUE(sheet::nameExists("total"));
    EXPECT_FALSE(sheet::nameExists("Total"));

    // While a macro replays keys the index stays as it was.
    ASSERT_TRUE(storeTextAt(6, 6, "later"));
    macro::setMacroRunning(true);
    // The store of "later" has marked the index as out of date, but during the replay it is used
    // as it is, so the name is missed. Once the macro flag is off, the next lookup finds it.
    EXPECT_FALSE(sheet::findName("later").found());
    macro::setMacroRunning(false);
    sheet::NameResult later = sheet::findName("later");
    EXPECT_TRUE(later.found());
    EXPECT_EQ(later.line, 6);
}

TEST_F(WorksheetModelTest, ChangeFlagsFollowTheirEvents) {
    // Every step starts with the five flags down, because a flag left up by an earlier store would
    // hide one that the next event fails to raise.
    auto clear = [] {
        sheet::setChanged(false);
        sheet::setRecalcNeeded(false);
        sheet::setNamesDirty(false);
        sheet::setOrderDirty(false);
        sheet::setResultsStored(false);
    };
    clear();
    ASSERT_TRUE(storeNumberAt(1, 1, 1));
    EXPECT_TRUE(sheet::header().changed && sheet::header().recalcNeeded);
    EXPECT_FALSE(sheet::header().namesDirty || sheet::header().orderDirty || sheet::header().resultsStored);
    clear();
    ASSERT_TRUE(storeTextAt(1, 2, "s"));
    EXPECT_TRUE(sheet::header().changed && sheet::header().recalcNeeded && sheet::header().namesDirty);
    EXPECT_FALSE(sheet::header().orderDirty);
    clear();
    ASSERT_TRUE(storeFormulaAt(1, 3, "#", {abs(1, 1)}));
    EXPECT_TRUE(sheet::header().changed && sheet::header().orderDirty);
    EXPECT_FALSE(sheet::header().resultsStored || sheet::header().namesDirty);
    clear();
    sheet::setCurFlags(cell_flags::FORMULA);
    sheet::setCurValue(2);
    ASSERT_TRUE(sheet::storeCell() == sheet::StoreOutcome::STORED);
    EXPECT_TRUE(sheet::header().resultsStored);
    EXPECT_FALSE(sheet::header().changed);  // results are not saved, so they are no unsaved change
    clear();
    ASSERT_TRUE(storeFormulaAt(2, 3, "#", {abs(1, 1)}));
    // Storing the formula raises orderDirty itself, so the flags are cleared again before the
    // number replaces a formula in (1,3).
    clear();
    ASSERT_TRUE(storeNumberAt(1, 3, 5));  // the old formula must leave the recalculation chain
    EXPECT_TRUE(sheet::header().orderDirty);
    sheet::setOrderDirty(false);
    ASSERT_TRUE(storeTextAt(2, 3, "t"));
    EXPECT_TRUE(sheet::header().orderDirty);
    clear();
    // The erased cell held a text, and orderDirty is raised all the same, while namesDirty stays
    // down.
    sheet::eraseCell(1, 2);
    EXPECT_TRUE(sheet::header().changed && sheet::header().recalcNeeded && sheet::header().orderDirty);
    EXPECT_FALSE(sheet::header().namesDirty);
    clear();
    // Both flags are raised by hand so that the check shows createWorksheet clearing them;
    // orderDirty was down and must come up.
    sheet::setChanged(true);
    sheet::setRecalcNeeded(true);
    ASSERT_TRUE(sheet::createWorksheet(10, 10));
    EXPECT_TRUE(sheet::header().orderDirty);
    EXPECT_FALSE(sheet::header().changed || sheet::header().recalcNeeded);
}

TEST_F(WorksheetModelTest, StoreFlagsRewritesOnlyTheCellsOwnRecord) {
    ASSERT_TRUE(storeNumberAt(1, 1, 1));
    ASSERT_TRUE(storeFormulaAt(1, 2, "#", {abs(1, 1)}));
    ASSERT_TRUE(storeTextAt(1, 3, "s"));
    // The number and the formula have records of their own, so their format can change. The text
    // in col 3 lies in a shared entry, where a new format would reach other cells with the same
    // text, and col 4 is empty; both are refused.
    for (int c : {1, 2, 3, 4})
        EXPECT_EQ(sheet::storeFormatAt(1, c, 0x32) == sheet::StoreOutcome::STORED, c <= 2) << c;
    loadAt(1, 1);
    EXPECT_EQ(sheet::reg().curFlags, cell_flags::INPUT | 0x32);
    loadAt(1, 2);
    EXPECT_EQ(sheet::reg().curFlags, cell_flags::FORMULA | 0x32);
    loadAt(1, 3);
    EXPECT_EQ(sheet::reg().curFlags, cell_flags::STRING_INPUT);
}

TEST_F(WorksheetModelTest, MemoryExhaustionDropsStoresQuietly) {
    ASSERT_TRUE(storeNumberAt(1, 1, 1.0));
    ASSERT_TRUE(storeTextAt(1, 2, "kept"));
    // Take memory until less than 1 KB is left: below the dictionary's margin, and too little for the
    // five nodes a far cell needs.
    while (arena::freeKB() > 0) (void)arena::allocLow(256);
    backend.messages.clear();
    // Messages are cleared and the bell count is noted after the memory is used up, so the checks
    // below cover the failing stores alone: those report through their return value, not to the
    // user.
    int bells = backend.bells();

    EXPECT_FALSE(storeNumberAt(30, 19, 2.0));  // needs new nodes
    // The cell already holds a text. A failed store must leave it there, not clear the cell before
    // the new entry is certain.
    EXPECT_FALSE(storeTextAt(1, 2, "another text"));
    EXPECT_FALSE(storeFormulaAt(2, 2, "#", {abs(1, 1)}));
    EXPECT_TRUE(storeNumberAt(1, 1, 3.0));  // in place: no memory needed
    EXPECT_TRUE(backend.messages.empty());
    EXPECT_EQ(backend.bells(), bells);

    loadAt(30, 19);
    EXPECT_TRUE(sheet::reg().curEmpty);
    loadAt(1, 2);
    EXPECT_EQ(sheet::reg().curText.str(), "kept");
    loadAt(2, 2);
    EXPECT_TRUE(sheet::reg().curEmpty);
    loadAt(1, 1);
    EXPECT_EQ(sheet::reg().curValue, 3.0);
}

}  // namespace
