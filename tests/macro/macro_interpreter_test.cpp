// The macro interpreter driven through the whole program: macros written into worksheet cells, started
// with Alt and their letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/cell_flags.h"
#include "base/work_mode.h"
#include "console/messages.h"
#include "files/file_system.h"
#include "macro/macro_session.h"
#include "macro/macro_state.h"
#include "sheet/worksheet_file.h"
#include "support/scratch_dir.h"
#include "support/table_files.h"

namespace {
using testing_support::cellAt;
using testing_support::putLine;
using testing_support::putNumber;
using testing_support::Session;
using testing_support::trimRight;
using testing_support::typeChars;

using Lines = std::vector<std::vector<std::string>>;

// A session in the worksheet with the macro lines written from line 10, col 1 down. Every session starts
// from the program's start state: no macro, variables zero, messages on.
struct MacroSession : Session {
    explicit MacroSession(const Lines& lines) {
        type("1");
        for (size_t i = 0; i < lines.size(); ++i) putLine(10 + int(i), 1, lines[i]);
    }
};

// Row 24 carries the worksheet title, the messages and the questions in turn, so this one helper
// tells which of them is showing.
std::string message(const Session& s) { return trimRight(s.row(24)); }

TEST(MacroInterpreter, AMacroTypedIntoCellsFeedsItsKeysToTheWorksheet) {
    MacroSession s({});
    s.type("H D D D D");  // line 5
    // typeChars enters the characters as they stand. type() would read the letters as key names
    // and take the quotes as its own notation, so the key string below could not be entered that
    // way.
    typeChars(s, "ALT-Q");
    s.type("R");
    typeChars(s, "KEYS");
    s.type("R");
    typeChars(s, "'7'D'x';");
    s.type("D L");
    typeChars(s, "END");
    s.type("H U U U U U");  // back to [1,1]
    s.type("{A-Q}");
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_EQ(cellAt(1, 1), "7.000000");
    // The x is typed into line 2 and waits there, as typed entries do, for a key that stores it.
    EXPECT_EQ(s.text(3, 4, 1), "x");
    EXPECT_EQ(trimRight(s.row(23)).substr(0, 5), "[2,1]");
}

// The message holds the program until a key is pressed, so the Esc is needed before the state is
// looked at.
TEST(MacroInterpreter, AltWithoutAMacroShowsNotFoundAndStartsNothing) {
    MacroSession s({});
    s.type("{A-Z}");
    EXPECT_EQ(message(s).substr(0, 23), "name: \"ALT-Z\" not found") << s.screenDump();
    s.type("E");
    EXPECT_FALSE(macro::state().macroRunning);
}

TEST(MacroInterpreter, KeysDriveMenusAndPrompts) {
    // F8 goto: line 5, Tab, col 3, Enter.
    MacroSession s({{"ALT-G", "KEYS", "8'5'T'3'/"}, {"", "END"}});
    s.type("{A-G}");
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_EQ(trimRight(s.row(23)).substr(0, 5), "[5,3]");
}

// The loop leaves %1 at 5, which PUT stores in [1,1]. IFEQ then jumps over the GOTO to SAME, ADD
// makes %1 7.5, and GET reads the 5 back into %2. The subroutine adds that to NUM, 10 + 5 = 15,
// and its END returns to the line after EXEC, which ends the macro. A label used as a variable
// means the cell right of it, hence [24,2] for RES and [25,2] for NUM.
TEST(MacroInterpreter, VariablesLoopsConditionsAndCells) {
    MacroSession s({
        {"ALT-A", "SET", "%1", "0"},
        {"LOOP", "INCR", "%1"},
        {"", "IFGT", "%1", "5", ".LOOP"},  // jumps while 5 > %1
        {"", "PUT", "%1", "1", "1"},
        {"", "SET", "%A", "abc"},
        {"", "IFEQ", "%A", "abc", ".SAME"},
        {"", "GOTO", ".OUT"},
        {"SAME", "SET", ".RES", "%A"},
        {"", "ADD", "%1", "2.5"},
        {"", "GET", "%2", "1", "1"},
        {"", "EXEC", ".SUB"},
        {"OUT", "END"},
        {"SUB", "ADD", ".NUM", "%2"},
        {"", "END"},
        {"RES", "old"},
        {"NUM", "10"},
    });
    // PUT needs a number cell as the target of a number: on an empty [1,1] it stops with "mixed
    // types", as the error table below shows.
    putNumber(1, 1, 0);
    s.type("{A-A}");
    EXPECT_FALSE(macro::state().macroRunning) << s.screenDump();
    EXPECT_EQ(cellAt(1, 1), "5.000000");
    EXPECT_EQ(cellAt(24, 2), "abc");
    EXPECT_EQ(cellAt(25, 2), "15.000000");
    // Index 1 means %1 among the numbers and %A among the texts; the two sets are separate.
    EXPECT_EQ(macro::numberVariable(1), 7.5);
    EXPECT_EQ(macro::textVariable(1), "abc");
}

// The second operand is compared with the first, as in the loop above. IFLT with "abcd" and "abc"
// asks whether "abc" < "abcd" and jumps; IFGT with the same pair asks whether "abc" > "abcd" and
// goes on to the next line.
TEST(MacroInterpreter, TextComparisonsIgnoreTrailingBlanksAndPutPrefixesFirst) {
    const struct {
        const char* op;
        const char* a;
        const char* b;
        bool jumps;
    } cases[] = {
        {"IFEQ", "abc", "abc  ", true}, {"IFLT", "abcd", "abc", true}, {"IFGT", "abcd", "abc", false},
        {"IFNE", "b", "a", true},       {"IFGE", "a", "a", true},      {"IFLE", "a", "b", false},
    };
    for (const auto& c : cases) {
        MacroSession s({{"ALT-T", "SET", "%A", c.a},
                        {"", c.op, "%A", c.b, ".YES"},
                        {"", "SET", ".R", "no"},
                        {"", "END"},
                        {"YES", "SET", ".R", "yes"},
                        {"", "END"},
                        {"R", "-"}});
        s.type("{A-T}");
        EXPECT_EQ(cellAt(16, 2), c.jumps ? "yes" : "no") << c.op << " " << c.a << " " << c.b;
    }
}

// Each macro fails on the line its message names: where a NOOP comes first, the number is 11
// instead of 10. The EXEC case calls its own line until the nesting limit is passed, and the MENU
// case has eleven items before its MEND, which is reported as if the MEND were absent.
TEST(MacroInterpreter, ErrorsStopTheMacroWithTheirMessageAndLine) {
    const struct {
        Lines lines;
        // Compared as a prefix of row 24, because more text can follow the message on the same
        // row. The double blanks in some of the texts belong to the messages.
        const char* shown;
    } cases[] = {
        {{{"ALT-E", "IFGT", "%1", "ten", ".X"}}, "mixed types  at line:  10"},
        {{{"ALT-E", "KEYS", "DX"}}, "invalid code in macro: X at line:  10"},
        {{{"ALT-E", "PUT", "5", "1", "1"}}, "mixed types  at line:  10"},
        {{{"ALT-E", "NOOP"}, {"", "FOO"}}, "invalid operation in macro at line:  11"},
        {{{"ALT-E", "NOOP"}, {"", "KEYSX"}}, "invalid operation in macro at line:  11"},
        {{{"ALT-E", "EXEC", ".ALT-E"}}, "nesting exceeds 20 at line:  10"},
        {{{"ALT-E", "SET", "5", "3"}}, "bad variable at line:  10"},
        // Destinations are variables and labels: neither a literal nor the cursor cell.
        {{{"ALT-E", "IFGT", "5", "3", ".ALT-E"}}, "bad variable at line:  10"},
        {{{"ALT-E", "SET", "*", "3"}}, "bad variable at line:  10"},
        {{{"ALT-E", "ADD", "*", "3"}}, "bad variable at line:  10"},
        {{{"ALT-E", "INCR", "*"}}, "bad variable at line:  10"},
        {{{"ALT-E", "GET", "*", "1", "1"}}, "bad variable at line:  10"},
        {{{"ALT-E", "INPN", "*", "how many?"}}, "bad variable at line:  10"},
        {{{"ALT-E", "GOTO", "NOLABEL"}}, "bad label at line:  10"},
        {{{"ALT-E", "ADD", "%1", "x"}}, "number expected at line:  10"},
        {{{"ALT-E", "GET", "%1", "x", "1"}}, "number expected  at line:  10"},
        {{{"ALT-E", "GET", "%1", "99", "1"}}, "reference outside worksheet at line:  10"},
        {{{"ALT-E", "CLOS", "F4"}}, "bad file name at line:  10"},
        {{{"ALT-E", "WRTX", "F1", "1", "1"}}, "not open for output at line:  10"},
        {{{"ALT-E", "REAX", "F2", "1", "1", ".X"}}, "not open for input at line:  10"},
        {{{"ALT-E", "MENU", "title"}, {"a", "NOOP"}, {"b", "NOOP"}, {"c", "NOOP"}, {"d", "NOOP"},
          {"e", "NOOP"}, {"f", "NOOP"}, {"g", "NOOP"}, {"h", "NOOP"}, {"i", "NOOP"}, {"j", "NOOP"},
          {"k", "NOOP"}, {"", "MEND"}},
         "no MEND for MENU macro  at line:  10"},
    };
    for (const auto& c : cases) {
        MacroSession s(c.lines);
        s.type("{A-E}");
        EXPECT_EQ(message(s).substr(0, std::string(c.shown).size()), c.shown);
        // The error waits for a key. Once it is taken, the macro must be over and the worksheet
        // title back on row 24.
        s.type("E");
        EXPECT_FALSE(macro::state().macroRunning);
        EXPECT_EQ(message(s).substr(0, 5), "WORKS") << c.shown;
    }
}

// With the dot the operand is a label reference, so the name is looked up and the failure takes
// two messages, each waiting for its own key. GOTO NOLABEL, without the dot, gets a single "bad
// label" in the table above.
TEST(MacroInterpreter, ALabelThatIsNoNameShowsNotFoundThenStops) {
    MacroSession s({{"ALT-E", "GOTO", ".NOWHERE"}});
    s.type("{A-E}");
    EXPECT_EQ(message(s).substr(0, 25), "name: \"NOWHERE\" not found");
    s.type("E");
    EXPECT_EQ(message(s).substr(0, 14), "  at line:  10");
    s.type("E");
    EXPECT_FALSE(macro::state().macroRunning);
}

TEST(MacroInterpreter, EscInALoopAsksWhetherToContinue) {
    MacroSession s({{"ALT-L", "NOOP"}, {"", "GOTO", ".ALT-L"}});
    // The keys go straight to the backend, since the macro keeps the program busy after Alt-L.
    // idle() then succeeds once the question is waiting for its answer.
    s.backend().pushKey(testing_support::parseKeys("{A-L}")[0].key);
    s.backend().pushKey(testing_support::parseKeys("E")[0].key);
    ASSERT_TRUE(s.idle());
    EXPECT_EQ(message(s), "Do you want to continue? - Press Y/N.");
    s.backend().pushKey(testing_support::charKey('y'));
    // A second Esc that brings the question again shows that "y" really resumed the loop.
    s.backend().pushKey(testing_support::parseKeys("E")[0].key);
    ASSERT_TRUE(s.idle());
    EXPECT_EQ(message(s), "Do you want to continue? - Press Y/N.");
    s.type("'n'");
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_EQ(message(s).substr(0, 10), "WORKSHEET:");
}

TEST(MacroInterpreter, QuestionsAnswerYesByThemselves) {
    // Esc in the worksheet asks whether to leave it: the macro's Esc leaves without showing it.
    MacroSession s({{"ALT-X", "KEYS", "E"}, {"", "END"}});
    // Clears the count so that it covers the macro's run alone.
    s.resetBells();
    s.type("{A-X}");
    EXPECT_EQ(s.questionBells(), 0);
    EXPECT_FALSE(macro::state().macroRunning);
    // The title has gone from row 24, so the worksheet was left although nobody answered a
    // question.
    EXPECT_NE(message(s).substr(0, 10), "WORKSHEET:");
}

TEST(MacroInterpreter, AMacroStopsWhenItsWorksheetIsLeft) {
    // Its next lines went with the worksheet: the F3 below is never handed to the main menu.
    MacroSession s({{"ALT-X", "KEYS", "E"}, {"", "KEYS", "3"}, {"", "END"}});
    s.type("{A-X}");
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_EQ(shell::workMode(), shell::MAIN_MENU) << s.screenDump();
}

// F1 replaces an existing file and F2 creates a new one; neither is closed by the macro. Ending
// the program in the normal way must finish both, unlike the reset tested further down.
TEST(MacroInterpreter, AnOutputFileLeftOpenIsCommittedWhenTheProgramEnds) {
    // Declared before the session, so it is destroyed after it. The file names in these tests are
    // relative and are expected to land in this directory.
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    { std::ofstream("kept.txt", std::ios::binary) << "old"; }
    MacroSession s({{"ALT-W", "OWRT", "F1", "kept", "txt"},
                    {"", "WRTX", "F1", "1", "1"},
                    {"", "OWRT", "F2", "fresh", "txt"},
                    {"", "WRTX", "F2", "1", "1"},
                    {"", "END"}});
    putLine(1, 1, {"new"});
    s.type("{A-W}");
    EXPECT_FALSE(macro::state().macroRunning);
    s.type("E 'y' E 'y'");  // leave the worksheet without saving, then the program
    ASSERT_TRUE(s.finished()) << s.screenDump();
    auto read = [](const char* name) {
        std::ifstream in(name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The old content is replaced, not added to. Each line ends in CR LF, and the file is closed
    // by a single 0x1A, the DOS end-of-file mark.
    EXPECT_EQ(read("kept.txt"), "new\r\n\x1A");
    EXPECT_EQ(read("fresh.txt"), "new\r\n\x1A");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    // directory_iterator gives its entries in no set order, so they are sorted before comparing.
    // The exact list also shows that no temporary or backup file remains.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fresh.txt", "kept.txt"}));
}

TEST(MacroInterpreter, MessagesWaitForARealKeyUnlessSwitchedOff) {
    MacroSession s({{"ALT-M", "EMSG", "hello"}, {"", "KEYS", "'7'"}, {"", "ERR", "OFF"}, {"", "GOTO", ".NONE"}});
    putNumber(1, 1, 0);
    s.type("{A-M}");
    EXPECT_EQ(message(s).substr(0, 5), "hello");
    // Still 0: the macro's own keys neither answer the message nor run on behind it.
    EXPECT_EQ(cellAt(1, 1), "0.000000");
    s.type("E");  // the message takes it; the macro goes on, types 7 and stops silently at the bad label
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_NE(message(s).substr(0, 5), "name:");
    // ERR OFF ends with the macro that set it. If it outlasted the macro, later messages of the
    // program would be lost.
    EXPECT_TRUE(console::messagesOn());
}

// Row 24 shows the menu's title and row 25 its items, numbered by function key. F3 has no item and
// only beeps. F2 stores 2 in [1,1] and moves down, the first item's line is passed over, and the
// line after MEND then stores 9 in [2,1].
TEST(MacroInterpreter, MenuItemsRunTheirCommandThenGoOnAfterMend) {
    MacroSession s({{"ALT-M", "MENU", "Pick one"},
                    {"first", "KEYS", "'1'D"},
                    {"second", "KEYS", "'2'D"},
                    {"", "MEND"},
                    {"", "KEYS", "'9'D"},
                    {"", "END"}});
    s.type("{A-M}");
    EXPECT_EQ(message(s).substr(0, 8), "Pick one");
    EXPECT_EQ(s.text(25, 1, 16), " 1first  2second");
    s.resetBells();
    s.type("3");
    EXPECT_EQ(s.bells(), 1);
    s.type("2");
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_EQ(cellAt(1, 1), "2.000000");
    EXPECT_EQ(cellAt(2, 1), "9.000000");
}

TEST(MacroInterpreter, InputPromptsAreAnsweredFromTheKeyboard) {
    MacroSession s({{"ALT-N", "INPN", "%3", "how many?"},
                    {"", "PUT", "%3", "1", "1"},
                    {"", "INPS", "%B", "name?"},
                    {"", "PUT", "%B", "2", "1"},
                    {"", "END"}});
    // The cell is made a number beforehand so that the PUT of %3 finds a matching type.
    putNumber(1, 1, 0);
    putLine(2, 1, {"x"});
    s.type("{A-N}");
    EXPECT_EQ(message(s), "how many?");
    s.resetBells();
    s.type("'4x' /");
    EXPECT_EQ(s.bells(), 1);  // not a number
    // The refused entry stays in the prompt: Backspace takes off the x, and the 2 turns the
    // remaining 4 into 42.
    s.type("B '2' /");
    EXPECT_EQ(message(s), "name?");
    s.type("'Ann' /");
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_EQ(cellAt(1, 1), "42.000000");
    EXPECT_EQ(cellAt(2, 1), "Ann");
}

TEST(MacroInterpreter, TextFilesAreWrittenAndReadBackLineByLine) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    MacroSession s({{"ALT-W", "OWRT", "F1", "data", "txt"},
                    {"", "WRTX", "F1", "1", "1"},
                    {"", "CLOS", "F1"},
                    {"", "OEXT", "F1", "data", "txt"},
                    {"", "WRTX", "F1", "2", "1"},
                    {"", "CLOS", "F1"},
                    {"", "OREA", "F2", "nofile", "txt", ".GONE"},
                    {"", "END"},
                    {"GONE", "OREA", "F2", "data", "txt", ".X"},
                    {"", "REAX", "F2", "3", "1", ".X"},
                    {"", "REAX", "F2", "4", "1", ".X"},
                    {"", "REAX", "F2", "5", "1", ".EOF"},
                    {"", "END"},
                    {"EOF", "CLOS", "F2"},
                    {"", "END"}});
    putLine(1, 1, {"alpha", "12"});
    putLine(2, 1, {"beta"});
    s.type("{A-W}");
    EXPECT_FALSE(macro::state().macroRunning) << s.screenDump();
    std::ifstream in("data.txt", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One end mark, after beta: the mark left by the first CLOS must be gone before the second
    // line is added, or reading would end after alpha.
    EXPECT_EQ(bytes, "alpha          12\r\nbeta\r\n\x1A");
    EXPECT_EQ(cellAt(3, 1), "alpha");
    EXPECT_EQ(cellAt(3, 2), "12.000000");
    EXPECT_EQ(cellAt(4, 1), "beta");
    // A read at the end of the file leaves its target line untouched.
    EXPECT_EQ(cellAt(5, 1), "<empty>");
}

TEST(MacroInterpreter, CalcRecalculatesOnlyTheLabelledBlock) {
    MacroSession s({{"ALT-C", "PUT", "5", "1", "1"}, {"", "CALC", ".A", ".B"}, {"", "END"}});
    putNumber(1, 1, 1);
    putLine(2, 1, {"A"});
    putLine(3, 1, {"B"});
    testing_support::putFormula(2, 2, "[1,1]*2");
    testing_support::putFormula(3, 2, "[1,1]*3");
    testing_support::putFormula(4, 2, "[1,1]*4");
    s.type("{A-C}");
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_EQ(cellAt(2, 2), "10.000000");
    EXPECT_EQ(cellAt(3, 2), "15.000000");
    EXPECT_EQ(cellAt(4, 2), "4.000000");
}

TEST(MacroInterpreter, CalcIsRefusedWhileAPromptWaitsForTheMacrosKeys) {
    // F8 opens the goto prompt; its keys come from the macro, which reaches CALC first.
    MacroSession s({{"ALT-C", "KEYS"}, {"", "CALC", ".ALT-C"}});
    // Written separately because putLine turns a text made of digits into a number, and KEYS
    // refuses a number as its key string. STRING_INPUT keeps the 8 a text.
    testing_support::putText(10, 3, "8", uint16_t(cell_flags::STRING_INPUT));  // a key string is a text
    s.type("{A-C}");
    EXPECT_EQ(message(s).substr(0, 31), "no calc in command at line:  11");
    s.type("E E");
    EXPECT_FALSE(macro::state().macroRunning);
}

// P in a key string asks once, at its place between the keys; STEP ON asks before each key that
// follows. The "n" comes before the last Down, so the 3 was typed but not stored, and [3,1] stays
// empty.
TEST(MacroInterpreter, PausesAndStepsAskWhetherToGoOn) {
    MacroSession s({{"ALT-P", "KEYS", "'1'DP'2'D"}, {"", "STEP", "ON"}, {"", "KEYS", "'3'D"}, {"", "END"}});
    s.type("{A-P}");
    EXPECT_EQ(message(s), "Do you want to continue? - Press Y/N.");
    EXPECT_EQ(cellAt(1, 1), "1.000000");
    s.type("'y'");
    EXPECT_EQ(cellAt(2, 1), "2.000000");
    EXPECT_EQ(message(s), "Do you want to continue? - Press Y/N.");  // before the 3
    s.type("'y'");
    EXPECT_EQ(message(s), "Do you want to continue? - Press Y/N.");  // before the Down
    s.type("'n'");
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_EQ(cellAt(3, 1), "<empty>");
}

// x, y and Down are three keys, hence three questions. A "y" that slipped into the entry, or a key
// lost to a question, would change the "xy" or the final cursor cell.
TEST(MacroInterpreter, StepQuestionsComeBeforeTheKeyAndDoNotReplaceIt) {
    MacroSession s({{"ALT-S", "STEP", "ON"}, {"", "KEYS", "'xy'D"}, {"", "END"}});
    s.type("{A-S}");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(message(s), "Do you want to continue? - Press Y/N.") << i;
        s.type("'y'");
    }
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_EQ(cellAt(1, 1), "xy");
    EXPECT_EQ(trimRight(s.row(23)).substr(0, 5), "[2,1]");
}

TEST(MacroInterpreter, AMenuItemThatCallsASubroutineGoesOnAfterMend) {
    MacroSession s({{"ALT-M", "MENU", "Pick"},
                    {"first", "EXEC", ".SUB1"},
                    {"second", "SET", ".R2", "two"},
                    {"third", "GOTO", ".T3"},
                    {"", "MEND"},
                    {"", "SET", ".R4", "after"},
                    {"", "END"},
                    {"SUB1", "SET", ".R1", "one"},
                    {"", "END"},
                    {"T3", "END"},
                    {"R1", "-"},
                    {"R2", "-"},
                    {"R4", "-"}});
    s.type("{A-M} 1");
    EXPECT_FALSE(macro::state().macroRunning) << s.screenDump();
    EXPECT_EQ(cellAt(20, 2), "one");
    EXPECT_EQ(cellAt(21, 2), "-");
    EXPECT_EQ(cellAt(22, 2), "after");
}

// Within a variable's text the quote and the D are plain characters; in a key string written in
// the cell they would open a literal and move the cursor down. The separate KEYS D stores the
// entry.
TEST(MacroInterpreter, KeysOfATextVariableAreTypedAsTheyStand) {
    MacroSession s({{"ALT-K", "SET", "%C", "a'b D"}, {"", "KEYS", "%C"}, {"", "KEYS", "D"}, {"", "END"}});
    s.type("{A-K}");
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_EQ(cellAt(1, 1), "a'b D");
}

// A loaded worksheet's start macro is code from a file: it runs only when the user says yes.
TEST(MacroInterpreter, AWorksheetWithAnAltAtMacroAsksBeforeStartingItAfterLoading) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    MacroSession s({{"ALT-@", "KEYS", "'hi'D"}, {"", "END"}});
    // Saved while [1,1] is still empty, so any text found there after loading comes from the start
    // macro.
    ASSERT_TRUE(sheet::saveWorksheet("auto", ".wrk"));
    s.type("2 1 1 'auto' /");
    EXPECT_EQ(testing_support::trimRight(s.row(24)), "Do you want to run the start macro of auto? - Press Y/N.");
    s.type("'n'");
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_EQ(cellAt(1, 1), "<empty>") << s.screenDump();
    // The sheet is loaded afresh for the other answer; "hi" appears in [1,1] only after the "y".
    s.type("2 1 1 'auto' / 'y'");
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_EQ(cellAt(1, 1), "hi") << s.screenDump();
}

// F1 and F3 are open together with the same extension and receive different lines, so files
// sharing one temporary name would show up as mixed or missing content.
TEST(MacroInterpreter, TwoOutputFilesOfOneExtensionAreWrittenSideBySide) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    MacroSession s({{"ALT-W", "OWRT", "F1", "one", "txt"},
                    {"", "OWRT", "F3", "two", "txt"},
                    {"", "OWRT", "F2", "plain", ""},  // no extension: no dot either
                    {"", "WRTX", "F1", "1", "1"},
                    {"", "WRTX", "F3", "2", "1"},
                    {"", "WRTX", "F2", "2", "1"},
                    {"", "CLOS", "F1"},
                    {"", "CLOS", "F3"},
                    {"", "CLOS", "F2"},
                    {"", "END"}});
    putLine(1, 1, {"first"});
    putLine(2, 1, {"second"});
    // Files of the user's that bear backup names are never written into.
    for (const char* mine : {"$backup$.txt", "$backup1.txt", "$backup3.txt"}) std::ofstream(mine) << "mine";
    s.type("{A-W}");
    auto read = [](const char* name) {
        std::ifstream in(name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(read("one.txt"), "first\r\n\x1A");
    EXPECT_EQ(read("two.txt"), "second\r\n\x1A");
    EXPECT_EQ(read("plain"), "second\r\n\x1A");
    for (const char* mine : {"$backup$.txt", "$backup1.txt", "$backup3.txt"}) EXPECT_EQ(read(mine), "mine") << mine;
    // Six entries: the three outputs and the three files the test put there itself. A leftover
    // temporary file would make it seven.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 6);
}

TEST(MacroInterpreter, AnOutputFileLeftOpenIsAbandonedWhenTheProgramIsReset) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    { std::ofstream("kept.txt", std::ios::binary) << "old"; }
    {
        // The inner block ends the session without leaving the program by its menus, and does so
        // before kept.txt is read below.
        MacroSession s({{"ALT-W", "OWRT", "F1", "kept", "txt"}, {"", "WRTX", "F1", "1", "1"}, {"", "END"}});
        putLine(1, 1, {"new"});
        s.type("{A-W}");
        EXPECT_FALSE(macro::state().macroRunning);
    }
    // The session's end resets the program: the unfinished file is dropped, the old one kept.
    std::ifstream in("kept.txt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "old");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"kept.txt"});
}

// An output file whose disk fills is not committed: the old file stays and no backup is left.
TEST(MacroInterpreter, AnOutputFileOnAFullDiskKeepsTheOldFile) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    { std::ofstream("kept.txt", std::ios::binary) << "old"; }
    MacroSession s({{"ALT-W", "OWRT", "F1", "kept", "txt"}, {"", "WRTX", "F1", "1", "1"}, {"", "CLOS", "F1"}, {"", "END"}});
    putLine(1, 1, {"new"});
    // Set after the worksheet is prepared, just before the macro runs, so that the failure falls
    // on the macro's own output.
    files::injectWriteFailures(1, ENOSPC);
    s.type("{A-W}");
    EXPECT_EQ(message(s).substr(0, 9), "disk full");
    s.type("E");
    // The failure setting lies outside the session, so it is cleared here before the test goes on
    // to its checks.
    files::clearInjectedFailures();
    std::ifstream in("kept.txt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "old");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"kept.txt"});
}

// The name is matched without regard to case: "months" finds MONTHS.dix and "feb" finds Feb. %A
// receives the element as the dimension spells it, not as it was typed, and SET copies it to the
// cell beside R, [13,2].
TEST(MacroInterpreter, PickTakesTheElementTheUserChooses) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    namespace tf = testing_support::table_files;
    tf::writeFile("MONTHS.dix", tf::dixFile({{"Jan", 'n'}, {"Feb", 'n'}, {"Mar", 'n'}}));
    MacroSession s({{"ALT-P", "PICK", "%A", "months"}, {"", "SET", ".R", "%A"}, {"", "END"}, {"R", "-"}});
    s.type("{A-P}");
    // The macro counts as running while its prompt waits for the user.
    EXPECT_TRUE(macro::state().macroRunning);
    EXPECT_EQ(trimRight(s.row(25)).substr(0, 14), "pick element: ") << s.screenDump();
    s.type("E");  // no element taken: asked whether to go on, yes brings the prompt again
    EXPECT_EQ(message(s), "Do you want to continue? - Press Y/N.");
    s.type("'y'");
    EXPECT_EQ(trimRight(s.row(25)).substr(0, 14), "pick element: ") << s.screenDump();
    s.type("'feb' /");
    EXPECT_FALSE(macro::state().macroRunning) << s.screenDump();
    EXPECT_EQ(cellAt(13, 2), "Feb");
    EXPECT_EQ(macro::textVariable(1), "Feb");
}

TEST(MacroInterpreter, PickRefusesNumbersAndMissingDimensions) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    {
        MacroSession s({{"ALT-P", "PICK", "%1", "months"}});
        s.type("{A-P}");
        // No MONTHS.dix was written here, yet the complaint is about %1: the variable's type is
        // checked before the file is looked for.
        EXPECT_EQ(message(s).substr(0, 28), "string expected at line:  10");
    }
    {
        MacroSession s({{"ALT-P", "PICK", "%A", "nosuch"}});
        s.type("{A-P}");
        // A missing dimension gives three messages in a row, each needing a key, and the macro is
        // over after the last.
        EXPECT_EQ(message(s).substr(0, 26), "file not found: NOSUCH.dix") << s.screenDump();
        s.type("E");
        EXPECT_EQ(message(s).substr(0, 28), "load and save all dimensions");
        s.type("E");
        EXPECT_EQ(message(s).substr(0, 14), "  at line:  10");
        s.type("E");
        EXPECT_FALSE(macro::state().macroRunning);
    }
    {
        // A dimension without elements has nothing to pick: the macro stops there.
        namespace tf = testing_support::table_files;
        tf::writeFile("EMPTY.dix", tf::dixFile({}));
        MacroSession s({{"ALT-P", "PICK", "%A", "empty"}, {"", "SET", "%B", "after"}, {"", "END"}});
        s.type("{A-P}");
        EXPECT_FALSE(macro::state().macroRunning) << s.screenDump();
        // %B is still empty, so the SET after PICK was not reached.
        EXPECT_EQ(macro::textVariable(2), "");
    }
}

