// The format commands as the user drives them: the menus, the prompts, and what they change.
#include "commands/format_menus.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/cell_flags.h"
#include "commands/display.h"
#include "console/screen.h"
#include "platform/headless_backend.h"
#include "sheet/number_format.h"
#include "sheet/worksheet.h"
#include "support/cells.h"
#include "support/session.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;

// Records the bottom rows each time the program waits for a key, so a test can see the menus and prompts.
// A yes/no question drops the keys typed ahead of it: its answer is given once the queue is empty.
struct RecordingBackend : platform::HeadlessBackend {
    std::vector<std::string> row24, row25;
    char answer = 0;
    console::BiosKey readKey() override {
        row24.push_back(console::rowText(24));
        row25.push_back(console::rowText(25));
        return platform::HeadlessBackend::readKey();
    }
    void waitInput() override {
        if (answer) {
            pushKey(testing_support::charKey(uint8_t(answer)));
            answer = 0;
        }
        platform::HeadlessBackend::waitInput();
    }
};

struct FormatMenusTest : testing_support::WorksheetTest<RecordingBackend> {
    void keys(const std::string& k) {
        for (const testing_support::KeyStep& step : testing_support::parseKeys(k)) backend.pushKey(step.key);
    }
    bool seen(const std::vector<std::string>& rows, const std::string& text) const {
        for (const std::string& r : rows) {
            if (r.compare(0, text.size(), text) == 0) return true;
        }
        return false;
    }
};

TEST_F(FormatMenusTest, PickFormatKindsAndDecimals) {
    struct Pick {
        const char* keys;
        char answer;  // to the yes/no question
        bool ok;
        uint16_t word;
    };
    const Pick picks[] = {
        {"2 /", 0, true, 0x12},        // fixed, the 2 offered
        {"4 '0' /", 0, true, 0x30},    // dollar, no decimals
        {"5 '15' /", 0, true, 0x4F},   // commas, the most decimals
        {"6 '1' /", 0, true, 0x51},    // percent
        {"3", 0, true, 0x20},          // scientific asks nothing
        {"1", 'y', true, 0x00},        // deflt, confirmed
        {"1", 'n', false, 0x77},       // deflt, refused
        {"2 '16' /", 0, false, 0x77},  // too many decimals
        {"2 '-3' /", 0, false, 0x77},  // below 0
        {"2 E", 0, false, 0x77},       // Esc at the decimals prompt
        {"E", 0, false, 0x77},         // Esc at the menu
        {"7 8 9 E", 0, false, 0x77},   // keys past the bar beep and leave the menu waiting (F10 is help)
    };
    for (const Pick& p : picks) {
        backend.resetBells();
        keys(p.keys);
        if (p.answer) backend.answer = p.answer;
        std::optional<uint16_t> picked = sheet::pickFormat();
        uint16_t word = picked.value_or(0x77);
        EXPECT_EQ(picked.has_value(), p.ok) << p.keys;
        EXPECT_EQ(word, p.word) << p.keys;
        EXPECT_EQ(backend.queued(), 0u) << p.keys;
    }
    EXPECT_EQ(backend.bells(), 3);
    EXPECT_TRUE(seen(backend.row24, "PICK FORMAT"));
    EXPECT_TRUE(seen(backend.row25, " 1deflt  2fixed  3scient 4dollar 5commas 6percnt "));
    EXPECT_TRUE(seen(backend.row25, "enter number of decimal places (0:15)  2 "));
    EXPECT_TRUE(seen(backend.row24, "Do you want to reset format to default? - Press Y/N."));
}

TEST_F(FormatMenusTest, ColsGetTheFormatInEitherOrder) {
    putNumber(1, 2, 0.125);
    putNumber(1, 5, 0.125);
    keys("'4' T '2' / 6 '1' /");
    EXPECT_TRUE(sheet::formatColumnsCommand());
    EXPECT_TRUE(seen(backend.row25, "set format for cols: 4:1"));
    EXPECT_EQ(sheet::columnFormat(1), 0);
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(sheet::columnFormat(c), 0x51) << c;
    EXPECT_EQ(sheet::columnFormat(5), 0);
    EXPECT_EQ(shownAt(1, 2), "    12.5%");
    EXPECT_EQ(shownAt(1, 5), "       0");
    EXPECT_TRUE(sheet::header().changed);

    // A col back to "deflt" falls through to the global default.
    keys("'3' T '3' / 1");
    backend.answer = 'y';
    EXPECT_TRUE(sheet::formatColumnsCommand());
    EXPECT_EQ(sheet::columnFormat(3), 0);
    EXPECT_EQ(sheet::columnFormat(2), 0x51);
}

