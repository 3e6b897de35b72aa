// The BIOS key translation and the key reader's rules.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "console/keyboard.h"
#include "console/messages.h"
#include "console/screen.h"
#include "platform/headless_backend.h"
#include "shell/program_state.h"

namespace {
// Checks how a BIOS scan code and character pair becomes a key code, and how getKey then reshapes
// that code for digits, Alt letters, movement keys typed ahead and Num Lock. A fixture test queues
// keys or shift states on the headless backend, calls getKey and reads the result back from
// lastKey. The console keeps that result as shared state, so each read must be looked at before
// the next one. The translation table needs no backend, because translateKey is handed its pair
// directly.
struct KeyboardTest : ::testing::Test {
    platform::HeadlessBackend backend;
    void SetUp() override {
        console::setBackend(&backend);
        shell::resetProgramState(size_t(1) << 20);
    }
    void TearDown() override {
        shell::installHooks();  // a test may have taken the macro hooks away
        // The backend is a member of the fixture and dies with it, so the console must let go of
        // its pointer first.
        console::setBackend(nullptr);
    }
};
}  // namespace

TEST(KeyTranslation, BiosPairsToKeyCodes) {
    using enum console::KeyCode;
    // Each row gives scan code, character byte, expected key code and expected character. The
    // character byte can change the meaning of a scan code: 0x48 with '8' is a character, 0x48
    // with 0 is Up. Rows 0x54 to 0x71 expect the scan code less 64, so 84 gives 20 and 113 gives
    // 49. Alt with a key that is no letter, such as 0x1A, still gives K_ALT_LETTER, with a blank
    // as its character.
    struct Case { uint8_t scan, ch, key, outChar; } cases[] = {
        {0x1E, 'a', K_CHAR, 'a'},        {0x02, '1', K_CHAR, '1'},          {0x1C, 0x0D, K_ENTER, 0x0D},
        {0x01, 0x1B, K_ESC, 0x1B},       {0x0E, 0x08, K_BACKSPACE, 0x08},   {0x0F, 0x09, K_TAB, 0x09},
        {0x0F, 0x00, K_BACKTAB, 0},      {0x3B, 0, K_F1, 0},                {0x44, 0, K_F10, 0},
        {0x54, 0, 20, 0},                {0x5D, 0, 29, 0},                  {0x5E, 0, 30, 0},
        {0x67, 0, 39, 0},                {0x68, 0, 40, 0},                  {0x71, 0, 49, 0},
        {0x48, 0, K_UP, 0},              {0x50, 0, K_DOWN, 0},              {0x4B, 0, K_LEFT, 0},
        {0x4D, 0, K_RIGHT, 0},           {0x47, 0, K_HOME, 0},              {0x4F, 0, K_END, 0},
        {0x49, 0, K_PGUP, 0},            {0x51, 0, K_PGDN, 0},              {0x52, 0, K_INS, 0},
        {0x53, 0, K_DEL, 0},             {0x73, 0, K_CTRL_LEFT, 0},         {0x74, 0, K_CTRL_RIGHT, 0},
        {0x76, 0, K_CTRL_PGDN, 0},       {0x84, 0, K_CTRL_PGUP, 0},         {0x75, 0, K_CTRL_END, 0},
        {0x10, 0, K_ALT_LETTER, 'Q'},    {0x32, 0, K_ALT_LETTER, 'M'},      {0x1A, 0, K_ALT_LETTER, ' '},
        {0x48, '8', K_CHAR, '8'},        {0x53, '.', K_CHAR, '.'},          {0x00, 0x82, K_CHAR, 0x82},
        {0x1E, 0xE9, K_CHAR, 0xE9},      {0x4C, 0, K_NONE, 0},              {0x1D, 0, K_ALT_LETTER, ' '},
        {0x78, 0, K_NONE, 0},            {0x90, 0, K_NONE, 0},              {0x2E, 0x03, K_CHAR, 0x03},
    };
    for (const Case& c : cases) {
        console::translateKey({c.scan, c.ch});
        // The casts make the stream print numbers; a uint8_t would come out as a character.
        EXPECT_EQ(console::lastKey(), c.key) << std::hex << int(c.scan) << "/" << int(c.ch);
        EXPECT_EQ(console::lastChar(), c.outChar) << std::hex << int(c.scan) << "/" << int(c.ch);
    }
}

TEST_F(KeyboardTest, GetKeyDigitsAltLettersAndAltF1) {
    // translateKey alone calls '1' a K_CHAR; getKey refines it to K_DIGIT, whichever scan code
    // brought it.
    struct Case { console::BiosKey key; uint8_t code; } cases[] = {
        {{0x02, '1'}, console::K_DIGIT}, {{0x1E, 'a'}, console::K_CHAR}, {{0x48, '8'}, console::K_DIGIT},
        {{0x48, 0}, console::K_UP},      {{0x10, 0}, console::K_REFRESH}, {{0x68, 0}, console::K_REFRESH},
    };
    for (const Case& c : cases) {
        backend.pushKey(c.key);
        console::getKey();
        EXPECT_EQ(console::lastKey(), c.code) << int(c.key.scan);
    }
}

