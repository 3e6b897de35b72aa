// Recalculation: the order the rebuild records, circular references, large blocks, the rebuild after a
// save, stopping on low memory, and random formulas through compile, store, evaluate and recalculate.
#include "formula/recalculation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/file_kinds.h"
#include "base/values.h"
#include "commands/display.h"
#include "console/keyboard.h"
#include "console/menus.h"
#include "console/screen.h"
#include "files/file_fixture.h"
#include "formula/compiler.h"
#include "formula/evaluator.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file.h"
#include "shell/program_state.h"
#include "support/cells.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "support/worksheet_fixture.h"

namespace {

using testing_support::putNumber;
using testing_support::putText;
using testing_support::valueAt;

using Cell = std::pair<int, int>;

// Answers every message with Enter and keeps what it said and where the worksheet cursor stood.
class MessageProbe : public platform::HeadlessBackend {
public:
    struct Shown {
        std::string text;
        Cell cursor;
    };
    std::vector<Shown> shown;

    console::BiosKey readKey() override {
        std::string row = console::rowText(24);
        if (row.compare(58, 22, "press any key to go on") == 0) {
            std::string text = row.substr(0, 58);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            shown.push_back({text, {sheet::cursorLine(), sheet::cursorCol()}});
        }
        return HeadlessBackend::readKey();
    }
    int count(const std::string& text) const {
        int n = 0;
        for (const Shown& s : shown) n += s.text == text;
        return n;
    }
};

class Recalculation : public files_test::ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        console::setBackend(&probe);
        console::initConsole();
        probe.setAutoKey(console::BiosKey{0x1C, 0x0D});
        ASSERT_TRUE(testing_support::startWorksheet());
        formula::setTableWrites(false);
    }
    void TearDown() override {
        testing_support::endWorksheet();
        ScratchDir::TearDown();
    }
    static void makeSheet(int lines, int cols) {
        ASSERT_TRUE(sheet::createWorksheet(lines, cols));
        sheet::resetWindows(1, 1);
    }
    // Stores a formula without evaluating it; its result starts as `previous`.
    static void formulaCell(int line, int col, const std::string& source, double previous = 0) {
        const testing_support::CompiledAt compiled =
            testing_support::compileAt(line, col, source, cell_flags::STRING_INPUT);
        ASSERT_TRUE(compiled.compiled.ok) << source;
        ASSERT_TRUE(testing_support::storeCompiledAt(line, col, compiled)) << source;
        sheet::CellValue result;
        result.flags = cell_flags::FORMULA;
        result.number = previous;
        ASSERT_EQ(sheet::storeValueAt(line, col, result), sheet::StoreOutcome::STORED);
    }
    // The recorded order, at most `limit` cells long.
    static std::vector<Cell> chain(size_t limit = 100000) {
        std::vector<Cell> cells;
        for (int32_t c = formula::chainHead(); c != 0 && cells.size() < limit;) {
            int line, col;
            sheet::cellPosition(c, line, col);
            cells.push_back({line, col});
            c = int32_t(sheet::formulaRecord(sheet::cellWord(line, col))->saveLink);
        }
        return cells;
    }
    // Every formula cell is on the chain exactly once and marked done.
    static void expectCompleteOrder() {
        std::vector<Cell> formulas;
        int line = 1, col = 0;
        while (sheet::nextNonEmptyCell(line, col)) {
            Handle w = sheet::cellWord(line, col);
            if (!(*arena::at<uint16_t>(w) & cell_flags::FORMULA)) continue;
            formulas.push_back({line, col});
            EXPECT_EQ(sheet::formulaRecord(w)->saveNumber, formula::VISIT_DONE);
        }
        std::vector<Cell> order = chain(formulas.size() + 1);
        EXPECT_EQ(order.size(), formulas.size());
        std::sort(order.begin(), order.end());
        EXPECT_TRUE(std::adjacent_find(order.begin(), order.end()) == order.end());
        EXPECT_EQ(order, formulas);
    }

    MessageProbe probe;
};

