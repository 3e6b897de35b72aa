// Pick lists: the fixed lists, the file-type letters and the directory search.
#include "console/pick_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/headless_backend.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs a test inside a fresh temporary directory, made the current one.
struct TempDirectory : testing_support::ScratchDir {
    // The base class is constructed before this member, so path() can already be called here.
    fs::path dir = path();
    // The stream is a temporary: it is closed at the end of the statement, so the file is complete
    // before a search runs.
    void touch(const std::string& name) { std::ofstream(dir / name) << "x"; }
};

// Reads the list in display order, whose positions start at 1. A count of 0 or -1 gives an empty
// vector.
std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (int p = 1; p <= console::pickList().itemCount; ++p) names.push_back(console::pickItemName(p));
    return names;
}

TEST(PickList, FixedListsAndLetters) {
    console::buildPickList('Q');
    EXPECT_EQ(listed(), (std::vector<std::string>{"WRK", "TAB", "TXT", "CMA", "DBF", "DIF", "PRC", "GRC", "DIX",
                                                  "DIW", "WKS"}));
    // Stored names are padded with blanks to 8 characters and reached through itemOrder;
    // pickItemName returns them without the padding.
    EXPECT_EQ(console::pickList().itemNames[console::pickList().itemOrder[1]].str(), "WRK     ");
    // The search ignores blanks and case and returns the position, or 0 when nothing matches.
    EXPECT_EQ(console::findPickItem("w rk"), 1);
    EXPECT_EQ(console::findPickItem("wks"), 11);
    EXPECT_EQ(console::findPickItem("xyz"), 0);
    console::buildPickList('O');
    EXPECT_EQ(listed(), (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(console::pickList().selected, 0);
    EXPECT_EQ(console::pickList().firstShown, 1);

    // The letters name the file types in the same order as the type list.
    console::buildPickList('Q');
    // Case matters here: 'W' is WRK but 'w' is WKS, and 'D' is TAB but 'd' is DIF.
    const char letters[] = "WDTCBdPGIiw";
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(console::fileTypeForLetter(letters[i]), console::pickItemName(i + 1)) << letters[i];
    EXPECT_EQ(console::fileTypeForLetter('Z'), "");
}

TEST(PickList, ElementListWithoutDimensionIsEmpty) {
    // The hooks are shared by the whole program, so the installed ones are kept and put back at
    // the end for later tests.
    const console::ElementHooks installed = console::elementHooks();
    console::setElementHooks({});
    console::buildPickList('x');
    EXPECT_EQ(console::pickList().itemCount, 0);
    // With a dimension: names come from it, cut to 40 characters.
    console::ElementHooks twoElements;
    twoElements.elementCount = [] { return 2; };
    twoElements.elementName = [](int p) { return p == 1 ? std::string("jan") : std::string(50, 'z'); };
    console::setElementHooks(twoElements);
    console::buildPickList('x');
    EXPECT_EQ(listed(), (std::vector<std::string>{"jan", std::string(40, 'z')}));
    console::setElementHooks(installed);
}

TEST(PickList, DirectorySearch) {
    TempDirectory tmp;
    // The extension matches in either case and only the last one counts, so two.dots.wrk is listed
    // and b.wrk.bak is not. The part before it must have 1 to 8 characters: toolongnm has 9, and
    // .wrk has none.
    for (const char* name : {"zeta.wrk", "Beta.WRK", "alpha.Wrk", "toolongnm.wrk", "exactly8.wrk", "other.txt",
                             "noext", ".wrk", "two.dots.wrk", "b.wrk.bak"})
        tmp.touch(name);
    // A directory with a matching name must not be offered as a file.
    fs::create_directory(tmp.dir / "dir.wrk");
    console::buildPickList('W');
    // Sorted bytewise: capitals before small letters.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Beta", "alpha", "exactly8", "two.dots", "zeta"}));

    // List 'U' searches for the type set here instead of a fixed one.
    console::setUtilityFileType("txt");
    console::buildPickList('U');
    EXPECT_EQ(listed(), (std::vector<std::string>{"other"}));
}

// Names are kept in UTF-8 and listed in code page 437; the length limit counts the characters as
// typed, and a name that has no code page form (or is no UTF-8) is not offered.
TEST(PickList, DirectorySearchListsNamesAsTyped) {
    TempDirectory tmp;
    // Eight times é takes 16 bytes in UTF-8 but is 8 characters as typed, so it passes the limit.
    // The euro sign has no place in code page 437, and a lone 0x82 is not valid UTF-8.
    for (const char* name : {"\xc3\xa9t\xc3\xa9.wks", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.wks",
                             "\xe2\x82\xac.wks", "\x82.wks", "plain.wks"})
        tmp.touch(name);
    console::buildPickList('w');
    // In code page 437 é is 0x82, which sorts after the p of "plain".
    EXPECT_EQ(listed(), (std::vector<std::string>{"plain", "\x82t\x82", std::string(8, '\x82')}));
}

TEST(PickList, DirectorySearchStopsAt512) {
    TempDirectory tmp;
    for (int i = 0; i < 600; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.dif", i);
        tmp.touch(name);
    }
    console::buildPickList('d');
    // The loop below relies on this count, so a wrong one ends the test here.
    ASSERT_EQ(console::pickList().itemCount, console::MAX_ITEMS);
    // Strictly rising neighbours show that the list is sorted and holds no name twice.
    for (int p = 2; p <= console::pickList().itemCount; ++p)
        ASSERT_LT(console::pickItemName(p - 1), console::pickItemName(p));
}

TEST(PickList, DrawsEighteenItemsAroundTheSelection) {
    platform::HeadlessBackend backend;
    console::setBackend(&backend);
    console::initConsole();
    TempDirectory tmp;
    // Adding 100 gives every number three digits, so byte order is number order and item p is
    // n(100 + p).
    for (int i = 1; i <= 30; ++i) tmp.touch("n" + std::to_string(100 + i) + ".tab");
    console::buildPickList('D');
    console::resetPickSelection();
    console::selectPickItem(25);
    console::drawPickList(true);
    // Eighteen items fit, and the selected one comes last: 25 - 18 + 1 = 8.
    EXPECT_EQ(console::pickList().firstShown, 8);
    EXPECT_EQ(console::rowText(23, 1, 9), "n108     ");
    // Items stand 9 columns apart, nine to a row, so the ninth starts at 1 + 8 * 9 = 73.
    EXPECT_EQ(console::rowText(24, 73, 80), "n125    ");
    EXPECT_EQ(console::cellAt(24, 73).attr, console::attributeByte(console::A_REVERSE));
    EXPECT_EQ(console::cellAt(24, 64).attr, console::attributeByte(console::A_NORMAL));
    console::drawPickList(false);
    EXPECT_EQ(console::rowText(23), std::string(80, ' '));
    EXPECT_EQ(console::rowText(24), std::string(80, ' '));
}

}  // namespace
