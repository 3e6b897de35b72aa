// Prompt templates: fields, typing, Tab/Enter/Esc, pointing, validation, pick lists and the file prompt.
#include "console/prompt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/work_mode.h"
#include "commands/display.h"
#include "console/keyboard.h"
#include "console/pick_list.h"
#include "console/screen.h"
#include "macro/macro_state.h"
#include "platform/headless_backend.h"
#include "sheet/worksheet.h"
#include "support/cells.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "support/worksheet_fixture.h"

using sheet::CellRef;
namespace fs = std::filesystem;

namespace {

// Gives the queued keys one at a time, as typed by hand: right after a key was read no other seems to
// be waiting, so arrows typed in a row are not dropped as type-ahead. Answers every message with a blank
// straight away and keeps its text.
struct HandTyping : platform::HeadlessBackend {
    std::vector<std::string> messages;
    bool justRead = false;
    static bool messageShown() {
        return console::rowText(24).find("press any key to go on") != std::string::npos;
    }
    bool keyAvailable() override {
        if (justRead) {
            justRead = false;
            return false;
        }
        return !messageShown() && HeadlessBackend::keyAvailable();
    }
    console::BiosKey readKey() override {
        justRead = true;
        if (!messageShown()) return HeadlessBackend::readKey();
        std::string row = console::rowText(24, 1, 58);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        messages.push_back(row);
        return {0x39, ' '};
    }
};

struct PromptTest : testing_support::WorksheetTest<HandTyping> {
    // The field buffers every prompt of a test runs on, as one command's prompts would.
    console::PromptFields f;
    // File pick lists read the current directory: each test gets an empty one.
    testing_support::ScratchDir scratch;
    fs::path dir = scratch.path();

    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        WorksheetTest::SetUp();
        sheet::redisplayWorksheet();
    }
    void TearDown() override {
        WorksheetTest::TearDown();
        // The mode the program starts in.
        shell::setWorkMode(shell::MAIN_MENU);
    }

    void keys(const std::string& k) {
        for (const auto& step : testing_support::parseKeys(k))
            if (!step.toggle) backend.pushKey(step.key);
    }
    // Runs the prompt on the keys, which must all be used.
    bool run(const std::string& templ, const std::string& k,
             console::KeySource source = console::KeySource::USUAL) {
        keys(k);
        bool accepted = console::runPrompt(templ, f, source);
        EXPECT_EQ(backend.queued(), 0u) << "keys left over";
        return accepted;
    }
    std::string promptLine() const {
        std::string r = console::rowText(25);
        while (!r.empty() && r.back() == ' ') r.pop_back();
        return r;
    }
};

TEST_F(PromptTest, EraseBlockCornerFlow) {
    sheet::moveCursorTo(3, 2);
    console::presetBlock(f, false, 1, CellRef{}, CellRef{});
    EXPECT_EQ(f.ref[2].line, -1);
    // Enter with the second corner unset beeps; Tab starts it at the first; arrows extend it.
    ASSERT_TRUE(run("erase block \"c1:\"c2", "/ T D D R /"));
    EXPECT_EQ(backend.bells(), 1);
    EXPECT_EQ(console::fieldCount(), 2);
    EXPECT_EQ(f.ref[1], (CellRef{0, 3, 2}));
    EXPECT_EQ(f.ref[2], (CellRef{0, 5, 3}));
    EXPECT_EQ(f.text[2].str(), "[5,3]");
    EXPECT_EQ(promptLine(), "erase block [3,2]:[5,3]");
    EXPECT_EQ(console::cellAt(25, 19).attr, console::attributeByte(console::A_REVERSE));  // current field
    EXPECT_EQ(console::cellAt(25, 13).attr, console::attributeByte(console::A_BRIGHT));   // the other field
    EXPECT_EQ(console::cellAt(25, 18).attr, console::attributeByte(console::A_NORMAL));
    EXPECT_EQ(sheet::cursorLine(), 5);
    EXPECT_EQ(sheet::cursorCol(), 3);
    EXPECT_EQ(sheet::curWindow().markFirst, 3);  // the block is highlighted
    EXPECT_EQ(sheet::curWindow().markLast, 5);

    console::orderCorners(f, 2, 1);  // field 2 becomes the top-left corner
    EXPECT_EQ(f.ref[2], (CellRef{0, 3, 2}));
    EXPECT_EQ(f.ref[1], (CellRef{0, 5, 3}));
}

