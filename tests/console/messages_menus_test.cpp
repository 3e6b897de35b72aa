// Messages, questions, the Esc check and function-key menus on the headless backend.
#include <gtest/gtest.h>

#include <thread>

#include "base/arena.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/pick_list.h"
#include "console/screen.h"
#include "macro/macro_state.h"
#include "platform/headless_backend.h"
#include "sheet/worksheet_state.h"
#include "shell/program_state.h"

namespace {
const console::BiosKey ESC{0x01, 0x1B}, ENTER{0x1C, 0x0D}, F1{0x3B, 0}, F3{0x3D, 0}, F7{0x41, 0};
console::BiosKey ch(char c) { return console::BiosKey{0x10, uint8_t(c)}; }

struct ConsoleTest : ::testing::Test {
    platform::HeadlessBackend backend;
    void SetUp() override {
        console::setBackend(&backend);
        shell::resetProgramState(size_t(1) << 20);
        sheet::setRecalcNeeded(false);
    }
    void TearDown() override {
        macro::resetMacros();
        console::setBackend(nullptr);
    }
    static std::string textAt(int row, int col, int n) { return console::rowText(row, col, col + n - 1); }
    void keys(std::initializer_list<console::BiosKey> ks) {
        for (console::BiosKey k : ks) backend.pushKey(k);
    }
};
}  // namespace

TEST_F(ConsoleTest, MessageCoversLongTextAndFlushesTypeAhead) {
    std::string text(70, 'm');
    backend.setAutoKey(ESC);
    keys({ch('a'), ch('b')});  // typed before the message: discarded
    console::showMessage(text);
    EXPECT_EQ(backend.queued(), 0u);
    EXPECT_EQ(backend.bells(), 1);
    // Row 24 is cleared afterwards; the last frame shown while waiting held the message.
    EXPECT_EQ(console::rowText(24), std::string(80, ' '));
    const console::Cell* shown = backend.presented();
    std::string row;
    for (int c = 0; c < 80; ++c) row.push_back(char(shown[23 * 80 + c].ch));
    EXPECT_EQ(row, std::string(58, 'm') + "press any key to go on");
    EXPECT_EQ(shown[23 * 80].attr, 0x70);
}

TEST_F(ConsoleTest, MessagesOffOrGraphShownReturnAtOnce) {
    console::setMessagesOn(false);
    console::showMessage("quiet");  // no key is queued: waiting would throw
    console::setMessagesOn(true);
    console::setGraphOnScreen(true);
    console::showMessage("quiet");
    console::setGraphOnScreen(false);
    EXPECT_EQ(backend.bells(), 0);
}

TEST_F(ConsoleTest, PleaseWaitBlinks) {
    console::showPleaseWait();
    EXPECT_EQ(textAt(24, 1, 12), "PLEASE WAIT ");
    EXPECT_EQ(console::cellAt(24, 1).attr, 0xF0);
}

TEST_F(ConsoleTest, YesNoQuestion) {
    // Keys typed before the question are flushed; Enter and other keys beep.
    backend.setAutoKeys({ENTER, ch('x'), ch('Y')});
    keys({ch('y')});
    EXPECT_TRUE(console::askYesNo("exit worksheet"));
    EXPECT_EQ(textAt(24, 1, 44), "Do you want to exit worksheet? - Press Y/N. ");
    EXPECT_EQ(console::cellAt(24, 1).attr, 0x0F);
    EXPECT_EQ(backend.bells(), 2);
    EXPECT_EQ(backend.questionBells(), 1);
    backend.setAutoKey(ch('N'));
    EXPECT_FALSE(console::askYesNo("x"));
    // A question too long for the line is cut to 80 characters.
    (void)console::askYesNo(std::string(100, 'q'));  // only the question line is looked at
    EXPECT_EQ(textAt(24, 66, 15), std::string(15, 'q'));
    // A macro answers yes without showing anything.
    console::writeLine("", 0, 24);
    macro::setMacroRunning(true);
    EXPECT_TRUE(console::askYesNo("continue"));
    macro::setMacroRunning(false);
    EXPECT_EQ(console::rowText(24), std::string(80, ' '));
    // In learn mode the user answers (a yes by itself could throw work away).
    macro::startLearning();
    EXPECT_FALSE(console::askYesNo("continue"));
    EXPECT_EQ(textAt(24, 1, 37), "Do you want to continue? - Press Y/N.");
}

