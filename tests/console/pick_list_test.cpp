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

using namespace console;
namespace fs = std::filesystem;

namespace {

// Runs a test inside a fresh temporary directory, made the current one.
struct TempDirectory : testing_support::ScratchDir {
    fs::path dir = path();
    void touch(const std::string& name) { std::ofstream(dir / name) << "x"; }
};

std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (int p = 1; p <= pickList().itemCount; ++p) names.push_back(pickItemName(p));
    return names;
}

TEST(PickList, FixedListsAndLetters) {
    buildPickList('Q');
    EXPECT_EQ(listed(), (std::vector<std::string>{"WRK", "TAB", "TXT", "CMA", "DBF", "DIF", "PRC", "GRC", "DIX",
                                                  "DIW", "WKS"}));
    EXPECT_EQ(pickList().itemNames[pickList().itemOrder[1]].str(), "WRK     ");
    EXPECT_EQ(findPickItem("w rk"), 1);
    EXPECT_EQ(findPickItem("wks"), 11);
    EXPECT_EQ(findPickItem("xyz"), 0);
    buildPickList('O');
    EXPECT_EQ(listed(), (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(pickList().selected, 0);
    EXPECT_EQ(pickList().firstShown, 1);

    // The letters name the file types in the same order as the type list.
    buildPickList('Q');
    const char letters[] = "WDTCBdPGIiw";
    for (int i = 0; i < 11; ++i) EXPECT_EQ(fileTypeForLetter(letters[i]), pickItemName(i + 1)) << letters[i];
    EXPECT_EQ(fileTypeForLetter('Z'), "");
}

TEST(PickList, ElementListWithoutDimensionIsEmpty) {
    const ElementHooks installed = elementHooks();
    setElementHooks({});
    buildPickList('x');
    EXPECT_EQ(pickList().itemCount, 0);
    // With a dimension: names come from it, cut to 40 characters.
    ElementHooks twoElements;
    twoElements.elementCount = [] { return 2; };
    twoElements.elementName = [](int p) { return p == 1 ? std::string("jan") : std::string(50, 'z'); };
    setElementHooks(twoElements);
    buildPickList('x');
    EXPECT_EQ(listed(), (std::vector<std::string>{"jan", std::string(40, 'z')}));
    setElementHooks(installed);
}

TEST(PickList, DirectorySearch) {
    TempDirectory tmp;
    for (const char* name : {"zeta.wrk", "Beta.WRK", "alpha.Wrk", "toolongnm.wrk", "exactly8.wrk", "other.txt",
                             "noext", ".wrk", "two.dots.wrk", "b.wrk.bak"})
        tmp.touch(name);
    fs::create_directory(tmp.dir / "dir.wrk");
    buildPickList('W');
    // Sorted bytewise: capitals before small letters.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Beta", "alpha", "exactly8", "two.dots", "zeta"}));

    setUtilityFileType("txt");
    buildPickList('U');
    EXPECT_EQ(listed(), (std::vector<std::string>{"other"}));
}

TEST(PickList, DirectorySearchStopsAt512) {
    TempDirectory tmp;
    for (int i = 0; i < 600; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.dif", i);
        tmp.touch(name);
    }
    buildPickList('d');
    ASSERT_EQ(pickList().itemCount, MAX_ITEMS);
    for (int p = 2; p <= pickList().itemCount; ++p) ASSERT_LT(pickItemName(p - 1), pickItemName(p));
}

TEST(PickList, DrawsEighteenItemsAroundTheSelection) {
    platform::HeadlessBackend backend;
    setBackend(&backend);
    initConsole();
    TempDirectory tmp;
    for (int i = 1; i <= 30; ++i) tmp.touch("n" + std::to_string(100 + i) + ".tab");
    buildPickList('D');
    resetPickSelection();
    selectPickItem(25);
    drawPickList(true);
    EXPECT_EQ(pickList().firstShown, 8);
    EXPECT_EQ(rowText(23, 1, 9), "n108     ");
    EXPECT_EQ(rowText(24, 73, 80), "n125    ");
    EXPECT_EQ(cellAt(24, 73).attr, attributeByte(A_REVERSE));
    EXPECT_EQ(cellAt(24, 64).attr, attributeByte(A_NORMAL));
    drawPickList(false);
    EXPECT_EQ(rowText(23), std::string(80, ' '));
    EXPECT_EQ(rowText(24), std::string(80, ' '));
}

}  // namespace