// The P keys hold the macro at two points so that the screen can be compared with the cells. At
// the first, [2,1] already holds 6 but nothing is drawn, though the question itself still appears;
// at the second, after BORD ON, the 6 and the cursor cell [3,1] are on the screen.
TEST(MacroInterpreter, WithTheDisplayOffTheWorksheetIsDrawnOnlyWhenItComesBackOn) {
    MacroSession s({{"ALT-B", "BORD", "OFF"}, {"", "KEYS", "'5'D'6'DP"}, {"", "BORD", "ON"}, {"", "KEYS", "P"}, {"", "END"}});
    s.type("{A-B}");
    EXPECT_EQ(message(s), "Do you want to continue? - Press Y/N.");
    EXPECT_EQ(cellAt(2, 1), "6.000000");
    EXPECT_EQ(testing_support::trimmed(testing_support::screenCell(s, 1, 1)), "");
    EXPECT_EQ(testing_support::trimmed(testing_support::screenCell(s, 2, 1)), "");
    EXPECT_EQ(trimRight(s.row(23)).substr(0, 1), "");  // nor the cell line
    s.type("'y'");
    EXPECT_EQ(message(s), "Do you want to continue? - Press Y/N.");
    EXPECT_EQ(testing_support::trimmed(testing_support::screenCell(s, 2, 1)), "6");
    EXPECT_EQ(trimRight(s.row(23)).substr(0, 5), "[3,1]");
    s.type("'y'");
    EXPECT_FALSE(macro::state().macroRunning);
}