TEST_F(PromptTest, EscOnCorners) {
    // Esc on the second corner unsets it and goes back to the first; Esc there cancels.
    console::presetBlock(f, true, 1, CellRef{0, 2, 2}, CellRef{0, 60, 30});  // clamped to 40 x 20
    EXPECT_EQ(f.ref[2], (CellRef{0, 40, 20}));
    EXPECT_FALSE(run("erase block \"c1:\"c2", "T E E"));
    EXPECT_EQ(console::currentField(), 1);
    EXPECT_EQ(f.text[2].str(), "[]");
    EXPECT_EQ(f.ref[2].line, 0);  // a cancelled prompt leaves no field unset
    EXPECT_EQ(backend.bells(), 0);

    // Esc on the first corner with the second set only unsets the second.
    console::presetBlock(f, true, 1, CellRef{0, 2, 2}, CellRef{0, 4, 4});
    ASSERT_TRUE(run("erase block \"c1:\"c2", "E / T /"));
    EXPECT_EQ(backend.bells(), 1);
    EXPECT_EQ(f.ref[2], (CellRef{0, 2, 2}));

    // In macros and learn mode the remembered block is not offered.
    macro::startLearning();
    sheet::moveCursorTo(7, 8);
    console::presetBlock(f, true, 3, CellRef{0, 2, 2}, CellRef{0, 4, 4});
    macro::resetMacros();
    EXPECT_EQ(f.ref[3], (CellRef{0, 7, 8}));
    EXPECT_EQ(f.ref[4].line, -1);
}

TEST_F(PromptTest, TypingBackspaceAndDefaults) {
    console::setFieldText(f, 1, "12");
    ASSERT_TRUE(run("name: \"s ", "'abc' /"));
    EXPECT_EQ(f.text[1].str(), "abc");
    console::setFieldText(f, 1, "12");
    ASSERT_TRUE(run("name: \"s ", "B /"));
    EXPECT_EQ(f.text[1].str(), "");
    EXPECT_EQ(backend.bells(), 0);

    // Defaults of number and line fields come from their position data; a negative one shows as a blank.
    f.ref[1].line = 1;
    f.ref[2].line = -5;
    keys("E");
    EXPECT_FALSE(console::runPrompt("insert \"n  blank lines after line \"0 ", f));
    EXPECT_EQ(promptLine(), "insert 1 blank lines after line");
    EXPECT_EQ(f.text[2].str(), " ");
}

TEST_F(PromptTest, NumberLineAndColValidation) {
    f.ref[1].line = 1;
    f.ref[2].line = 0;
    // 41 lines is one too many: Enter beeps and stays; 40 is accepted.
    ASSERT_TRUE(run("insert \"n  blank lines after line \"0 ", "'3' T '41' / B B '40' /"));
    EXPECT_EQ(backend.bells(), 1);
    EXPECT_EQ(f.ref[1].line, 3);
    EXPECT_EQ(f.ref[2].line, 40);

    // A cell name gives its line or col; a number field takes any integer.
    testing_support::putText(6, 9, "total");
    f.ref[1] = CellRef{0, 1, 1};
    f.ref[2] = CellRef{0, 1, 1};
    f.ref[3] = CellRef{0, 1, 1};
    ASSERT_TRUE(run("\"L  \"C  \"n ", "'total' T 'total' T '-32767' /"));
    EXPECT_EQ(f.ref[1].line, 6);
    EXPECT_EQ(f.ref[2].col, 9);
    EXPECT_EQ(f.ref[3].line, -32767);

    // Col 0 is allowed only in a "1 field; a word that is no name beeps after the name's message.
    f.ref[1] = CellRef{0, 1, 1};
    backend.resetBells();
    ASSERT_TRUE(run("col \"C ", "B '0' / B '21' / B B 'xy' / B B '20' /"));
    EXPECT_EQ(backend.bells(), 4);  // 0, 21, and for xy the name's message and the refusal
    EXPECT_EQ(backend.messages, (std::vector<std::string>{"name: \"xy\" not found"}));
    EXPECT_EQ(f.ref[1].col, 20);
}

