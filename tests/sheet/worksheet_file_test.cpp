// The worksheet file: the bytes the writer produces, the reader that takes them back, the safe save and
// damaged files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/file_kinds.h"
#include "base/values.h"
#include "commands/worksheet_file_commands.h"
#include "console/prompt.h"
#include "files/file_fixture.h"
#include "files/file_system.h"
#include "formula/compiler.h"
#include "formula/recalculation.h"
#include "sheet/worksheet.h"
#include "store/dictionary.h"
#include "support/cells.h"
#include "support/worksheet_fixture.h"

namespace {

using testing_support::endWorksheet;
using testing_support::loadAt;
using testing_support::putNumber;
using testing_support::putText;
using testing_support::startWorksheet;

// Little-endian words, reals and counted texts, as the file holds them.
struct Bytes {
    std::string s;
    Bytes& w(int v) {
        s.push_back(char(v & 0xFF));
        s.push_back(char((v >> 8) & 0xFF));
        return *this;
    }
    Bytes& real(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) s.push_back(char((bits >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& text(const std::string& t) {
        s.push_back(char(t.size()));
        s += t;
        return *this;
    }
    Bytes& raw(const std::string& t) {
        s += t;
        return *this;
    }
};

// 40 x 20 with every col of width 9 and no format, then count more col words written by the caller.
Bytes plainHeader(int lines = 40, int cols = 20) {
    Bytes b;
    b.w(lines).w(cols).w(1).w(0);
    for (int c = 1; c <= cols; ++c) b.w(9).w(0);
    return b;
}

const uint8_t CODE[] = {'#', '_', 'h'};  // odd length: the file pads it
const sheet::CellRef THREE_UP{sheet::REF_LINE_RELATIVE | sheet::REF_COL_RELATIVE, -3, 0};

struct WorksheetFileTest : files_test::ScratchDir {
    void SetUp() override {
        ScratchDir::SetUp();
        ASSERT_TRUE(startWorksheet());
        sheet::setLoadRecalc(true);
    }
    void TearDown() override {
        endWorksheet();
        ScratchDir::TearDown();
    }

    static void putFormula(int line, int col, uint16_t flags) {
        ASSERT_EQ(sheet::storeFormulaAt(line, col, flags, "#+1", &THREE_UP, 1, CODE, 3),
                  sheet::StoreOutcome::STORED);
    }

    // Numbers, two texts shared by three cells, one formula copied to three cells with flags of their
    // own, a formula result text that no cell holds as a constant, a wide col and a formatted col.
    void buildSample() {
        sheet::setWidths(2, 2, 12);
        ASSERT_TRUE(sheet::setColumnFormat(3, 0x32));
        putNumber(1, 1, 5.0);
        putNumber(2, 3, -1.5, cell_flags::INPUT | 0x12);
        putText(1, 2, "abc");
        putText(3, 1, "abc");
        putText(2, 1, "x");
        putFormula(4, 1, cell_flags::FORMULA);
        putFormula(4, 2, cell_flags::FORMULA);
        putFormula(4, 3, cell_flags::FORMULA | 0x12);  // loaded first: its flags must not become the entry's
        ASSERT_EQ(
            sheet::storeFormulaAt(5, 1, cell_flags::FORMULA | cell_flags::STRING, "'r'", nullptr, 0, CODE, 3),
            sheet::StoreOutcome::STORED);
        sheet::CellValue result;
        result.flags = cell_flags::FORMULA | cell_flags::STRING;
        result.text = "zzz";
        ASSERT_EQ(sheet::storeValueAt(5, 1, result), sheet::StoreOutcome::STORED);
    }

    static std::string sampleBytes() {
        Bytes b;
        b.w(40).w(20).w(1).w(0);
        for (int c = 1; c <= 20; ++c) b.w(c == 2 ? 12 : 9).w(c == 3 ? 0x32 : 0);
        b.w(1).w(0x2000).real(5.0);
        b.w(23).w(0x2012).real(-1.5);
        b.w(0xFFFF);
        // Key order: the formula keys start with their length byte (3), the texts with letters.
        std::string ref("\xC0\x00\xFD\xFF\x00\x00", 6);
        b.w(0x4000).text(std::string("\x03#+1", 4) + ref).w(3).raw(std::string("#_h\0", 4));
        b.w(63).w(0x4012).w(62).w(0x4000).w(61).w(0x4000).w(0xFFFF);
        b.w(0xC000).text("\x03'r'").w(3).raw(std::string("#_h\0", 4)).w(81).w(0xC000).w(0xFFFF);
        b.w(0xA000).text("abc").w(0).w(41).w(2).w(0xFFFF);
        b.w(0xA000).text("x").w(0).w(21).w(0xFFFF);
        b.w(0xFFFF);
        return b.s;
    }

    std::string lastMessage() const { return backend.messages.empty() ? "" : backend.messages.back(); }
};

TEST_F(WorksheetFileTest, EmptyWorksheetIsHeaderColsAndTwoEndMarks) {
    ASSERT_TRUE(sheet::saveWorksheet("empty", file_kinds::WORKSHEET.ext));
    std::string bytes = files_test::readAll(dir + "/empty.wrk");
    EXPECT_EQ(bytes.size(), 92u);
    EXPECT_EQ(bytes, plainHeader().w(0xFFFF).w(0xFFFF).s);
    // The dimension worksheet is the same format under its own extension.
    ASSERT_TRUE(sheet::saveWorksheet("dims", file_kinds::DIMENSION_WORKSHEET.ext));
    EXPECT_EQ(files_test::readAll(dir + "/dims.diw"), bytes);
}

TEST_F(WorksheetFileTest, OneRecordPerTextOrFormulaWithCellsDescending) {
    buildSample();
    ASSERT_TRUE(sheet::saveWorksheet("sample", file_kinds::WORKSHEET.ext));
    EXPECT_EQ(files_test::readAll(dir + "/sample.wrk"), sampleBytes());
    EXPECT_FALSE(sheet::header().changed);
    EXPECT_TRUE(sheet::header().orderDirty);
    // The chains threaded through the cells are gone again: texts, formulas and names are as before.
    EXPECT_EQ(loadAt(3, 1).text.str(), "abc");
    EXPECT_EQ(loadAt(4, 3).flags, cell_flags::FORMULA | 0x12);
    EXPECT_EQ(sheet::formulaRecord(sheet::cellWord(4, 3))->saveLink, 0u);
    EXPECT_EQ(sheet::formulaRecord(sheet::cellWord(4, 3))->saveNumber, 0u);
    sheet::NameResult x = sheet::findName("x");
    ASSERT_TRUE(x.found());
    EXPECT_EQ(x.line, 2);
    EXPECT_EQ(x.col, 1);
    EXPECT_FALSE(sheet::findNameShowing("abc").found());
    EXPECT_EQ(lastMessage(), "name: \"abc\" duplicate exists");
}

TEST_F(WorksheetFileTest, LoadingGivesBackCellsWidthsFormatsAndTheSameBytes) {
    files_test::writeAll(dir + "/sample.wrk", sampleBytes());
    sheet::setFileName("old");
    ASSERT_TRUE(sheet::loadWorksheet("sample", file_kinds::WORKSHEET.ext));
    EXPECT_EQ(sheet::header().fileName.str(), "old");  // naming it is the command's
    EXPECT_FALSE(sheet::header().changed);
    EXPECT_EQ(sheet::header().lineCount, 40);
    EXPECT_EQ(sheet::header().colCount, 20);
    EXPECT_EQ(sheet::columnWidth(2), 12);
    EXPECT_EQ(sheet::columnStart(3), 21);
    EXPECT_EQ(sheet::columnFormat(3), 0x32);
    EXPECT_EQ(loadAt(1, 1).number, 5.0);
    EXPECT_EQ(loadAt(2, 3).flags, 0x2012);
    EXPECT_EQ(loadAt(2, 3).number, -1.5);
    EXPECT_EQ(loadAt(1, 2).text.str(), "abc");
    EXPECT_EQ(sheet::cellWord(3, 1), sheet::cellWord(1, 2));  // one shared entry
    EXPECT_EQ(loadAt(4, 2).flags, cell_flags::FORMULA);
    EXPECT_TRUE(std::isnan(loadAt(4, 2).number));  // not recalculated yet
    Handle entry = sheet::formulaRecord(sheet::cellWord(4, 2))->formula;
    EXPECT_EQ(sheet::formulaPlaceholderText(entry), "#+1");
    ASSERT_EQ(sheet::formulaRefCount(entry), 1);
    EXPECT_EQ(sheet::formulaRef(entry, 0), THREE_UP);
    EXPECT_EQ(sheet::formulaCode(entry).length, 3);
    EXPECT_EQ(sheet::formulaRecord(sheet::cellWord(4, 1))->formula, entry);  // one shared entry
    EXPECT_TRUE(loadAt(5, 1).empty);                                         // string results come back empty
    EXPECT_TRUE(loadAt(6, 1).empty);

    ASSERT_TRUE(sheet::saveWorksheet("again", file_kinds::WORKSHEET.ext));
    EXPECT_EQ(files_test::readAll(dir + "/again.wrk"), sampleBytes());
}

TEST_F(WorksheetFileTest, SavingOverAFileAsksFirst) {
    files_test::writeAll(dir + "/budget.wrk", "old contents");
    putNumber(1, 1, 7.0);
    backend.answer('n');
    EXPECT_FALSE(sheet::saveWorksheet("budget", file_kinds::WORKSHEET.ext));
    ASSERT_FALSE(backend.messages.empty());
    EXPECT_EQ(backend.messages.back(), "Do you want to update file: budget.wrk? - Press Y/N.");
    EXPECT_EQ(files_test::readAll(dir + "/budget.wrk"), "old contents");
    EXPECT_TRUE(sheet::header().changed);
    EXPECT_EQ(files_test::listDir(dir), std::vector<std::string>{"budget.wrk"});

    backend.answer('y');
    ASSERT_TRUE(sheet::saveWorksheet("budget", file_kinds::WORKSHEET.ext));
    EXPECT_EQ(files_test::readAll(dir + "/budget.wrk").size(), 92u + 12u);
    EXPECT_FALSE(sheet::header().changed);
}

TEST_F(WorksheetFileTest, AFailedSaveKeepsTheOldFileAndTheCells) {
    struct Case {
        const char* what;
        std::function<void()> inject;
        const char* message;
    } cases[] = {
        {"disk fills", [] { files::injectWriteFailures(1, ENOSPC); }, "disk full"},
        {"short write", [] { files::injectWriteFailures(1, 0); }, "disk full"},
        {"write error", [] { files::injectWriteFailures(1, EIO); }, "i/o error"},
        {"replace refused", [] { files::injectReplaceFailure(EACCES); }, "disk write protected"},
    };
    // Enough cells for the file to take several buffers.
    for (int line = 1; line <= 30; ++line) putText(line, 1, "name " + std::to_string(line));
    for (int line = 1; line <= 30; ++line) putNumber(line, 2, line);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files_test::writeAll(dir + "/keep.wrk", "old contents");
        sheet::setChanged(true);
        backend.messages.clear();
        c.inject();
        EXPECT_FALSE(sheet::saveWorksheet("keep", file_kinds::WORKSHEET.ext));
        files::clearInjectedFailures();
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(files_test::readAll(dir + "/keep.wrk"), "old contents");
        EXPECT_EQ(files_test::listDir(dir), std::vector<std::string>{"keep.wrk"});
        EXPECT_TRUE(sheet::header().changed);
        for (int line = 1; line <= 30; ++line) {
            EXPECT_EQ(loadAt(line, 1).text.str(), "name " + std::to_string(line));
        }
        sheet::NameResult last = sheet::findName("name 30");
        ASSERT_TRUE(last.found());
        EXPECT_EQ(last.line, 30);
    }
}

TEST_F(WorksheetFileTest, AMissingFileIsReportedAndChangesNothing) {
    putNumber(2, 2, 3.0);
    EXPECT_FALSE(sheet::loadWorksheet("nothere", file_kinds::WORKSHEET.ext));
    EXPECT_EQ(lastMessage(), "file not found: nothere.wrk");
    EXPECT_EQ(loadAt(2, 2).number, 3.0);
}

// Every damaged file shows "error loading" and returns false. An impossible header keeps the worksheet
// there was; after it, what was read before the damage stays.
TEST_F(WorksheetFileTest, DamagedFilesLoadWhatTheyCan) {
    const std::string good = sampleBytes();
    const size_t numbersAt = 8 + 80;       // after the col table
    const size_t dictionaryAt = numbersAt + 2 * 12 + 2;
    auto patch = [&](size_t at, std::string bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    enum Kept { OLD, COLS, NUMBERS, FIRST_FORMULA };
    struct Case {
        const char* what;
        std::string bytes;
        Kept kept;
    } cases[] = {
        {"empty file", "", OLD},
        {"only the sizes", good.substr(0, 4), OLD},
        {"negative lines", patch(0, Bytes().w(-1).s), OLD},
        {"negative cols", patch(2, Bytes().w(-20).s), OLD},
        {"no cols", patch(2, Bytes().w(0).s), OLD},
        {"too many cells", patch(0, Bytes().w(9999).w(9999).s), OLD},
        {"cut in the col table", good.substr(0, 50), COLS},
        {"a col of width 0", patch(8 + 4 * 5, Bytes().w(0).s), COLS},
        {"a col wider than 72", patch(8 + 4 * 5, Bytes().w(73).s), COLS},
        {"cut in the first number", good.substr(0, numbersAt + 6), COLS},
        {"number cell 0", patch(numbersAt, Bytes().w(0).s), COLS},
        {"number cell past the end", patch(numbersAt + 12, Bytes().w(801).s), NUMBERS},
        {"cut in the second number", good.substr(0, numbersAt + 16), NUMBERS},
        {"no end of numbers", good.substr(0, dictionaryAt - 2), NUMBERS},
        {"cut in a key", good.substr(0, dictionaryAt + 6), NUMBERS},
        {"code longer than 400", patch(dictionaryAt + 2 + 11, Bytes().w(401).s), NUMBERS},
        {"cut in the code", good.substr(0, dictionaryAt + 2 + 11 + 3), NUMBERS},
        {"formula cell past the end", patch(dictionaryAt + 2 + 11 + 2 + 4, Bytes().w(900).s), NUMBERS},
        {"cut in a cell list", good.substr(0, dictionaryAt + 2 + 11 + 2 + 4 + 6), FIRST_FORMULA},
        {"text longer than 72", good.substr(0, good.size() - 2) + Bytes().w(0xA000).text(std::string(73, 'a')).w(0).w(5).w(0xFFFF).w(0xFFFF).s, FIRST_FORMULA},
        {"no end mark", good.substr(0, good.size() - 2), FIRST_FORMULA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arena::markLow();
        ASSERT_TRUE(sheet::createWorksheet(7, 7));
        putNumber(7, 7, 42.0);
        files_test::writeAll(dir + "/bad.wrk", c.bytes);
        backend.messages.clear();
        EXPECT_FALSE(sheet::loadWorksheet("bad", file_kinds::WORKSHEET.ext));
        EXPECT_EQ(lastMessage(), "error loading");
        EXPECT_FALSE(sheet::header().loading);
        if (c.kept == OLD) {
            EXPECT_EQ(sheet::header().lineCount, 7);
            EXPECT_EQ(loadAt(7, 7).number, 42.0);
        } else {
            EXPECT_EQ(sheet::header().lineCount, 40);
            EXPECT_EQ(sheet::columnWidth(2), 12);
            EXPECT_EQ(sheet::columnStart(21), 9 * 19 + 12);
            EXPECT_EQ(loadAt(1, 1).number, c.kept >= NUMBERS ? 5.0 : 0.0);
            EXPECT_EQ(bool(loadAt(4, 3).flags & cell_flags::FORMULA), c.kept >= FIRST_FORMULA);
        }
        arena::releaseLow();
    }
}

// The load command offers the worksheet's name, recalculates unless switched off, and names the
// worksheet after the file.
TEST_F(WorksheetFileTest, TheLoadCommandRecalculatesWhileSwitchedOn) {
    putNumber(1, 1, 5.0);
    const testing_support::CompiledAt compiled = testing_support::compileAt(2, 1, "[1,1]+1");
    ASSERT_TRUE(compiled.compiled.ok);
    ASSERT_TRUE(testing_support::storeCompiledAt(2, 1, compiled));
    ASSERT_TRUE(sheet::saveWorksheet("calc", file_kinds::WORKSHEET.ext));
    sheet::setFileName("calc");
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        sheet::setLoadRecalc(on);
        backend.pushKey(console::BiosKey{0x1C, 0x0D});  // Enter takes the name offered
        sheet::loadWorksheetCommand();
        EXPECT_EQ(console::filePrompt().rememberedFileName.str(), "calc");
        EXPECT_EQ(sheet::header().fileName.str(), "calc");
        if (on) EXPECT_EQ(loadAt(2, 1).number, 6.0);
        else EXPECT_TRUE(std::isnan(loadAt(2, 1).number));
        EXPECT_EQ(sheet::header().recalcNeeded, !on);
    }
    // The start-up worksheet is recalculated whatever the switch says.
    sheet::setLoadRecalc(false);
    files_test::writeAll(dir + "/autoexec.wrk", files_test::readAll(dir + "/calc.wrk"));
    ASSERT_TRUE(sheet::loadStartupWorksheet());
    EXPECT_EQ(sheet::header().fileName.str(), "autoexec");
    EXPECT_EQ(loadAt(2, 1).number, 6.0);
}

TEST_F(WorksheetFileTest, EscStopsALoad) {
    files_test::writeAll(dir + "/sample.wrk", sampleBytes());
    backend.pushKey(console::BiosKey{0x01, 0x1B});
    backend.answer('n');  // "continue?" no
    EXPECT_FALSE(sheet::loadWorksheet("sample", file_kinds::WORKSHEET.ext));
    EXPECT_EQ(lastMessage(), "error loading");
    EXPECT_EQ(sheet::header().lineCount, 40);
}

// Hundreds of damaged copies of a real file (a smoke test: the .wrk fuzz target goes much further): each
// loads or refuses cleanly, and what it left behind can be recalculated and shown cell by cell; some of it
// is saved, and that file loads and saves to the same bytes.
TEST_F(WorksheetFileTest, MutatedFilesNeverCrash) {
    const std::string good = sampleBytes();
    std::mt19937 rng(20240611);
    int loaded = 0;
    int resaved = 0;
    for (int round = 0; round < 300; ++round) {
        std::string s = good;
        int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = rng() % s.size();
            switch (rng() % 5) {
                case 0: s[at] = char(rng()); break;                         // a byte changed
                case 1: s[at] = char(s[at] ^ (1 << (rng() % 8))); break;   // a bit flipped
                case 2: s.resize(at); break;                                // cut short
                case 3: s.insert(at, 1, char(rng())); break;                // a byte inserted
                default: s.erase(at, 1 + rng() % 8); break;                 // bytes dropped
            }
            if (s.empty()) break;
        }
        files_test::writeAll(dir + "/m.wrk", s);
        // Each round in a worksheet of its own, given back at its end as the main loop does.
        arena::markLow();
        ASSERT_TRUE(sheet::createNewWorksheet());
        backend.messages.clear();
        if (sheet::loadWorksheet("m", file_kinds::WORKSHEET.ext)) ++loaded;
        ASSERT_FALSE(sheet::header().loading);
        ASSERT_TRUE(dictionary::checkShape()) << round;
        // Damaged code and references are evaluated too, as the load command and the recalc item do.
        (void)formula::recalculateAfterLoad();  // low memory may stop it; the cells are read either way
        // Show every cell, formulas as values and as text.
        for (int pass = 0; pass < 2; ++pass) {
            sheet::setValuesShown(pass == 0);
            int line = 1, col = 0;
            while (sheet::nextNonEmptyCell(line, col)) {
                (void)sheet::shownCell(line, col);
            }
        }
        sheet::setValuesShown(true);
        if (round % 10 == 0) {
            ASSERT_TRUE(sheet::saveWorksheet("r1", file_kinds::WORKSHEET.ext));
            ASSERT_TRUE(sheet::loadWorksheet("r1", file_kinds::WORKSHEET.ext)) << round;
            ASSERT_TRUE(sheet::saveWorksheet("r2", file_kinds::WORKSHEET.ext));
            ASSERT_EQ(files_test::readAll(dir + "/r1.wrk"), files_test::readAll(dir + "/r2.wrk")) << round;
            ++resaved;
        }
        arena::releaseLow();
    }
    // Most single-byte damage hits a value, a text or a format and still loads.
    EXPECT_GT(loaded, 10);
    EXPECT_EQ(resaved, 30);
}

}  // namespace
