// Macros that cannot harm: learn mode asks before work is thrown away, a macro that switched its
// interrupts off still stops on Esc pressed three times within a second, key strings that cannot be
// typed as written stop the macro, PICK can be left, and a macro whose keys load another worksheet
// stops rather than run that worksheet's cells.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "macro/macro_session.h"
#include "macro/macro_state.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file.h"
#include "support/scratch_dir.h"
#include "support/table_files.h"

namespace {
using testing_support::cellAt;
using testing_support::putLine;
using testing_support::Session;
using testing_support::trimRight;
using testing_support::typeChars;

std::string message(const Session& s) { return trimRight(s.row(24)); }

// Pushes the keys without waiting for the program to take them: it may be busy with a macro.
void press(Session& s, const std::string& keys) {
    for (const testing_support::KeyStep& k : testing_support::parseKeys(keys)) s.backend().pushKey(k.key);
}

class MacroSafety : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(scratch.ok()); }
    testing_support::ScratchDir scratch;
};

// F1, "important", Enter, Alt-F1, Esc: the question is asked (it answered itself, and the worksheet was
// gone); the answer stays out of the recording, the Esc is in it.
TEST_F(MacroSafety, LearnModeAsksBeforeTheWorkIsThrownAway) {
    Session s;
    s.type("1 'important' / {A-F1} E");
    EXPECT_EQ(message(s), "Do you want to ignore changes to worksheet? - Press Y/N.") << s.screenDump();
    s.type("'n'");
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
    EXPECT_EQ(s.text(24, 70, 6), "LEARN ");
    EXPECT_EQ(cellAt(1, 1), "important");
    s.type("{A-F1}");
    EXPECT_EQ(cellAt(1, 1), "E;") << "the Esc recorded, the answer not";
    // Learning again, leaving the worksheet and then the program asks at each step.
    s.type("D {A-F1} E 'y'");
    EXPECT_EQ(trimRight(s.text(24, 1, 69)),
              "     PICK OPTION USING FUNCTION KEYS -- PRESS Esc TO GO BACK TO DOS");
    s.type("E");
    EXPECT_EQ(message(s), "Do you want to exit Plexo? - Press Y/N.");
    s.type("'n'");
    EXPECT_TRUE(s.running());
}

// After INTR OFF, N2 GOTO .N2 runs on. One Esc does nothing; three within a second ask "continue",
// whatever the macro switched off; yes goes on, no ends it.
TEST_F(MacroSafety, EscThreeTimesWithinASecondStopsAMacroThatSwitchedInterruptsOff) {
    Session s;
    s.type("1");
    putLine(10, 1, {"ALT-Q", "INTR", "OFF"});
    putLine(11, 1, {"N2", "GOTO", ".N2"});
    press(s, "{A-q}");
    EXPECT_FALSE(s.idle(200)) << "the macro runs on";
    press(s, "E");
    EXPECT_FALSE(s.idle(200)) << "one Esc does nothing";
    press(s, "E E");
    ASSERT_TRUE(s.idle());
    EXPECT_EQ(message(s), "Do you want to continue? - Press Y/N.");
    press(s, "'y'");
    EXPECT_FALSE(s.idle(200)) << "yes goes on";
    press(s, "E E E");
    ASSERT_TRUE(s.idle());
    EXPECT_EQ(message(s), "Do you want to continue? - Press Y/N.");
    s.type("'n'");
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
}

