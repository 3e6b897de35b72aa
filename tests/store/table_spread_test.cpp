// Spreading onto totals: a value for a consolidated cell written into its stored members, in proportion
// or alike, with weights, nested and crossed totals, the rounding rest, and the refusals.
#include "store/table_spread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/dimensions.h"
#include "store/tables.h"
#include "support/scratch_dir.h"
#include "support/table_files.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;
using namespace testing_support::table_files;
using tables::SpreadOutcome;

// PRODUCTS: TEA, COFFEE, COCOA, ALL = all three, POINTS = 2 TEA + 3 COFFEE + 1 COCOA, NET = TEA - COFFEE,
// NONE = TEA - TEA. MONTHS: JAN, FEB, MAR, Q1 = the three, APR, Q2 = APR, YEAR = Q1 + Q2 (nested).
class Spread : public WorksheetTest<> {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        WorksheetTest::SetUp();
        writeFile("PRODUCTS.dix", dixFile({{"TEA", 'n'},
                                           {"COFFEE", 'n'},
                                           {"COCOA", 'n'},
                                           {"ALL", 'c', 0, {{0, 1.0}, {1, 1.0}, {2, 1.0}}},
                                           {"POINTS", 'c', 0, {{0, 2.0}, {1, 3.0}, {2, 1.0}}},
                                           {"NET", 'c', 0, {{0, 1.0}, {1, -1.0}}},
                                           {"NONE", 'c', 0, {{0, 1.0}, {0, -1.0}}}}));
        // YEAR's list as the compiler flattens Q1 + Q2: JAN, FEB, MAR, APR.
        writeFile("MONTHS.dix", dixFile({{"JAN", 'n'},
                                         {"FEB", 'n'},
                                         {"MAR", 'n'},
                                         {"Q1", 'c', 0, {{0, 1.0}, {1, 1.0}, {2, 1.0}}},
                                         {"APR", 'n'},
                                         {"Q2", 'c', 0, {{4, 1.0}}},
                                         {"YEAR", 'c', 0, {{0, 1.0}, {1, 1.0}, {2, 1.0}, {4, 1.0}}}}));
        dimensions::initialiseRegistries();
        tables::initialiseCellSpace();
        PString<8> names[2] = {PString<8>("PRODUCTS"), PString<8>("MONTHS")};
        ASSERT_TRUE(tables::createTableFile("SALES", names, 2, {1, 0}).ok);
        ASSERT_TRUE(tables::openTable("SALES"));
    }
    static void at(const char* product, const char* month) {
        const tables::TableRecord* t = tables::currentTable();
        tables::setCurrentElement(0, dimensions::elementNumber(t->dims[0], product));
        tables::setCurrentElement(1, dimensions::elementNumber(t->dims[1], month));
    }
    static void put(const char* product, const char* month, double v) {
        at(product, month);
        tables::writeCurrent(v, PString<72>());
    }
    static double get(const char* product, const char* month) {
        at(product, month);
        return tables::readCurrent().number;
    }
    static SpreadOutcome spread(const char* product, const char* month, double v, int decimals = -1) {
        at(product, month);
        return tables::spreadCurrent(v, decimals);
    }
    ScratchDir scratch;
};

TEST_F(Spread, OntoAWeightedTotalAloneOrInProportion) {
    // Members holding nothing get one value each, so that 2 x + 3 x + x = 60.
    EXPECT_EQ(spread("POINTS", "JAN", 60), SpreadOutcome::SPREAD);
    EXPECT_EQ(get("TEA", "JAN"), 10);
    EXPECT_EQ(get("COFFEE", "JAN"), 10);
    EXPECT_EQ(get("COCOA", "JAN"), 10);
    EXPECT_EQ(get("POINTS", "JAN"), 60);
    EXPECT_TRUE(tables::tablesModified());
    // Members holding 1, 2 and 3 (POINTS 11) keep their proportions: 2, 4 and 6 make POINTS 22.
    put("TEA", "FEB", 1), put("COFFEE", "FEB", 2), put("COCOA", "FEB", 3);
    EXPECT_EQ(spread("POINTS", "FEB", 22), SpreadOutcome::SPREAD);
    EXPECT_EQ(get("TEA", "FEB"), 2);
    EXPECT_EQ(get("COFFEE", "FEB"), 4);
    EXPECT_EQ(get("COCOA", "FEB"), 6);
    EXPECT_EQ(get("POINTS", "FEB"), 22);
    // A negative weight: TEA 5 - COFFEE 2 = 3 becomes 6.
    put("TEA", "MAR", 5), put("COFFEE", "MAR", 2);
    EXPECT_EQ(spread("NET", "MAR", 6), SpreadOutcome::SPREAD);
    EXPECT_EQ(get("TEA", "MAR"), 10);
    EXPECT_EQ(get("COFFEE", "MAR"), 4);
    EXPECT_EQ(get("COCOA", "MAR"), 0);  // no member of NET
}