TEST_F(KeyboardTest, SurplusMovementKeysAreDropped) {
    // Three Downs typed ahead move once.
    for (int i = 0; i < 3; ++i) backend.pushKey({0x50, 0});
    console::getKey();
    EXPECT_EQ(console::lastKey(), console::K_DOWN);
    EXPECT_EQ(backend.queued(), 0u);
    // Only the same movement key behind it drops one (auto-repeat); a burst of other keys, a script's or
    // a paste's, loses nothing: "12 Down 30 Down" sent at once is all there. Home and characters never drop.
    for (console::BiosKey k : std::vector<console::BiosKey>{{0x49, 0}, {0x47, 0}, {0x47, 0}, {0x02, '1'}, {0x50, 0},
                                                           {0x04, '3'}, {0x50, 0}, {0x1E, 'a'}})
        backend.pushKey(k);
    std::vector<uint8_t> seen;
    for (int i = 0; i < 8; ++i) {
        console::getKey();
        seen.push_back(console::lastKey());
    }
    EXPECT_EQ(seen, (std::vector<uint8_t>{console::K_PGUP, console::K_HOME, console::K_HOME, console::K_DIGIT,
                                          console::K_DOWN, console::K_DIGIT, console::K_DOWN, console::K_CHAR}));
}

TEST_F(KeyboardTest, PasteOfOneLineIsTypedOtherwiseOneKey) {
    // One line without tabs (a last line end aside): its characters, none dropped.
    backend.pushPaste("ab 1\n");
    std::string typed;
    for (int i = 0; i < 4; ++i) {
        console::getKey();
        typed.push_back(char(console::lastChar()));
    }
    EXPECT_EQ(typed, "ab 1");
    EXPECT_EQ(console::lastKey(), console::K_DIGIT);
    // Tabs or line breaks: one K_PASTE with the text.
    backend.pushPaste("1\t2\r\n3\t4");
    console::getKey();
    EXPECT_EQ(console::lastKey(), console::K_PASTE);
    EXPECT_EQ(console::pastedText(), "1\t2\r\n3\t4");
}

TEST_F(KeyboardTest, NumLockChangeIsARefreshAndIndicatorsFollow) {
    backend.setShiftState(console::NUM_LOCK);
    console::getKey();
    EXPECT_EQ(console::lastKey(), console::K_REFRESH);
    EXPECT_EQ(console::rowText(1, 1, 4), " N  ");
    // A key already waiting is read first; the change is reported while waiting.
    backend.setShiftState(0);
    backend.pushKey({0x1E, 'a'});
    console::getKey();
    EXPECT_EQ(console::lastKey(), console::K_CHAR);
    console::getKey();
    EXPECT_EQ(console::lastKey(), console::K_REFRESH);
    // Caps and ScrollLock only redraw the indicators.
    backend.setShiftState(console::CAPS_LOCK | console::SCROLL_LOCK);
    EXPECT_THROW(console::getKey(), console::InputEnded);
    EXPECT_EQ(console::rowText(1, 1, 4), "C S ");
}

TEST_F(KeyboardTest, WithoutMacroHooksTheKeyboardIsReadAsWhenNoMacroRuns) {
    console::setMacroHooks({});
    EXPECT_FALSE(console::macroRunning());
    EXPECT_FALSE(console::learnMode());
    console::setMacroRunning(true);  // nothing to mark
    EXPECT_FALSE(console::macroRunning());
    // Alt letters start nothing and Alt-F1 learns nothing: both are redraw requests.
    backend.pushKey({0x10, 0});
    backend.pushKey({0x68, 0});
    backend.pushKey({0x1E, 'a'});
    for (uint8_t expected : {console::K_REFRESH, console::K_REFRESH, console::K_CHAR}) {
        console::getKey();
        EXPECT_EQ(console::lastKey(), expected);
    }
    // The question waits for the user's answer instead of answering yes by itself.
    backend.setAutoKey({0x31, 'n'});
    // The answer is an automatic key because a question discards keys typed ahead of it.
    EXPECT_FALSE(console::askYesNo("continue"));
}

// While a macro runs, the keys waiting are taken ahead (so that Esc can be counted) and every read still
// gets them, in order; three Esc keys within a second make one break, and are spent.
TEST_F(KeyboardTest, KeysTakenAheadWhileAMacroRunsAreReadInOrderAndThreeEscsMakeABreak) {
    console::MacroHooks hooks;
    hooks.macroRunning = [] { return true; };
    console::setMacroHooks(hooks);
    backend.pushKeys({{0x1E, 'a'}, {0x01, 0x1B}, {0x30, 'b'}});
    console::lookAhead();
    EXPECT_EQ(backend.queued(), 0u);
    EXPECT_TRUE(console::keyAvailable());
    EXPECT_FALSE(console::takeEscapeBurst()) << "one Esc";
    backend.pushKeys({{0x01, 0x1B}, {0x01, 0x1B}, {0x2E, 'c'}});
    console::readRawKey();
    EXPECT_EQ(console::lastChar(), 'a');
    console::readRawKey();
    EXPECT_EQ(console::lastKey(), console::K_ESC);
    console::readRawKey();
    EXPECT_EQ(console::lastChar(), 'b');
    // The two Esc keys still in the backend are taken ahead by the next look.
    std::this_thread::sleep_for(console::INTERRUPT_CHECK_INTERVAL * 2);
    console::lookAhead();
    EXPECT_TRUE(console::takeEscapeBurst());
    EXPECT_FALSE(console::takeEscapeBurst()) << "spent";
    console::readRawKey();
    EXPECT_EQ(console::lastChar(), 'c') << "the Esc keys of the break are not read";
    EXPECT_FALSE(console::keyAvailable());
    // flushKeys empties what was taken ahead too.
    backend.pushKeys({{0x1E, 'a'}});
    std::this_thread::sleep_for(console::INTERRUPT_CHECK_INTERVAL * 2);
    console::lookAhead();
    console::flushKeys();
    EXPECT_FALSE(console::keyAvailable());
}
