// Help where the user is: F10 in a menu, at a prompt, in the formula editor, in EDIT CELL and in the
// worksheet opens the page of that place and Esc gives the place back as it was; and the viewer's
// search lists the pages that hold a word as links.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "help/help_viewer.h"
#include "help/shipped_pages.h"
#include "macro/macro_session.h"
#include "support/scratch_dir.h"
#include "support/session.h"

using testing_support::Session;
using testing_support::trimRight;

namespace {

class ContextHelp : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        help_pages::copyHelpFilesHere();
    }
    testing_support::ScratchDir scratch;
};

std::string titleOf(const std::string& key) { return help_pages::pageLines(key).at(0); }

TEST_F(ContextHelp, F10OpensThePageOfFivePlacesAndEscGivesThePlaceBack) {
    struct Place {
        const char* what;
        const char* keys;
        const char* page;
    };
    const Place places[] = {
        {"the MODIFY menu", "3", "MOD"},
        {"the prompt of insert lines", "3 1 1", "INS"},
        {"the formula editor", "1", "FIM"},
        {"EDIT CELL", "9", "EDT"},
        {"the file prompt of a save", "2 2 1", "SAV"},
        {"the worksheet", "", "WKS"},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        Session s;
        s.type(std::string("1 '12' D U ") + p.keys);
        std::string before = s.screenDump();
        s.type("0");
        EXPECT_EQ(trimRight(s.row(2)), titleOf(p.page)) << s.screenDump();
        s.type("H");  // on to the first page, as from anywhere in help
        EXPECT_EQ(trimRight(s.row(2)), titleOf("IDX"));
        s.type("E");
        EXPECT_EQ(s.screenDump(), before);
        EXPECT_EQ(s.bells(), 0);
    }
}

// At the main menu F10 is its help item: the first page, as ever. In a macro's keys F10 does what it
// did before there was context help: a blank item beeps.
TEST_F(ContextHelp, TheMainMenuAndMacrosKeepF10AsItWas) {
    {
        Session s;
        s.type("0");
        EXPECT_EQ(trimRight(s.row(2)), titleOf("IDX"));
        s.type("E 1");
        testing_support::putLine(1, 1, {"ALT-Q", "KEYS", "3 0 E"});
        testing_support::putLine(2, 2, {"END"});
        s.type("{A-q}");
        EXPECT_EQ(s.bells(), 1) << s.screenDump();
        EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
    }
    EXPECT_EQ(help::pageForPlace("MODIFY", ""), "MOD");
    EXPECT_EQ(help::pageForPlace("WORKSHEET: budget", "go to cell in line "), "WKS");
    EXPECT_EQ(help::pageForPlace("TITLE FRAME ", ""), "TTL");
    EXPECT_EQ(help::pageForPlace("no such menu", ""), "IDX");
}

TEST_F(ContextHelp, TheSearchListsThePagesThatHoldAWord) {
    std::vector<std::string> keys = help::pagesHolding("SUM");
    ASSERT_GE(keys.size(), 5u);
    for (const char* k : {"GS1", "FST", "FRM"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << k;
    Session s;
    s.type("0 '/'");
    EXPECT_EQ(trimRight(s.row(25)), "search help for:");
    s.type("'sum' /");
    EXPECT_EQ(trimRight(s.row(2)).substr(0, 22), "PAGES THAT HOLD \"sum\" ");
    EXPECT_NE(
        trimRight(s.row(2)).find("1-" + std::to_string(keys.size()) + " of " + std::to_string(keys.size())),
        std::string::npos);
    // One link a line, in index order, the first highlighted: Enter opens it, Esc comes back.
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string line = trimRight(s.row(int(i) + 3));
        EXPECT_EQ(line.substr(line.size() - 4), "<" + keys[i]);
        std::string title = testing_support::trimmed(titleOf(keys[i]));
        EXPECT_EQ(line.substr(2, title.size()), title);
    }
    EXPECT_EQ(s.attr(3, 1), 0x70);
    s.type("/");
    EXPECT_EQ(trimRight(s.row(2)), titleOf(keys[0]));
    s.type("E");
    EXPECT_EQ(trimRight(s.row(2)).substr(0, 15), "PAGES THAT HOLD");
    // The results fit on one page here: PgDn and PgUp beep.
    s.type("d u");
    EXPECT_EQ(s.bells(), 2);
    s.type("E");
    EXPECT_EQ(trimRight(s.row(2)), titleOf("IDX"));
    // A word no page holds is said so; the page stays.
    s.type("'/' 'zqxj' /");
    EXPECT_EQ(s.text(24, 1, 25), "no help page holds: zqxj ");
    s.type("'x'");
    EXPECT_EQ(trimRight(s.row(2)), titleOf("IDX"));
}

TEST_F(ContextHelp, ManyResultsArePagedThrough) {
    size_t n = help::pagesHolding("the").size();
    ASSERT_GT(n, 23u);
    Session s;
    s.type("0 '/' 'the' /");
    EXPECT_NE(trimRight(s.row(2)).find("1-23 of " + std::to_string(n)), std::string::npos) << s.screenDump();
    s.type("d");
    EXPECT_NE(trimRight(s.row(2)).find("24-"), std::string::npos) << s.screenDump();
    s.type("u");
    EXPECT_NE(trimRight(s.row(2)).find("1-23 of "), std::string::npos);
    EXPECT_EQ(s.bells(), 0);
}

}  // namespace