TEST(MacroInterpreter, AMacroThatEndsInAMenuLeavesTheMenuDrawn) {
    // The empty literal after F3 clears the bottom rows and shows PLEASE WAIT, inside the menu.
    MacroSession s({{"ALT-R", "KEYS", "3''"}, {"", "END"}});
    s.type("3");
    // The menu is opened by hand first and its two rows are kept as the expected picture, so the
    // test doesn't depend on the menu's wording.
    std::string title = s.row(24), bar = s.row(25);
    s.type("E");
    s.type("{A-R}");
    EXPECT_FALSE(macro::state().macroRunning);
    EXPECT_EQ(s.row(24), title);
    EXPECT_EQ(s.row(25), bar);
}

// The question overwrites row 24, where the title stood, so a "yes" has to draw the title again
// and not merely wait for a key.
TEST(MacroInterpreter, AfterTheContinueQuestionMenusAndPromptsShowTheirTitleAgain) {
    const struct {
        const char* command;
        const char* title;
    } cases[] = {{"MENU", "Pick one"}, {"INPN", "how many?"}};
    for (const auto& c : cases) {
        // One set of lines serves both commands: MENU uses the item and the MEND, while INPN stays
        // at its prompt until "n" ends the macro and doesn't reach them.
        MacroSession s({{"ALT-Q", c.command, std::string(c.command) == "MENU" ? "Pick one" : "%1",
                         std::string(c.command) == "MENU" ? "" : "how many?"},
                        {"a", "END"},
                        {"", "MEND"}});
        s.type("{A-Q}");
        EXPECT_EQ(message(s).substr(0, std::string(c.title).size()), c.title);
        s.type("E");
        EXPECT_EQ(message(s), "Do you want to continue? - Press Y/N.");
        s.type("'y'");
        EXPECT_EQ(message(s).substr(0, std::string(c.title).size()), c.title) << c.command;
        s.type("E 'n'");
        EXPECT_FALSE(macro::state().macroRunning);
    }
}

// LEARN stands at columns 70 to 75 of row 24, over the title of whichever screen is showing.
// Switching learn mode off has to blank those six columns at the main menu as well, where the
// worksheet the recording started in has been left.
TEST(MacroInterpreter, LearnModeSwitchedOffAtTheMainMenuLeavesNoMarkOnTheTitle) {
    MacroSession s({});
    s.type("{A-F1} E 'y'");  // leaving the worksheet is asked about while learning too
    ASSERT_EQ(shell::workMode(), shell::MAIN_MENU) << s.screenDump();
    EXPECT_EQ(s.text(24, 70, 6), "LEARN ");
    s.type("{A-F1}");
    EXPECT_FALSE(macro::state().learnMode);
    EXPECT_EQ(s.text(24, 70, 6), "      ");
}

}  // namespace