TEST_F(ConsoleTest, CheckInterruptAsksOnEscOnly) {
    EXPECT_TRUE(console::checkInterrupt());
    keys({ch('a'), ch('b')});
    console::rearmInterruptCheck();  // each check here asks the keyboard, as the first after a key read
    EXPECT_TRUE(console::checkInterrupt());
    EXPECT_EQ(backend.queued(), 0u);
    // Esc asks "continue" even while a macro runs; the macro mark comes back afterwards.
    macro::setMacroRunning(true);
    keys({ESC});
    backend.setAutoKey(ch('n'));
    console::rearmInterruptCheck();
    EXPECT_FALSE(console::checkInterrupt());
    EXPECT_TRUE(macro::state().macroRunning);
    EXPECT_EQ(backend.questionBells(), 1);
    macro::setMacroRunning(false);
    // With a graph shown, Esc stops without a question.
    console::setGraphOnScreen(true);
    keys({ESC});
    console::rearmInterruptCheck();
    EXPECT_FALSE(console::checkInterrupt());
    console::setGraphOnScreen(false);
    EXPECT_EQ(backend.questionBells(), 1);
}

// The keyboard is asked at most once in each interval, so that a check per cell costs a clock read;
// the first check after a key was read asks at once, and an Esc is seen once the interval is over.
TEST_F(ConsoleTest, CheckInterruptAsksTheKeyboardAtMostOncePerInterval) {
    console::rearmInterruptCheck();
    EXPECT_TRUE(console::checkInterrupt());
    keys({ESC});
    backend.setAutoKey(ch('n'));
    EXPECT_TRUE(console::checkInterrupt());  // within the interval: the Esc waits
    EXPECT_EQ(backend.queued(), 1u);
    std::this_thread::sleep_for(console::INTERRUPT_CHECK_INTERVAL * 2);
    EXPECT_FALSE(console::checkInterrupt());
    EXPECT_EQ(backend.questionBells(), 1);
    keys({ESC});
    console::getKey();  // a key read: the next check asks at once
    keys({ESC});
    EXPECT_FALSE(console::checkInterrupt());
}

TEST_F(ConsoleTest, MenuChoosesOnlyLabelledItems) {
    // A bar of 16 characters has two items: F3 beeps.
    keys({F3, {0x10, 'q'}, F1});
    EXPECT_EQ(console::chooseFromMenu("..lines ..colmns", "INSERT "), console::K_F1);
    EXPECT_EQ(backend.bells(), 2);
    EXPECT_EQ(textAt(25, 1, 16), " 1lines  2colmns");
    keys({ESC});
    EXPECT_EQ(console::chooseFromMenu("..lines ..colmns", "INSERT "), console::K_ESC);
    // The digit of a key number chooses as its key does: 3 beeps here too, 2 is F2, 0 is F10.
    backend.resetBells();
    keys({{0x04, '3'}, {0x03, '2'}});
    EXPECT_EQ(console::chooseFromMenu("..lines ..colmns", "INSERT "), console::K_F2);
    EXPECT_EQ(backend.bells(), 1);
    keys({{0x0B, '0'}});
    EXPECT_EQ(console::chooseFromMenu("..wrksht..tables..dimens..      ..      ..      ..files ..      ..global..help  ",
                                      "MAIN"),
              console::K_F10);
}

TEST_F(ConsoleTest, TitleLineIndicators) {
    arena::initArena(8 * 1024 + 64 * 16 * 2);
    while (arena::freeKB() > 5) (void)arena::allocLow(16);
    sheet::setRecalcNeeded(true);
    console::drawTitle("WORKSHEET: ");
    EXPECT_EQ(textAt(24, 77, 4), "  5k");
    EXPECT_EQ(textAt(24, 70, 6), "RECALC");
    EXPECT_EQ(console::cellAt(24, 70).attr, 0x0F);
    macro::startLearning();
    console::drawTitle("WORKSHEET: ");
    EXPECT_EQ(textAt(24, 70, 6), "LEARN ");
}

