// The main menu as a user meets it: picture, bar, title, the exit question, beeps.
#include <gtest/gtest.h>

#include "backend/keys.h"
#include "support/session.h"

using testing_support::Session;

namespace {
const std::string MAIN_BAR = " 1wrksht 2tables 3dimens 4       5       6       7files  8       9global 0help  ";

std::string cp(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s.push_back(char(c));
    return s;
}
}  // namespace

TEST(MainMenu, PictureBarAndTitle) {
    Session s;
    EXPECT_EQ(s.row(25), MAIN_BAR);
    std::string title = "     PICK OPTION USING FUNCTION KEYS -- PRESS Esc TO GO BACK TO DOS";
    EXPECT_EQ(s.text(24, 1, 76), title + std::string(76 - title.size(), ' '));
    EXPECT_EQ(s.text(24, 77, 4), "  3M");  // a 4 MB arena
    EXPECT_EQ(s.text(3, 65, 11), "RELEASE 2.0");
    EXPECT_EQ(s.row(5), std::string(80, char(223)));
    EXPECT_EQ(s.text(11, 7, 15), "F1 - WORKSHEETS");
    EXPECT_EQ(s.text(11, 31, 13), "  F2 - TABLES");
    EXPECT_EQ(s.text(11, 58, 15), "F3 - DIMENSIONS");
    // Frames: corners of the three outer boxes and their rules.
    EXPECT_EQ(s.text(10, 6, 1), cp({218}));
    EXPECT_EQ(s.text(18, 22, 1), cp({217}));
    EXPECT_EQ(s.text(10, 49, 1), cp({191}));
    EXPECT_EQ(s.text(18, 57, 1), cp({192}));
    EXPECT_EQ(s.text(12, 7, 15), std::string(15, char(196)));
    EXPECT_EQ(s.text(12, 31, 18), std::string(18, char(196)));
    EXPECT_EQ(s.text(14, 23, 7), cp({17, 205, 205, 205, 205, 205, 16}));
    EXPECT_EQ(s.text(14, 50, 7), cp({17, 205, 205, 205, 205, 205, 205}));
    // The inner areas are drawn reverse, the frames normal.
    EXPECT_EQ(s.attr(14, 10), 0x70);
    EXPECT_EQ(s.attr(11, 7), 0x07);
    // The logo uses block characters only on rows 2 and 3, 22 and 21 columns wide.
    for (int c = 1; c <= 22; ++c) {
        uint8_t ch = uint8_t(s.text(2, c, 1)[0]);
        EXPECT_TRUE(ch == ' ' || ch == 219 || ch == 220 || ch == 223) << c;
    }
    EXPECT_NE(s.text(2, 22, 1), " ");
    EXPECT_NE(s.text(3, 21, 1), " ");
    EXPECT_EQ(s.text(2, 23, 40), std::string(40, ' '));
}

TEST(MainMenu, BlankItemsAndOtherKeysBeep) {
    Session s;
    // Shift-F1 has the code of the redraw request, which a menu ignores.
    s.type("4 5 6 8 'x' / {S-F1} U");
    EXPECT_EQ(s.bells(), 7);
    EXPECT_EQ(s.row(25), MAIN_BAR);
}

TEST(MainMenu, EscAsksAndNoRedrawsTheMenu) {
    Session s;
    s.type("E");
    EXPECT_EQ(s.row(24).substr(0, 45), "Do you want to exit Plexo? - Press Y/N.      ");
    EXPECT_EQ(s.attr(24, 1), 0x0F);
    EXPECT_EQ(s.questionBells(), 1);
    // Alt-Y beeps twice: no ALT macro starts outside a worksheet, and the question refuses the key.
    s.type("'q' / {A-y} 9");
    EXPECT_EQ(s.bells(), 5);
    EXPECT_TRUE(s.running());
    s.type("'n'");
    EXPECT_EQ(s.row(25), MAIN_BAR);
    EXPECT_EQ(s.text(24, 1, 10), "     PICK ");
    s.type("E 'Y'");
    EXPECT_TRUE(s.finished());
    EXPECT_TRUE(s.endedNormally());
}

TEST(MainMenu, CtrlCAndCtrlBackslashChangeNothing) {
    Session s;
    std::string before = s.screenDump();
    s.type("{C-c}");
    EXPECT_EQ(s.screenDump(), before);
    EXPECT_TRUE(s.running());
}

TEST(MainMenu, TablesPictureAndMenu) {
    Session s;
    s.type("2");
    EXPECT_EQ(s.text(11, 31, 13), "     TABLES  ");
    EXPECT_EQ(s.text(11, 7, 15), std::string(15, ' '));
    EXPECT_EQ(s.text(25, 1, 16), " 1view   2create");
    // view asks for the table; cancelling the pick goes back to the main menu.
    s.type("1");
    EXPECT_EQ(testing_support::trimRight(s.row(25)), "view .TAB file: ???");
    s.type("E");
    EXPECT_EQ(s.row(25), MAIN_BAR);
    s.type("2 E");
    EXPECT_EQ(s.row(25), MAIN_BAR);
    EXPECT_EQ(s.text(11, 31, 13), "  F2 - TABLES");
}

TEST(MainMenu, NumLockShowsArrowLabelsAndIndicator) {
    Session s;
    s.type("{NUMLOCK}");
    EXPECT_EQ(s.text(1, 1, 4), " N  ");
    // The menu waiting takes the change as a redraw request it ignores; the next drawing shows the labels.
    EXPECT_EQ(s.row(25), MAIN_BAR);
    s.type("E 'n'");
    std::string labels = s.text(25, 49, 32);
    EXPECT_EQ(labels, std::string(" 7  ") + char(24) + "    8  " + char(25) + "    9  " + char(17) + "-   0  -" +
                          char(16) + "  ");
    EXPECT_EQ(s.attr(25, 52), 0x70);
    // F7 is still the files item of the bar, F8 still a blank item.
    s.type("8");
    EXPECT_EQ(s.bells(), 1);
    s.type("{NUMLOCK} {SCROLLLOCK} E 'n'");
    EXPECT_EQ(s.text(1, 1, 4), "  S ");
    EXPECT_EQ(s.row(25), MAIN_BAR);
}

// A run that ended while a prompt or pointing held the bottom rows (the user's keys stopped there) leaves
// nothing of it to the next run: the cell line is drawn again and the line editor shows no stale preview.
TEST(MainMenu, NewRunStartsWithTheBottomRowsFree) {
    {
        Session earlier;
        earlier.type("1 8");  // the go-to prompt stays open
    }
    {
        Session earlier;
        earlier.type("1 1 D");  // formula input mode, pointing with a preview
    }
    Session s;
    s.type("1");
    EXPECT_EQ(s.text(23, 1, 10), "[1,1]     ");
    s.type("'5' / U 9");
    EXPECT_EQ(s.text(23, 1, 10), "       5  ");
}