TEST_F(PromptTest, CellFieldsReadReferencesNamesAndPointing) {
    testing_support::putText(5, 4, "rate");
    f.ref[1] = CellRef{0, 2, 2};
    ASSERT_TRUE(run("cell \"c ", "'[7,8]' /"));
    EXPECT_EQ(f.ref[1], (CellRef{0, 7, 8}));
    // A relative reference counts from the field's position, where the cursor went.
    ASSERT_TRUE(run("cell \"c ", "'[+1,-2]' /"));
    EXPECT_EQ(f.ref[1], (CellRef{0, 8, 6}));
    ASSERT_TRUE(run("cell \"c ", "'rate' /"));
    EXPECT_EQ(f.ref[1], (CellRef{0, 5, 4}));
    // Pointing moves from the field's position.
    ASSERT_TRUE(run("cell \"c ", "R R U /"));
    EXPECT_EQ(f.ref[1], (CellRef{0, 4, 6}));
    EXPECT_EQ(f.text[1].str(), "[4,6]");
    // End and an arrow jump; End and a key that moves nothing hands the key back to the prompt.
    ASSERT_TRUE(run("cell \"c ", "N R /"));
    EXPECT_EQ(f.ref[1], (CellRef{0, 4, 20}));
    ASSERT_TRUE(run("cell \"c ", "N T /"));
    EXPECT_EQ(f.ref[1], (CellRef{0, 4, 20}));
    EXPECT_EQ(backend.bells(), 0);
    // A key that is no movement at all beeps.
    ASSERT_TRUE(run("cell \"c ", "{BTAB} /"));
    EXPECT_EQ(backend.bells(), 1);
}

TEST_F(PromptTest, WrongCellLocationIsReported) {
    f.ref[1] = CellRef{0, 2, 2};
    // Neither a reference inside the worksheet nor a name: the name's own message, then ours.
    ASSERT_TRUE(run("cell \"c ", "'[41,1]' / B B B B B B '[4,1]' /"));
    EXPECT_EQ(backend.messages,
              (std::vector<std::string>{"name: \"[41,1]\" not found", "cell location is wrong"}));
    EXPECT_EQ(backend.bells(), 2);
    EXPECT_EQ(f.ref[1], (CellRef{0, 4, 1}));
    // Trailing text after a reference makes it no reference.
    ASSERT_TRUE(run("cell \"c ", "'[4,1]x' / B B B B B B B '[5,1]' /"));
    EXPECT_EQ(backend.messages.size(), 4u);
    EXPECT_EQ(f.ref[1], (CellRef{0, 5, 1}));
}

TEST_F(PromptTest, KeyOrderPromptNeedsOnlyThreeFields) {
    f.ref[1] = CellRef{0, 1, 2};
    for (int k = 2; k <= 8; ++k) f.ref[k].line = -1;
    const char* templ = "key column/order: \"1 /\"FO; \"1 /\"FO; \"1 /\"FO; \"1 /\"FO";
    ASSERT_TRUE(run(templ, "/ T T /"));
    EXPECT_EQ(console::fieldCount(), 8);
    EXPECT_EQ(backend.bells(), 1);
    EXPECT_EQ(f.text[2].str(), "A");
    EXPECT_EQ(f.text[3].str(), "2");
    EXPECT_EQ(f.ref[4].line, -1);
    EXPECT_EQ(promptLine(), "key column/order: 2/A; 2/; 0/; 0/");
}

TEST_F(PromptTest, OrderListAndTypeList) {
    // "A" and "D": Right then Left returns to "A"; Left on "A" and Right on "D" beep.
    ASSERT_TRUE(run("order \"FO", "R L L R R /"));
    EXPECT_EQ(backend.bells(), 2);
    EXPECT_EQ(f.text[1].str(), "D");
    EXPECT_EQ(console::pickList().selected, 2);
    EXPECT_EQ(console::rowText(23), std::string(80, ' '));  // the list goes when the prompt is accepted

    // The typed default selects its item whatever its case; at most 3 characters can be typed.
    backend.resetBells();
    console::setFieldText(f, 1, "wrk");
    ASSERT_TRUE(run("pick file type: \"FQ ", "R /"));
    EXPECT_EQ(f.text[1].str(), "TAB");
    console::setFieldText(f, 1, "wrk");
    ASSERT_TRUE(run("pick file type: \"FQ ", "'abcd' /"));
    EXPECT_EQ(f.text[1].str(), "abc");
    EXPECT_EQ(backend.bells(), 1);
}

TEST_F(PromptTest, PickCommandReadsTheKeyboardDuringAMacro) {
    macro::setMacroRunning(true);
    bool accepted = run("answer: \"s ", "'yes' /", console::KeySource::KEYBOARD);
    macro::setMacroRunning(false);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(f.text[1].str(), "yes");
}