TEST_F(ConsoleTest, ArrowLabelsWithNumLock) {
    backend.setShiftState(console::NUM_LOCK);
    console::drawBar("..b&w   ..color ..herc  ");
    // All ten key numbers are drawn even though the bar has three items.
    EXPECT_EQ(textAt(25, 1, 48), " 1b&w    2color  3herc   4       5       6      ");
    EXPECT_EQ(textAt(25, 49, 4), " 7  ");
    EXPECT_EQ(textAt(25, 73, 8), " 0  -\x10  ");
    // F7 is still matched against the bar itself: beyond its items it beeps.
    keys({F7, ESC});
    EXPECT_EQ(console::chooseFromMenu("..b&w   ..color ..herc  ", "PICK VIDEO TYPE"), console::K_ESC);
    EXPECT_EQ(backend.bells(), 1);
    // Learn mode hides the labels; drawArrowLabels shows them whatever the mode.
    macro::startLearning();
    console::drawBar("..b&w   ");
    EXPECT_EQ(textAt(25, 49, 32), std::string(32, ' '));
    console::drawArrowLabels();
    EXPECT_EQ(textAt(25, 57, 8), " 8  \x19   ");
}

TEST_F(ConsoleTest, ChooseAndRunRunsTheBoundOperation) {
    static int ran;
    ran = 0;
    keys({{0x3C, 0}});
    console::chooseAndRun("..horiz ..vert  ..clear ", "SPLIT WINDOWS", [](void*) { ran = 1; }, [](void*) { ran = 2; },
                 [](void*) { ran = 3; });
    EXPECT_EQ(ran, 2);
    keys({ESC});
    console::chooseAndRun("..horiz ..vert  ..clear ", "SPLIT WINDOWS", [](void*) { ran = 1; }, nullptr, nullptr);
    EXPECT_EQ(ran, 2);
}

TEST(ScreenWrites, LimitsOfWriteTextAndFill) {
    platform::HeadlessBackend backend;
    console::setBackend(&backend);
    console::initConsole();
    console::clearScreen();
    console::writeText(std::string(81, 'x'), 0, 81, 3, 1);
    EXPECT_EQ(console::rowText(3), std::string(80, ' '));
    console::fill('z', 0, 160 + 80, 22, 1);
    console::fill(' ', 0, 160, 23, 1);
    EXPECT_EQ(console::rowText(22), std::string(80, 'z'));
    EXPECT_EQ(console::rowText(23), std::string(80, ' '));
    EXPECT_EQ(console::rowText(24), std::string(80, ' '));
    // Writing past the last cell stops there.
    console::fill('w', 1, 500, 25, 1);
    EXPECT_EQ(console::rowText(25), std::string(80, 'w'));
    console::setAttributes(2, 3, 25, 78);
    EXPECT_EQ(console::cellAt(25, 79).attr, 0x0F);
    EXPECT_EQ(console::cellAt(25, 79).ch, 'w');
}

TEST_F(ConsoleTest, InitConsoleLeavesAFreshConsole) {
    // What a run can leave behind: an open videoOff bracket, End mode, a graph, messages off, a key, a
    // text in the editor, a pick list with a selection, a file type.
    console::writeLine("left over", console::A_REVERSE, 5);
    console::setCursor(23, 40);
    console::videoOff();
    console::setEndModeShown(true);
    console::setGraphOnScreen(true);
    console::setMessagesOn(false);
    console::setKey(console::K_F3, 0);
    console::setEditText("typed");
    console::setEditCursor(6);
    console::setInsertMode(true);
    console::setEditPreview("[1,1]");
    console::buildPickList('Q');
    console::selectPickItem(3);
    console::setUtilityFileType("txt");
    console::initConsole();

    const console::ScreenState& s = console::screen();
    EXPECT_EQ(s.videoOffDepth, 0);
    EXPECT_FALSE(s.endModeShown);
    EXPECT_FALSE(s.graphOnScreen);
    EXPECT_EQ(console::cellAt(5, 1).ch, 0);
    EXPECT_EQ(console::cursor().row, 1);
    EXPECT_EQ(console::cursor().col, 1);
    EXPECT_FALSE(console::cursor().big);
    EXPECT_TRUE(console::messagesOn());
    EXPECT_EQ(console::lastKey(), console::K_NONE);
    const console::LineEditorState& e = console::lineEditor();
    EXPECT_EQ(e.editBuffer.length(), 0);
    EXPECT_EQ(e.editCursor, 1);
    EXPECT_EQ(e.editMax, 72);
    EXPECT_FALSE(e.insertMode);
    EXPECT_EQ(e.editPreview.length(), 0);
    const console::PickListState& p = console::pickList();
    EXPECT_EQ(p.itemCount, -1);
    EXPECT_EQ(p.selected, 0);
    EXPECT_EQ(p.utilityFileType.length(), 0);
    // The bracket left open no longer holds the picture back.
    console::writeText("x", console::A_NORMAL, 1, 1);
    console::flushScreen();
    EXPECT_EQ(backend.presented()[0].ch, 'x');
}