TEST_F(Spread, RoundedMembersLeaveTheRestToTheLast) {
    EXPECT_EQ(spread("ALL", "JAN", 100, 0), SpreadOutcome::SPREAD);
    EXPECT_EQ(get("TEA", "JAN"), 33);
    EXPECT_EQ(get("COFFEE", "JAN"), 33);
    EXPECT_EQ(get("COCOA", "JAN"), 34);
    EXPECT_EQ(get("ALL", "JAN"), 100);
    // With two decimals, and the rest weighted: 2 x 16.67 + 3 x 16.67 + x = 100.
    EXPECT_EQ(spread("POINTS", "FEB", 100, 2), SpreadOutcome::SPREAD);
    EXPECT_DOUBLE_EQ(get("TEA", "FEB"), 16.67);
    EXPECT_DOUBLE_EQ(get("COFFEE", "FEB"), 16.67);
    EXPECT_NEAR(get("COCOA", "FEB"), 16.65, 1e-9);
    EXPECT_NEAR(get("POINTS", "FEB"), 100, 1e-9);
}

TEST_F(Spread, OntoNestedAndCrossedTotals) {
    // YEAR holds Q1 and Q2: its value goes to the months, and YEAR then reads it.
    put("TEA", "JAN", 1), put("TEA", "FEB", 1), put("TEA", "MAR", 1), put("TEA", "APR", 2);
    EXPECT_EQ(spread("TEA", "YEAR", 50), SpreadOutcome::SPREAD);
    EXPECT_EQ(get("TEA", "YEAR"), 50);
    EXPECT_EQ(get("TEA", "Q1"), 30);
    EXPECT_EQ(get("TEA", "APR"), 20);
    // A total across both dimensions: every product in every month of Q1.
    EXPECT_EQ(spread("ALL", "Q1", 900), SpreadOutcome::SPREAD);
    EXPECT_EQ(get("ALL", "Q1"), 900);
    EXPECT_EQ(get("TEA", "Q1"), 900);  // TEA held all of ALL's Q1 until now
    EXPECT_EQ(get("COFFEE", "JAN"), 0);
    // All alike across both when nothing is held: 9 cells of 10 (COFFEE and COCOA in JAN to MAR).
    EXPECT_EQ(spread("POINTS", "Q2", 60), SpreadOutcome::SPREAD);  // TEA's APR alone: 2 x 30
    EXPECT_EQ(get("TEA", "APR"), 30);
    EXPECT_EQ(get("POINTS", "YEAR"), 2 * 900 + 60);
}

TEST_F(Spread, RefusalsWriteNothing) {
    put("TEA", "JAN", 5);
    struct Case {
        const char* product;
        const char* month;
        double value;
        SpreadOutcome outcome;
    };
    const Case cases[] = {
        {"TEA", "JAN", 1, SpreadOutcome::NOT_A_TOTAL},
        {"NONE", "JAN", 1, SpreadOutcome::NO_WEIGHTS},    // TEA - TEA: no member has a weight
        {"NET", "FEB", 1, SpreadOutcome::NO_WEIGHTS},     // holding nothing, 1 - 1 divides nothing
        {"NET", "MAR", 1e308, SpreadOutcome::TOO_LARGE},  // TEA would take twice 1e308
    };
    put("TEA", "MAR", 2), put("COFFEE", "MAR", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " " + c.month);
        double before = get("TEA", "JAN");
        EXPECT_EQ(spread(c.product, c.month, c.value), c.outcome);
        EXPECT_EQ(get("TEA", "JAN"), before);
    }
}

}  // namespace
