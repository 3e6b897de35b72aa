// The help viewer on small hand-made help files: paging, links and levels, how pages are built from the
// 512-byte blocks of the text, and help files that are missing or damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "help/help_viewer.h"
#include "support/scratch_dir.h"
#include "support/session.h"

using testing_support::Session;

namespace {

struct Entry {
    int block, position;
    std::string key;
};

std::string indexRecord(int block, int position, const std::string& key) {
    std::string r;
    r.push_back(char(block & 0xFF));
    r.push_back(char(block >> 8));
    r.push_back(char(position & 0xFF));
    r.push_back(char(position >> 8));
    r.push_back(char(key.size()));
    r += key;
    r.resize(8, '\0');
    return r;
}

// An index of the entries, with the "999" end record unless endRecord is false.
std::string indexOf(const std::vector<Entry>& entries, bool endRecord = true) {
    std::string bytes;
    for (const Entry& e : entries) bytes += indexRecord(e.block, e.position, e.key);
    if (endRecord) bytes += indexRecord(1, 1, "999");
    return bytes;
}

// Entries for pages starting at byte offsets of the text.
Entry at(long offset, const std::string& key) { return Entry{int(offset / 512) + 1, int(offset % 512) + 1, key}; }

void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Lines each ended by CR LF.
std::string lines(const std::vector<std::string>& ls) {
    std::string s;
    for (const std::string& l : ls) s += l + "\r\n";
    return s;
}

const std::string PAGE_END = "\x1f\r\n";
const std::string MAIN_TITLE = "     PICK OPTION USING FUNCTION KEYS -- PRESS Esc TO GO BACK TO DOS";

// Screen rows 2..25 hold the page lines 1..24.
std::string pageLine(const Session& s, int line) { return testing_support::trimRight(s.row(line + 1)); }

class HelpViewer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.ok()); }
    void TearDown() override { help::setInstalledDirectories({}); }
    // Three pages, one per entry: "page N" on line 1 and links on lines 2 and 3.
    void threePages(bool endRecord = true) {
        std::string p1 = lines({"page 1", "see <K02 for two", "a line with no link", "and <XYZ, no such key"}) + PAGE_END;
        std::string p2 = lines({"page 2", "on to <K03"}) + PAGE_END;
        std::string p3 = lines({"page 3"}) + PAGE_END;
        writeFile("text.hlp", p1 + p2 + p3 + "\x1a");
        writeFile("ndex.hlp", indexOf({at(0, "K01"), at(long(p1.size()), "K02"),
                                       at(long(p1.size() + p2.size()), "K03")}, endRecord));
    }
    testing_support::ScratchDir scratch;
};

TEST_F(HelpViewer, ShowsEntryOneAndPagesThroughTheIndex) {
    threePages();
    Session s;
    s.type("0");
    EXPECT_EQ(testing_support::trimRight(s.row(1)), "");
    EXPECT_EQ(pageLine(s, 1), "page 1");
    EXPECT_EQ(pageLine(s, 2), "see <K02 for two");
    // The page ends at the 1F line: the rest is blank, the bottom rows too.
    for (int l = 5; l <= 24; ++l) EXPECT_EQ(pageLine(s, l), "") << l;
    // The highlighted line is reverse across the screen, the others normal.
    EXPECT_EQ(s.attr(2, 1), 0x70);
    EXPECT_EQ(s.attr(2, 80), 0x70);
    EXPECT_EQ(s.attr(3, 1), 0x07);
    s.type("u");
    EXPECT_EQ(s.bells(), 1);
    s.type("d d");
    EXPECT_EQ(pageLine(s, 1), "page 3");
    s.type("d");
    EXPECT_EQ(s.bells(), 2);
    s.type("u");
    EXPECT_EQ(pageLine(s, 1), "page 2");
    // Other keys are ignored.
    s.type("'x' 1 T");
    EXPECT_EQ(s.bells(), 2);
    EXPECT_EQ(pageLine(s, 1), "page 2");
    s.type("E");
    EXPECT_EQ(testing_support::trimRight(s.text(24, 1, 70)), MAIN_TITLE);
}

