// Reading and printing cell references.
#include "sheet/ref_text.h"

#include <gtest/gtest.h>

#include "base/options.h"
#include "sheet/worksheet.h"
#include "support/worksheet_fixture.h"

namespace {

using sheet::CellRef;
using sheet::REF_COL_RELATIVE;
using sheet::REF_LINE_RELATIVE;

using RefText = testing_support::SheetSizeTest;

TEST_F(RefText, ParsesEachPartKind) {
    struct Case {
        const char* text;
        uint16_t flags;
        int line, col;
    } cases[] = {
        {"[1,1]", 0, 1, 1},
        {"[+0,-1]", REF_LINE_RELATIVE | REF_COL_RELATIVE, 0, -1},
        {"[r5,1]", REF_LINE_RELATIVE, 2, 1},  // written as the position, stored as an offset from line 3
        {"[R3,r1]", REF_LINE_RELATIVE | REF_COL_RELATIVE, 0, -1},
        {"[40,+18]", REF_COL_RELATIVE, 40, 18},
        {"[00012,2]", 0, 12, 2},
    };
    for (const Case& c : cases) {
        int pos = 0;
        CellRef r;
        ASSERT_TRUE(formula::parseRef(c.text, pos, 3, 2, r)) << c.text;
        EXPECT_EQ(pos, int(std::string_view(c.text).size())) << c.text;
        EXPECT_EQ(r.refFlags, c.flags) << c.text;
        EXPECT_EQ(r.line, c.line) << c.text;
        EXPECT_EQ(r.col, c.col) << c.text;
    }
}

TEST_F(RefText, RefusesBadTextAndLeavesPositionAlone) {
    const char* bad[] = {
        "[ 1,1]",    "[1 ,1]",  "[41,1]",   "[1,21]",  "[0,1]",   "[-3,1]",  // line 3 - 3 = 0
        "[1,1",      "[1;1]",   "[,1]",     "[1,]",    "[x,1]",   "1,1]",
        "[123456,1]", "[r,1]",  "[+,1]",    "[1--,1]", "",        "[",
    };
    for (const char* t : bad) {
        int pos = 0;
        // Filled with values no case would produce, so that a refused text that had already stored
        // its line part would show.
        CellRef r{7, 7, 7};
        EXPECT_FALSE(formula::parseRef(t, pos, 3, 2, r)) << t;
        EXPECT_EQ(pos, 0) << t;
        EXPECT_EQ(r, (CellRef{7, 7, 7})) << t;
    }
}

TEST_F(RefText, ReadsFromTheGivenPosition) {
    std::string_view text = "[1,1]+[+0,-1];";
    // The second "[" is at index 6 and its reference is 7 characters long, so reading stops at 13,
    // on the ";".
    int pos = 6;
    CellRef r;
    ASSERT_TRUE(formula::parseRef(text, pos, 3, 2, r));
    EXPECT_EQ(pos, 13);
    EXPECT_EQ(r, (CellRef{REF_LINE_RELATIVE | REF_COL_RELATIVE, 0, -1}));
    // Index 5 is the "+" between the references: the bracket must stand exactly at the position,
    // and nothing is skipped to reach it.
    pos = 5;
    EXPECT_FALSE(formula::parseRef(text, pos, 3, 2, r));
    EXPECT_EQ(pos, 5);
}

TEST_F(RefText, PrintsBackInBothStyles) {
    CellRef absolute{0, 1, 1};
    CellRef relative{REF_LINE_RELATIVE | REF_COL_RELATIVE, 0, -1};
    EXPECT_EQ(formula::formatRef(absolute, 3, 2), "[1,1]");
    EXPECT_EQ(formula::formatRef(relative, 3, 2), "[+0,-1]");
    EXPECT_EQ(formula::formatRef(CellRef{REF_LINE_RELATIVE, 4, 7}, 3, 2), "[+4,7]");
    // From here relative parts print as the position they reach, 3 + 0 and 2 - 1, so the signed
    // forms have to be checked before this call.
    options::setRelRefAsPosition(true);
    EXPECT_EQ(formula::formatRef(absolute, 3, 2), "[1,1]");
    EXPECT_EQ(formula::formatRef(relative, 3, 2), "[r3,r1]");
}

TEST_F(RefText, PrintsErrForInvalidOrOutside) {
    EXPECT_EQ(formula::formatRef(CellRef{sheet::REF_INVALID, 1, 1}, 1, 1), "[ERR]");
    EXPECT_EQ(formula::formatRef(CellRef{0, 41, 1}, 1, 1), "[ERR]");
    EXPECT_EQ(formula::formatRef(CellRef{REF_COL_RELATIVE, 1, -2}, 1, 2), "[ERR]");  // col 0
    // The block bit does not change the printed form.
    EXPECT_EQ(formula::formatRef(CellRef{sheet::REF_BLOCK, 2, 3}, 1, 1), "[2,3]");
}

TEST_F(RefText, RoundTripsThroughText) {
    for (bool asPosition : {false, true}) {
        options::setRelRefAsPosition(asPosition);
        for (const char* t : {"[1,1]", "[+0,-1]", "[-2,+5]", "[17,+3]"}) {
            int pos = 0;
            CellRef r;
            ASSERT_TRUE(formula::parseRef(t, pos, 5, 4, r)) << t;
            std::string printed = formula::formatRef(r, 5, 4);
            pos = 0;
            CellRef again;
            ASSERT_TRUE(formula::parseRef(printed, pos, 5, 4, again)) << printed;
            EXPECT_EQ(again, r) << printed;
        }
    }
}

}  // namespace