TEST_F(Recalculation, RebuildOrdersByReferencesThenFollowsTheChain) {
    formulaCell(1, 1, "[2,1]+1");
    formulaCell(1, 2, "10");
    formulaCell(2, 1, "[3,1]+1");
    putNumber(3, 1, 1);
    ASSERT_TRUE(sheet::header().orderDirty);
    EXPECT_TRUE(formula::recalculate());
    EXPECT_EQ(valueAt(2, 1), 2);
    EXPECT_EQ(valueAt(1, 1), 3);
    EXPECT_EQ(chain(), (std::vector<Cell>{{2, 1}, {1, 1}, {1, 2}}));
    EXPECT_FALSE(sheet::header().orderDirty);
    EXPECT_FALSE(sheet::header().recalcNeeded);
    expectCompleteOrder();

    // A new constant: the recorded order is followed as it stands.
    putNumber(3, 1, 5);
    ASSERT_FALSE(sheet::header().orderDirty);
    EXPECT_TRUE(sheet::header().recalcNeeded);
    EXPECT_TRUE(formula::recalculate());
    EXPECT_EQ(valueAt(1, 1), 7);
    EXPECT_EQ(chain(), (std::vector<Cell>{{2, 1}, {1, 1}, {1, 2}}));
    EXPECT_TRUE(probe.shown.empty());
}

TEST_F(Recalculation, AFormulaOfANewWorksheetReadsItsOwnReferences) {
    // Worksheets built the same way after a release take the same handles: the second formula's entry
    // stands where the first one's stood, with the other reference.
    Handle entries[2] = {0, 0};
    const std::pair<const char*, double> cases[2] = {{"[-1,+0]+1", 6}, {"[+1,+0]+1", 8}};
    for (int k = 0; k < 2; ++k) {
        arena::markLow();
        makeSheet(3, 1);
        putNumber(1, 1, 5);
        putNumber(3, 1, 7);
        formulaCell(2, 1, cases[k].first);
        EXPECT_TRUE(formula::recalculate());
        EXPECT_EQ(valueAt(2, 1), cases[k].second) << cases[k].first;
        entries[k] = sheet::formulaRecord(sheet::cellWord(2, 1))->formula;
        arena::releaseLow();
    }
    EXPECT_EQ(entries[0], entries[1]);
    makeSheet(40, 20);
}

TEST_F(Recalculation, ReferencesOutsideTheWorksheetAreWalkedPast) {
    // An empty area after cells already dealt with, then a formula cell still to come.
    // (A reference made invalid, as a deleted line leaves it.)
    makeSheet(5, 2);
    putNumber(1, 1, 4);
    formulaCell(2, 1, "[1,1]+[5,2]+[4,1]");
    formulaCell(4, 1, "[1,1]*2");
    Handle entry = sheet::formulaRecord(sheet::cellWord(2, 1))->formula;
    sheet::CellRef refs[3];
    ASSERT_EQ(sheet::formulaRefs(entry, refs, 3), 3);
    refs[1].refFlags |= sheet::REF_INVALID;
    ASSERT_EQ(sheet::storeFormulaCopyAt(2, 1, cell_flags::FORMULA, entry, refs, 3),
              sheet::StoreOutcome::STORED);
    EXPECT_TRUE(formula::recalculate());
    EXPECT_EQ(valueAt(4, 1), 8);
    EXPECT_EQ(chain(), (std::vector<Cell>{{4, 1}, {2, 1}}));
    expectCompleteOrder();
}

TEST_F(Recalculation, SelfReferenceReportedOncePerRebuildWithItsPreviousValue) {
    // The cell refers to itself twice; it is still one message, with the cursor on the cell.
    formulaCell(2, 3, "[2,3]+1+[+0,+0]*0", 5);
    EXPECT_TRUE(formula::recalculate());
    EXPECT_EQ(valueAt(2, 3), 6);
    ASSERT_EQ(probe.shown.size(), 1u);
    EXPECT_EQ(probe.shown[0].text, "circular reference");
    EXPECT_EQ(probe.shown[0].cursor, Cell(2, 3));

    // Following the recorded order reports nothing; the cell is still evaluated once.
    EXPECT_TRUE(formula::recalculate());
    EXPECT_EQ(valueAt(2, 3), 7);
    EXPECT_EQ(probe.shown.size(), 1u);

    sheet::setOrderDirty(true);
    EXPECT_TRUE(formula::recalculate());
    EXPECT_EQ(valueAt(2, 3), 8);
    EXPECT_EQ(probe.count("circular reference"), 2);
}

TEST_F(Recalculation, WithoutTheCycleHookACycleIsBrokenSilently) {
    formula::setCycleHook(nullptr);
    formulaCell(1, 1, "[2,1]+1");
    formulaCell(2, 1, "[1,1]+1");
    EXPECT_TRUE(formula::recalculate());
    EXPECT_EQ(valueAt(2, 1), 1);
    EXPECT_EQ(valueAt(1, 1), 2);
    EXPECT_TRUE(probe.shown.empty());
    shell::installHooks();
}