TEST_F(HelpViewer, LinksLevelsAndHome) {
    threePages();
    Session s;
    s.type("0 U");
    EXPECT_EQ(s.bells(), 1);  // up from line 1
    s.type("/");
    EXPECT_EQ(s.bells(), 2);  // line 1 has no link
    s.type("D D /");
    EXPECT_EQ(s.bells(), 3);  // line 3 neither
    s.type("D /");
    EXPECT_EQ(s.bells(), 4);  // a key the index does not hold
    s.type("U U /");
    EXPECT_EQ(pageLine(s, 1), "page 2");
    EXPECT_EQ(s.attr(2, 1), 0x70);  // a new level starts on line 1
    s.type("D /");
    EXPECT_EQ(pageLine(s, 1), "page 3");
    // Back through the levels, each with its highlight where it was.
    s.type("E");
    EXPECT_EQ(pageLine(s, 1), "page 2");
    EXPECT_EQ(s.attr(3, 1), 0x70);
    s.type("E");
    EXPECT_EQ(pageLine(s, 1), "page 1");
    EXPECT_EQ(s.attr(3, 1), 0x70);
    EXPECT_EQ(s.attr(2, 1), 0x07);
    // Home goes back to level 1 from any depth: Esc then leaves help at once.
    s.type("/ D / H");
    EXPECT_EQ(pageLine(s, 1), "page 1");
    EXPECT_EQ(s.attr(2, 1), 0x70);
    s.type("E");
    EXPECT_EQ(testing_support::trimRight(s.text(24, 1, 70)), MAIN_TITLE);
    EXPECT_EQ(s.bells(), 4);
}

TEST_F(HelpViewer, HighlightStopsAtLine24AndLinkDepthAtEightLevels) {
    // A page that links to itself on its 24th line.
    std::vector<std::string> ls(24, "filler");
    ls[0] = "self";
    ls[23] = "again <ME!";
    writeFile("text.hlp", lines(ls) + "\x1a");
    writeFile("ndex.hlp", indexOf({at(0, "ME!")}));
    Session s;
    s.type("0");
    for (int i = 1; i < 24; ++i) s.type("D");
    EXPECT_EQ(s.attr(25, 1), 0x70);
    EXPECT_EQ(pageLine(s, 24), "again <ME!");
    s.type("D");
    EXPECT_EQ(s.bells(), 1);
    // Seven links reach the eighth level; one more beeps.
    s.type("/");
    for (int level = 3; level <= 8; ++level) {
        for (int i = 1; i < 24; ++i) s.type("D");
        s.type("/");
    }
    EXPECT_EQ(s.bells(), 1);
    for (int i = 1; i < 24; ++i) s.type("D");
    s.type("/");
    EXPECT_EQ(s.bells(), 2);
    EXPECT_EQ(s.attr(25, 1), 0x70);  // still the same level, highlight unmoved
    // Seven Esc go back to level 1, the eighth leaves.
    for (int i = 0; i < 7; ++i) s.type("E");
    EXPECT_EQ(pageLine(s, 1), "self");
    s.type("E");
    EXPECT_EQ(testing_support::trimRight(s.text(24, 1, 70)), MAIN_TITLE);
}

TEST_F(HelpViewer, BuildsLinesAsStored) {
    std::string eighty;
    for (int i = 0; i < 80; ++i) eighty.push_back(char('0' + i % 10));
    std::vector<std::string> ls;
    ls.push_back("tab\x14" "blank");  // 14 shows as a blank
    ls.push_back(eighty + "XYnext");   // cut at 80; the two characters after it are skipped as a line end
    for (int i = 3; i <= 10; ++i) ls.push_back("line " + std::to_string(i));
    std::string p1 = lines(ls) + PAGE_END + lines({"not shown"});
    writeFile("text.hlp", p1 + "\x1a");
    writeFile("ndex.hlp", indexOf({at(0, "A01")}));
    Session s;
    s.type("0");
    EXPECT_EQ(pageLine(s, 1), "tab blank");
    EXPECT_EQ(s.row(3), eighty);
    EXPECT_EQ(pageLine(s, 3), "next");
    EXPECT_EQ(pageLine(s, 4), "line 3");
    EXPECT_EQ(pageLine(s, 11), "line 10");
    // The 1F line ends the page after 11 lines; the 13 others are blank.
    for (int l = 12; l <= 24; ++l) EXPECT_EQ(pageLine(s, l), "") << l;
}

TEST_F(HelpViewer, PagesCrossBlockBoundariesAndStopAtTheTextEnd) {
    // The first page fills most of block 1; the second starts 20 bytes before its end, so its lines run
    // into block 2, where the text ends with 1A; the third starts in block 2 and its last line has no
    // line end; the fourth points past the end of the file, the fifth before its start.
    std::string filler = lines(std::vector<std::string>(6, std::string(78, 'f')));  // 480 bytes
    std::string p1 = filler + lines({std::string(10, 'g')});                       // 492 bytes
    std::string p2 = lines({"second page, first line", "second line", "third"}) + "\x1a" + lines({"stale"});
    long p3at = long(p1.size() + p2.size());
    std::string p3 = lines({"third page"}) + "last line without an end";
    writeFile("text.hlp", p1 + p2 + p3);
    writeFile("ndex.hlp", indexOf({at(0, "P01"), at(long(p1.size()), "P02"), at(p3at, "P03"),
                                   Entry{40, 1, "P04"}, Entry{0, 0, "P05"}}));
    ASSERT_LT(p1.size(), 512u);
    ASSERT_GT(p1.size() + 30, 512u);
    Session s;
    s.type("0 d");
    EXPECT_EQ(pageLine(s, 1), "second page, first line");
    EXPECT_EQ(pageLine(s, 2), "second line");
    EXPECT_EQ(pageLine(s, 3), "third");
    for (int l = 4; l <= 24; ++l) EXPECT_EQ(pageLine(s, l), "") << l;
    s.type("d");
    EXPECT_EQ(pageLine(s, 1), "third page");
    EXPECT_EQ(pageLine(s, 2), "last line without an end");
    // Past the end of the file the text reads as ended, not as what the buffer held before.
    for (int l = 3; l <= 24; ++l) EXPECT_EQ(pageLine(s, l), "") << l;
    s.type("d");
    for (int l = 1; l <= 24; ++l) EXPECT_EQ(pageLine(s, l), "") << l;
    // Block and position 0 name no place in the file: a blank page too.
    s.type("d");
    for (int l = 1; l <= 24; ++l) EXPECT_EQ(pageLine(s, l), "") << l;
    s.type("d");
    EXPECT_EQ(s.bells(), 1);  // five entries
}