TEST_F(PromptTest, LongPromptScrollsToTheCurrentField) {
    std::string lead(70, '.');
    console::setFieldText(f, 1, std::string(30, 'x'));
    console::setFieldText(f, 2, "tail");
    keys("/");
    ASSERT_TRUE(console::runPrompt(lead + "\"s \"s ", f));
    // The 100-character line is shifted by 20 so that field 1 ends on col 80.
    EXPECT_EQ(console::rowText(25), std::string(50, '.') + std::string(30, 'x'));
    EXPECT_EQ(console::cellAt(25, 80).attr, console::attributeByte(console::A_REVERSE));
    EXPECT_EQ(console::cellAt(25, 50).attr, console::attributeByte(console::A_NORMAL));
}

TEST_F(PromptTest, PickListOfFilesPagesByNine) {
    for (int i = 1; i <= 30; ++i) std::ofstream(dir / ("f" + std::to_string(100 + i) + ".wrk")) << "x";
    // Down three times: selection 28; the list has moved on by 18.
    ASSERT_TRUE(run("load .WRK file: \"FW", "D D D /"));
    EXPECT_EQ(f.text[1].str(), "f128");
    EXPECT_EQ(console::pickList().selected, 28);
    EXPECT_EQ(console::pickList().firstShown, 19);
    ASSERT_TRUE(run("load .WRK file: \"FW", "U H R /"));  // entering selects the field's name again
    EXPECT_EQ(f.text[1].str(), "f102");
    ASSERT_TRUE(run("load .WRK file: \"FW", "d /"));  // any other key beeps
    EXPECT_EQ(backend.bells(), 1);
}

TEST_F(PromptTest, FilePromptRemembersNameAndBlock) {
    console::forgetFileType();
    // A type never used shows "???", and Enter on it beeps and asks again.
    keys("/ 'budget' /");
    std::optional<console::FileAnswer> answer = console::askFileName("load", "", 'W');
    ASSERT_TRUE(answer);
    EXPECT_EQ(backend.bells(), 1);
    EXPECT_EQ(answer->name.str(), "budget");
    EXPECT_EQ(console::filePrompt().rememberedFileName.str(), "budget");
    EXPECT_EQ(console::filePrompt().rememberedFileType.str(), "WRK");

    keys("E");
    EXPECT_FALSE(console::askFileName("save", "", 'W'));
    EXPECT_EQ(promptLine(), "save .WRK file: budget");
    keys("E");
    EXPECT_FALSE(console::askFileName("save", "", 'T'));  // another type
    EXPECT_EQ(promptLine(), "save .TXT file: ???");

    // With a block word: the first corner from the cursor, the second unset until Tab.
    ASSERT_FALSE(console::filePrompt().blockRemembered);
    sheet::moveCursorTo(4, 3);
    keys("'out' T T D D L L /");
    answer = console::askFileName("save", "from", 'd');
    ASSERT_TRUE(answer);
    EXPECT_EQ(promptLine(), "save .DIF file: out, from block [4,3][6,1]");
    EXPECT_EQ(answer->first, (CellRef{0, 4, 1}));  // ordered corners
    EXPECT_EQ(answer->last, (CellRef{0, 6, 3}));
    EXPECT_TRUE(console::filePrompt().blockRemembered);
    EXPECT_EQ(console::filePrompt().rememberedBlock[1], (CellRef{0, 6, 3}));

    keys("E");
    EXPECT_FALSE(console::askFileName("save", "from", 'd'));
    EXPECT_EQ(promptLine(), "save .DIF file: out, from block [4,1][6,3]");
    console::forgetFileType();
    keys("E");
    EXPECT_FALSE(console::askFileName("save", "from", 'd'));
    EXPECT_EQ(promptLine(), "save .DIF file: ???, from block [4,1][6,3]");
}

TEST_F(PromptTest, FileNameTypedWithItsExtensionGetsItOnce) {
    const struct { const char* typed; char type; const char* name; } cases[] = {
        {"demo.wrk", 'W', "demo"},       {"DEMO.WRK", 'W', "DEMO"},   {"a/b.Wrk", 'W', "a/b"},
        {"demo.wrk", 'T', "demo.wrk"},   {"demo.wrk.wrk", 'W', "demo.wrk"},
        {"a/.wrk", 'W', "a/.wrk"},       {"v1.2", 'W', "v1.2"},
    };
    for (const auto& c : cases) {
        console::forgetFileType();
        keys(std::string("'") + c.typed + "' /");
        std::optional<console::FileAnswer> answer = console::askFileName("save", "", c.type);
        ASSERT_TRUE(answer) << c.typed;
        EXPECT_EQ(answer->name.str(), c.name) << c.typed;
        EXPECT_EQ(console::filePrompt().rememberedFileName.str(), c.name) << c.typed;
    }
}

}  // namespace