TEST_F(Recalculation, CyclesBetweenCells) {
    struct Case {
        const char* name;
        std::vector<std::pair<Cell, const char*>> formulas;
        std::vector<std::pair<Cell, double>> values;
        Cell reported;
    };
    const Case cases[] = {
        // Each is evaluated once: [2,1] with the previous value of [1,1], then [1,1].
        {"mutual", {{{1, 1}, "[2,1]+1"}, {{2, 1}, "[1,1]+1"}}, {{{2, 1}, 1}, {{1, 1}, 2}}, {1, 1}},
        // Two cycles through [1,1]: it is reported once.
        {"two cycles", {{{1, 1}, "[2,1]+[3,1]"}, {{2, 1}, "[1,1]+1"}, {{3, 1}, "[1,1]+2"}},
         {{{2, 1}, 1}, {{3, 1}, 2}, {{1, 1}, 3}}, {1, 1}},
        // A longer ring closes at the cell where the walk started.
        {"ring", {{{1, 1}, "[1,2]+1"}, {{1, 2}, "[1,3]+1"}, {{1, 3}, "[1,1]+1"}},
         {{{1, 3}, 1}, {{1, 2}, 2}, {{1, 1}, 3}}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeSheet(40, 20);
        probe.shown.clear();
        for (const auto& [at, source] : c.formulas) formulaCell(at.first, at.second, source, 0);
        EXPECT_TRUE(formula::recalculate());
        ASSERT_EQ(probe.shown.size(), 1u);
        EXPECT_EQ(probe.shown[0].text, "circular reference");
        EXPECT_EQ(probe.shown[0].cursor, c.reported);
        for (const auto& [at, v] : c.values) EXPECT_EQ(valueAt(at.first, at.second), v);
        expectCompleteOrder();
    }
}

TEST_F(Recalculation, PendingFormulaInsideABlockComesFirst) {
    // A block of 50 x 20 = 1000 cells holding one formula and some constants.
    makeSheet(60, 20);
    formulaCell(1, 1, "sum([2,1]:[51,20])");
    formulaCell(30, 5, "[55,1]*2");
    putNumber(55, 1, 3);
    putNumber(2, 1, 100);
    putNumber(51, 20, 1000);
    EXPECT_TRUE(formula::recalculate());
    EXPECT_EQ(valueAt(30, 5), 6);
    EXPECT_EQ(valueAt(1, 1), 1106);
    EXPECT_EQ(chain(), (std::vector<Cell>{{30, 5}, {1, 1}}));
}

// Formula cells scattered over blocks of many 32-line runs and several cols, some blocks covering their
// own cell: the rebuilt order and the cycles reported must be those of the walk that looks at every cell
// of every block in visiting order (here a plain recursive one), however many cells the rebuild passes.
TEST_F(Recalculation, RebuildAcrossManyRunsMatchesACellByCellWalk) {
    struct Block {
        int line1, col1, line2, col2;
    };
    std::mt19937 rng(4242);
    for (int round = 0; round < 4; ++round) {
        makeSheet(200, 6);
        std::vector<std::vector<std::vector<Block>>> refs(201, std::vector<std::vector<Block>>(7));
        for (int i = 0; i < 60; ++i) {
            const int line = 1 + int(rng() % 200), col = 1 + int(rng() % 6);
            std::vector<Block>& blocks = refs[size_t(line)][size_t(col)];
            blocks.clear();
            std::string source;
            for (int k = 0, n = 1 + int(rng() % 2); k < n; ++k) {
                const int l1 = 1 + int(rng() % 200), c1 = 1 + int(rng() % 6);
                const int l2 = std::min(200, l1 + int(rng() % (round < 2 ? 90 : 8))),
                          c2 = std::min(6, c1 + int(rng() % 3));
                blocks.push_back({l1, c1, l2, c2});
                source += (k ? "+sum([" : "sum([") + std::to_string(l1) + "," + std::to_string(c1) + "]:[" +
                          std::to_string(l2) + "," + std::to_string(c2) + "])";
            }
            formulaCell(line, col, source);
        }
        // 0 pending, 1 on the path, 2 done.
        std::vector<std::vector<int>> mark(201, std::vector<int>(7, 0));
        std::vector<Cell> order, cycles;
        auto walk = [&](auto&& self, int line, int col) -> void {
            mark[size_t(line)][size_t(col)] = 1;
            for (const Block& b : refs[size_t(line)][size_t(col)])
                for (int l = b.line1; l <= b.line2; ++l)
                    for (int c = b.col1; c <= b.col2; ++c) {
                        if (refs[size_t(l)][size_t(c)].empty()) continue;
                        int& m = mark[size_t(l)][size_t(c)];
                        if (m == 1) {
                            if (std::find(cycles.begin(), cycles.end(), Cell(l, c)) == cycles.end())
                                cycles.push_back({l, c});
                        } else if (m == 0) {
                            self(self, l, c);
                        }
                    }
            mark[size_t(line)][size_t(col)] = 2;
            order.push_back({line, col});
        };
        for (int l = 1; l <= 200; ++l)
            for (int c = 1; c <= 6; ++c)
                if (!refs[size_t(l)][size_t(c)].empty() && mark[size_t(l)][size_t(c)] == 0) walk(walk, l, c);
        probe.shown.clear();
        EXPECT_TRUE(formula::recalculate());
        EXPECT_EQ(chain(), order) << "round " << round;
        std::vector<Cell> reported;
        for (const MessageProbe::Shown& m : probe.shown) reported.push_back(m.cursor);
        EXPECT_EQ(reported, cycles) << "round " << round;
        expectCompleteOrder();
    }
}

// Whether a second recalculation on the same cells could store other results.
TEST_F(Recalculation, RepeatableOnlyWithoutCyclesTablesAndFunctionsOutsideTheOrder) {
    struct Case {
        std::vector<std::string> formulas;
        bool repeatable;
    } cases[] = {
        {{"sum([1,1]:[3,1])*2", "@str([-1,+0],8,2)|'x'", "irr(1,[1,1]:[3,1])+look(2,[1,1]:[3,1])"}, true},
        {{"[1,1]+rand"}, false},
        {{"ncell(1,1)"}, false},
        {{"@scell(1,1)"}, false},
        {{"lin('')"}, false},
        {{"db('t','a')"}, false},
        {{"[1,1]>>db('t','a')"}, false},
        {{"[+1,+0]", "[-1,+0]"}, false},  // a cycle
    };
    for (const Case& c : cases) {
        makeSheet(10, 5);
        putNumber(1, 1, -10);
        putNumber(2, 1, 4);
        putNumber(3, 1, 9);
        for (size_t i = 0; i < c.formulas.size(); ++i) formulaCell(int(i) + 4, 2, c.formulas[i]);
        EXPECT_TRUE(formula::recalculate());
        EXPECT_EQ(formula::lastRecalculationRepeatable(), c.repeatable) << c.formulas[0];
        // Following the recorded order decides again (a cycle stays in the order).
        EXPECT_TRUE(formula::recalculate());
        EXPECT_EQ(formula::lastRecalculationRepeatable(), c.repeatable) << c.formulas[0];
    }
}

TEST_F(Recalculation, BlockBeyondTheSixteenBitCount) {
    // [1,1] is suspended on the 65536th cell of its block, whose formula refers back to [1,1]: the count
    // of where it stopped must not wrap round to "not visited", or the cycle would go unnoticed and the
    // order come out broken.
    arena::initArena(size_t(16) << 20);
    makeSheet(300, 256);
    formulaCell(1, 1, "sum([2,1]:[300,256])", 0);
    formulaCell(257, 256, "[1,1]+1");
    formulaCell(300, 256, "[1,2]*10");
    putNumber(1, 2, 4);
    EXPECT_TRUE(formula::recalculate());
    EXPECT_EQ(valueAt(257, 256), 1);
    EXPECT_EQ(valueAt(300, 256), 40);
    EXPECT_EQ(valueAt(1, 1), 41);
    ASSERT_EQ(probe.shown.size(), 1u);
    EXPECT_EQ(probe.shown[0].cursor, Cell(1, 1));
    EXPECT_EQ(chain(), (std::vector<Cell>{{257, 256}, {300, 256}, {1, 1}}));
}

TEST_F(Recalculation, SaveMakesTheNextRecalculationRebuild) {
    // Two cells share one formula, so the file writer threads its own chain through the same words.
    formulaCell(1, 1, "[+1,+0]+1");
    formulaCell(2, 1, "[+1,+0]+1");
    formulaCell(1, 3, "[1,1]*2");
    putNumber(3, 1, 1);
    EXPECT_TRUE(formula::recalculate());
    ASSERT_FALSE(sheet::header().orderDirty);
    ASSERT_TRUE(sheet::saveWorksheet("order", file_kinds::WORKSHEET.ext));
    EXPECT_TRUE(sheet::header().orderDirty);

    putNumber(3, 1, 10);
    EXPECT_TRUE(formula::recalculate());
    EXPECT_EQ(valueAt(2, 1), 11);
    EXPECT_EQ(valueAt(1, 1), 12);
    EXPECT_EQ(valueAt(1, 3), 24);
    EXPECT_EQ(chain(), (std::vector<Cell>{{2, 1}, {1, 1}, {1, 3}}));
    expectCompleteOrder();
}

TEST_F(Recalculation, LowMemoryStopsAndLeavesRecalcOn) {
    formulaCell(1, 1, "1+1", 0);
    formulaCell(1, 2, "2+2", 0);
    auto lowerMemory = [] {
        arena::markHigh();
        (void)arena::allocHigh(size_t(arena::freeKB() - 3) * 1024);
        ASSERT_TRUE(arena::memoryLow());
    };
    auto restoreMemory = [] {
        arena::releaseHigh();
        arena::checkMemory();
        ASSERT_FALSE(arena::memoryLow());
    };

    // While rebuilding: both flags stay.
    lowerMemory();
    EXPECT_FALSE(formula::recalculate());
    EXPECT_EQ(valueAt(1, 1), 2);
    EXPECT_EQ(valueAt(1, 2), 0);
    EXPECT_TRUE(sheet::header().recalcNeeded);
    EXPECT_TRUE(sheet::header().orderDirty);
    console::drawTitle("WORKSHEET: ");
    EXPECT_EQ(console::rowText(24, 70, 75), "RECALC");
    restoreMemory();
    EXPECT_TRUE(formula::recalculate());
    EXPECT_EQ(valueAt(1, 2), 4);
    EXPECT_FALSE(sheet::header().recalcNeeded);

    // While following the order: the order stays valid, the indicator stays on.
    formulaCell(1, 1, "5", 0);
    EXPECT_TRUE(formula::recalculate());
    putNumber(2, 1, 1);
    lowerMemory();
    EXPECT_FALSE(formula::recalculate());
    EXPECT_TRUE(sheet::header().recalcNeeded);
    EXPECT_FALSE(sheet::header().orderDirty);
    restoreMemory();
    EXPECT_TRUE(formula::recalculate());
    EXPECT_FALSE(sheet::header().recalcNeeded);
}

// Esc during a recalculation asks, as during a load, whether to go on: no stops it with RECALC still on,
// yes lets it finish. The key is taken while the recalculation runs, not after it.
TEST(RecalculationSession, EscDuringARecalculationAsksAndNoLeavesRecalcOn) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    testing_support::Session s;
    s.type("1");
    for (int line = 1; line <= 20; ++line)
        testing_support::putFormula(line, 2, "[+0,-1]+" + std::to_string(line));
    s.type("'5' D");  // a constant changed: RECALC
    ASSERT_EQ(s.text(24, 70, 6), "RECALC");
    s.typeAhead("7 E");
    EXPECT_EQ(testing_support::trimRight(s.row(24)), "Do you want to continue? - Press Y/N.")
        << s.screenDump();
    s.type("'n'");
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ") << s.screenDump();
    EXPECT_EQ(s.text(24, 70, 6), "RECALC");
    EXPECT_TRUE(sheet::header().recalcNeeded);
    EXPECT_TRUE(sheet::header().orderDirty);  // stopped while the order was being rebuilt
    s.typeAhead("7 E");
    s.type("'y'");
    EXPECT_EQ(s.text(24, 70, 6), "      ") << s.screenDump();
    EXPECT_EQ(valueAt(1, 2), 6);
    EXPECT_EQ(valueAt(20, 2), 20);
    // Other keys typed ahead of a recalculation are not taken by its check: they move the cursor after it.
    s.type("'6' U");
    s.typeAhead("7 D R");  // two of one movement key in a row would count as one held down
    EXPECT_EQ(s.text(24, 70, 6), "      ");
    EXPECT_EQ(testing_support::trimRight(s.row(23)).substr(0, 5), "[2,2]") << s.screenDump();
}