TEST_F(FormatMenusTest, CancelledCommandsChangeNothing) {
    keys("E");
    EXPECT_FALSE(sheet::formatColumnsCommand());
    keys("/ 2 '99' /");
    EXPECT_FALSE(sheet::formatColumnsCommand());
    keys("T / E");
    EXPECT_FALSE(sheet::formatBlockCommand());
    keys("1 E");  // F1 of the default menu is blank: it beeps
    EXPECT_FALSE(sheet::formatGlobalCommand());
    EXPECT_EQ(sheet::columnFormat(1), 0);
    EXPECT_EQ(sheet::header().defaultFormatKind, 1);
    EXPECT_EQ(sheet::header().defaultDecimals, 0);
    EXPECT_FALSE(sheet::header().changed);
    EXPECT_EQ(backend.bells(), 1);
}

TEST_F(FormatMenusTest, BlockFormatsNumbersAndSkipsTextAndEmptyCells) {
    putNumber(1, 1, 234.5);
    putText(1, 2, "abc");
    putNumber(2, 2, -7, uint16_t(cell_flags::INPUT | 0x12));
    putNumber(3, 3, 1);  // outside the block
    const uint8_t code[] = {'h'};
    ASSERT_EQ(sheet::storeFormulaAt(2, 1, cell_flags::FORMULA, "5", nullptr, 0, code, 1),
              sheet::StoreOutcome::STORED);
    sheet::CellValue result;
    result.flags = cell_flags::FORMULA;
    result.number = 5;
    ASSERT_EQ(sheet::storeValueAt(2, 1, result), sheet::StoreOutcome::STORED);
    // The first corner from the cursor, the second typed.
    keys("T '[2,2]' / 4 /");
    EXPECT_TRUE(sheet::formatBlockCommand());
    EXPECT_TRUE(seen(backend.row25, "set format for block [1,1]:[2,2]"));
    EXPECT_EQ(flagsAt(1, 1), cell_flags::INPUT | 0x32);
    EXPECT_EQ(flagsAt(2, 2), cell_flags::INPUT | 0x32);
    EXPECT_EQ(flagsAt(2, 1), cell_flags::FORMULA | 0x32);
    EXPECT_EQ(flagsAt(1, 2), cell_flags::STRING_INPUT);
    EXPECT_EQ(shownAt(1, 2), "abc");
    EXPECT_EQ(flagsAt(3, 3), cell_flags::INPUT);
    EXPECT_EQ(sheet::cellWord(1, 3), 0u);  // empty cells stay empty
    EXPECT_EQ(shownAt(1, 1), " $234.50 ");
    EXPECT_EQ(shownAt(2, 2), "  ($7.00)");
    EXPECT_EQ(shownAt(2, 1), "   $5.00 ");
    EXPECT_TRUE(sheet::header().changed);
}

TEST_F(FormatMenusTest, CellFormatOverridesColAndDefault) {
    putNumber(1, 1, 5, uint16_t(cell_flags::INPUT | 0x11));
    putNumber(1, 2, 5);
    putNumber(1, 3, 5);
    ASSERT_TRUE(sheet::setColumnFormat(1, 0x30));
    ASSERT_TRUE(sheet::setColumnFormat(2, 0x30));
    keys("4 '1' /");  // global: dollar, 1 decimal
    EXPECT_TRUE(sheet::formatGlobalCommand());
    EXPECT_EQ(sheet::header().defaultFormatKind, 3);
    EXPECT_EQ(sheet::header().defaultDecimals, 1);
    EXPECT_EQ(shownAt(1, 1), "     5.0");
    EXPECT_EQ(shownAt(1, 2), "      $5 ");
    EXPECT_EQ(shownAt(1, 3), "    $5.0 ");

    keys("3");  // scientific needs no decimals
    EXPECT_TRUE(sheet::formatGlobalCommand());
    EXPECT_EQ(sheet::header().defaultFormatKind, 2);
    EXPECT_EQ(sheet::header().defaultDecimals, 0);
    EXPECT_TRUE(seen(backend.row24, "PICK DEFAULT FORMAT"));
    EXPECT_TRUE(seen(backend.row25, " 1       2fixed  3scient 4dollar 5commas "));
}

}  // namespace