TEST_F(HelpViewer, IndexEndsAtItsEndRecordTheFileEndOrThe249thEntry) {
    threePages(false);  // no "999" record: the file's end ends the index
    {
        Session s;
        s.type("0 d d");
        EXPECT_EQ(pageLine(s, 1), "page 3");
        s.type("d");
        EXPECT_EQ(s.bells(), 1);
    }
    // 260 entries, all on one page, and a record cut short at the end: the viewer uses the first 249.
    std::vector<Entry> many;
    for (int i = 0; i < 260; ++i) many.push_back(at(0, "E" + std::to_string(100 + i).substr(1)));
    writeFile("ndex.hlp", indexOf(many, false) + std::string(5, '\1'));
    Session s;
    s.type("0");
    for (int i = 1; i < 249; ++i) s.type("d");
    EXPECT_EQ(s.bells(), 0);
    s.type("d");
    EXPECT_EQ(s.bells(), 1);
    // After the "999" record nothing more is read.
    writeFile("ndex.hlp", indexOf({at(0, "K01")}) + indexRecord(1, 1, "K02"));
    Session t;
    t.type("0 d");
    EXPECT_EQ(t.bells(), 1);
}

TEST_F(HelpViewer, MissingFilesEndHelpAtOnce) {
    Session s;
    s.type("0");
    EXPECT_EQ(s.text(24, 1, 24), "file not found: ndex.hlp");
    s.type("'x'");
    EXPECT_EQ(testing_support::trimRight(s.text(24, 1, 70)), MAIN_TITLE);
    writeFile("ndex.hlp", indexOf({at(0, "K01")}));
    s.type("0");
    EXPECT_EQ(s.text(24, 1, 24), "file not found: text.hlp");
    s.type("'x'");
    // An index without entries has nothing to show.
    writeFile("text.hlp", lines({"page"}));
    writeFile("ndex.hlp", indexOf({}));
    s.type("0");
    EXPECT_EQ(testing_support::trimRight(s.text(24, 1, 70)), MAIN_TITLE);
    EXPECT_NE(s.text(11, 7, 15), "               ");  // the main menu picture stands
}

TEST_F(HelpViewer, FilesComeFromTheSearchOrderThenWhereTheProgramWasInstalled) {
    threePages();
    std::filesystem::create_directories("lib");
    std::filesystem::create_directories("installed");
    for (const char* f : {"ndex.hlp", "text.hlp"}) {
        std::filesystem::rename(f, std::string("lib/") + f);
        std::filesystem::copy_file(std::string("lib/") + f, std::string("installed/") + f);
    }
    // The installed copy has another first page: which one shows says where the files came from.
    writeFile("installed/text.hlp", lines({"installed page"}) + PAGE_END + "\x1a");
    writeFile("installed/ndex.hlp", indexOf({at(0, "K01")}));
    help::setInstalledDirectories({scratch.path() + "/nowhere", scratch.path() + "/installed"});
    Session s;
    s.type("0");
    EXPECT_EQ(pageLine(s, 1), "installed page") << s.screenDump();
    s.type("E");
    // A search order naming lib finds the files there first.
    s.type("9 3 2 H {C-END} 'lib' / E E 0");
    EXPECT_EQ(pageLine(s, 1), "page 1");
}

TEST_F(HelpViewer, HelpFromTheWorksheetRedrawsIt) {
    threePages();
    Session s;
    s.type("1 '42' / 0");
    EXPECT_EQ(pageLine(s, 1), "page 1");
    s.type("E");
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
    EXPECT_EQ(testing_support::trimmed(testing_support::screenCell(s, 1, 1)), "42");
    EXPECT_EQ(s.text(25, 73, 6), " 0help");
}

}  // namespace