TEST_F(Recalculation, StaleChainIsRebuiltInsteadOfFollowed) {
    formulaCell(1, 1, "[2,1]+1");
    formulaCell(2, 1, "7");
    EXPECT_TRUE(formula::recalculate());
    // The chain's words overwritten behind the flags' back: a loop onto itself.
    sheet::formulaRecord(sheet::cellWord(2, 1))->saveLink = uint32_t(sheet::cellNumber(2, 1));
    EXPECT_TRUE(formula::recalculate());
    EXPECT_EQ(valueAt(1, 1), 8);
    expectCompleteOrder();
}

TEST_F(Recalculation, AfterLoadNeverWritesTables) {
    formula::setTableWrites(true);
    formulaCell(1, 1, "1");
    EXPECT_TRUE(formula::recalculateAfterLoad());
    EXPECT_FALSE(formula::tableWritesEnabled());
    formula::setTableWrites(true);
    EXPECT_TRUE(formula::recalculate());
    EXPECT_TRUE(formula::tableWritesEnabled());
}

// Random and mutated formula texts: each either compiles and is stored, evaluated and recalculated, or
// is refused with the cell left as it was. Deterministic and bounded.
TEST_F(Recalculation, FormulaFuzz) {
    arena::initArena(size_t(16) << 20);
    makeSheet(40, 20);
    for (int l = 1; l <= 6; ++l) {
        putNumber(l, 1, l * 1.5);
        putText(l, 2, l % 2 ? "x" : "abc");
    }
    const std::vector<std::string> seeds = {
        "1+2", "-2^2", "2^3^2", "2*-3", "[1,1]+[+0,-1]", "sum([1,1]:[3,1])", "@'a'|'b'", "rand", "ABS(-1)",
        "mod(7 2)", "if([1,1]>0,1,2)", "@if([1,1]@='x','yes','no')", "db('sales','jan','east')",
        ">>db('sales','jan')", "[1,1]*2>>db('t','a')", "1+2;xyz", "[r5,1]", "ncell(1,1)+scell(1,2)",
        "@scell(2,2)|str([1,1],9,2)", "npv(0.1,[1,1]:[6,1])", "look(2,[1,1]:[6,2])", "avg([-1,+0]:[+1,+1])",
        "[+0,+0]+1", "[+1,+0]*[-1,+0]", "lin('abc')+col('x')", "@date(today)", "1/0", "0/0",
        "@dimnm('d',1)", "irr(0.1,[1,1]:[3,1])", "max([1,1]:[40,20])-min([1,1]:[40,20])",
    };
    const std::string alphabet = "0123456789+-*/^()[],:;'@|<>=~&%.#$ abcdefghijklmnopqrstuvwxyzr";
    std::mt19937 rng(20240517);
    auto pick = [&](size_t n) { return size_t(rng() % n); };

    int compiled = 0, refused = 0;
    for (int i = 0; i < 4000; ++i) {
        std::string text = seeds[pick(seeds.size())];
        int edits = 1 + int(pick(4));
        for (int e = 0; e < edits; ++e) {
            size_t at = text.empty() ? 0 : pick(text.size() + 1);
            switch (pick(6)) {
                case 0: text.insert(at, 1, alphabet[pick(alphabet.size())]); break;
                case 1: if (at < text.size()) text.erase(at, 1); break;
                case 2: if (at < text.size()) text[at] = alphabet[pick(alphabet.size())]; break;
                case 3: text.insert(at, text.substr(at / 2, pick(12))); break;
                case 4: text.insert(at, seeds[pick(seeds.size())]); break;
                default: text = std::string(pick(3), ' ') + text; break;
            }
        }
        if (pick(10) == 0) {
            text.clear();
            for (size_t n = pick(300); n > 0; --n) text.push_back(char(1 + pick(255)));
        }
        int line = 1 + int(pick(40)), col = 1 + int(pick(20));
        Handle before = sheet::cellWord(line, col);
        // A text that only reads as text compiles the second time, with the "@" the first try added.
        const testing_support::CompiledAt result =
            testing_support::compileAt(line, col, text, cell_flags::STRING_INPUT);
        if (result.compiled.ok && testing_support::storeCompiledAt(line, col, result)) {
            ++compiled;
            ASSERT_TRUE(*arena::at<uint16_t>(sheet::cellWord(line, col)) & cell_flags::FORMULA) << text;
            formula::setTableWrites(pick(2) == 0);
            formula::evaluateCell(line, col, pick(2) == 0);
        } else {
            ++refused;
            ASSERT_EQ(sheet::cellWord(line, col), before) << text;
        }
        if (i % 200 == 199) {
            ASSERT_TRUE(formula::recalculate());
            expectCompleteOrder();
            ASSERT_TRUE(formula::recalculate());
        }
    }
    EXPECT_GT(compiled, 300);
    EXPECT_GT(refused, 300);
}

}  // namespace