// A key string longer than 72 characters, and one in a number cell (1E3 typed before it was kept a
// text), each stop the macro with a message naming the line instead of typing something else.
TEST_F(MacroSafety, KeyStringsThatCannotBeTypedAsWrittenStopTheMacro) {
    // A cell holds 72 characters: in a col as wide, the key string goes on in the next cell.
    std::string wide = "221'" + std::string(68, 'n');
    struct Case {
        const char* what;
        std::vector<std::string> line;
        std::string error;
    };
    const Case cases[] = {
        {"cut at 72", {"ALT-K", "KEYS", wide, "'/;"}, "key string longer than 72 characters at line:  10"},
        {"a number", {"ALT-K", "KEYS", "1E3"}, "key string is a number: make it a text at line:  10"},
        {"JUMP's too",
         {"ALT-K", "JUMP", ".ALT-K", "1E3"},
         "key string is a number: make it a text at line:  10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.type("1");
        ASSERT_TRUE(sheet::setColumnWidth(3, 72));
        sheet::recomputeColumnStarts();
        putLine(10, 1, c.line);
        putLine(11, 1, {"", "END"});
        s.type("{A-k}");
        EXPECT_EQ(message(s).substr(0, c.error.size()), c.error) << s.screenDump();
        s.type("/");
        EXPECT_FALSE(macro::state().macroRunning);
        EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ") << "nothing was typed: no prompt is open";
    }
}

// Typed into the cell right of KEYS (or two right of JUMP), a key string stays a text: 1E3 is not 1000,
// 7 is F7. F2 savnum in EDIT CELL still makes a number; cells elsewhere take numbers as before.
TEST_F(MacroSafety, KeyStringsTypedIntoAMacroLineStayTexts) {
    Session s;
    s.type("1");
    typeChars(s, "KEYS");
    s.type("R");
    typeChars(s, "1E3");
    s.type("R '7' D L L");
    typeChars(s, "JUMP");
    s.type("R");
    typeChars(s, ".X");
    s.type("R '7' R '8' D L L L");
    EXPECT_EQ(cellAt(1, 2), "1E3");
    EXPECT_EQ(cellAt(1, 3), "7.000000");  // not the key string's cell
    EXPECT_EQ(cellAt(2, 3), "7");
    EXPECT_EQ(cellAt(2, 4), "8.000000");
    s.type("H D D R 9 'KEYS' 1 R '5' 9 2 D");  // [3,2] KEYS, [3,3] 5 stored with savnum
    EXPECT_EQ(cellAt(3, 3), "5.000000");
}

// Esc at PICK's "pick element:" asks "continue", as at INPN, INPS and MENU: no ends the macro.
TEST_F(MacroSafety, PickCanBeLeftThroughTheContinueQuestion) {
    using testing_support::table_files::El;
    testing_support::table_files::writeFile(
        "MONTHS.dix", testing_support::table_files::dixFile({{"JAN", 'n'}, {"FEB", 'n'}}));
    Session s;
    s.type("1");
    putLine(10, 1, {"ALT-P", "PICK", "%A", "months"});
    putLine(11, 1, {"", "END"});
    s.type("{A-p}");
    EXPECT_EQ(trimRight(s.row(25)).substr(0, 14), "pick element: ") << s.screenDump();
    s.type("E");
    EXPECT_EQ(message(s), "Do you want to continue? - Press Y/N.");
    s.type("'y'");
    EXPECT_EQ(trimRight(s.row(25)).substr(0, 14), "pick element: ") << "yes asks again";
    s.type("E 'n'");
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
}

// A macro whose keys load another worksheet stops there: the loaded worksheet's cells at the macro's
// next line are not run (here a PUT that would write into it).
TEST_F(MacroSafety, AMacroStopsWhenItsWorksheetIsReplaced) {
    {
        Session s;
        s.type("1");
        putLine(11, 2, {"PUT", "hacked", "1", "1"});  // the loaded sheet's line 11
        putLine(12, 2, {"END"});
        ASSERT_TRUE(sheet::saveWorksheet("other", ".wrk"));
    }
    Session s;
    s.type("1");
    putLine(10, 1, {"ALT-L", "KEYS", "211'other'/"});
    putLine(11, 1, {"", "PUT", "mine", "1", "1"});
    putLine(12, 1, {"", "END"});
    s.type("{A-l}");
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_EQ(s.text(24, 1, 16), "WORKSHEET: other") << s.screenDump();
    EXPECT_EQ(cellAt(1, 1), "<empty>") << "neither PUT ran";
}

}  // namespace
