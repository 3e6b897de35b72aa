// The help Plexo ships, as compiled into the build tree: its layout, its links, that it covers every
// menu, function and macro command of the program, that it is made again byte for byte from its source,
// and that the viewer shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formula/function_table.h"
#include "help/shipped_pages.h"
#include "support/scratch_dir.h"
#include "support/session.h"

namespace {

using help_pages::Page;
using help_pages::readFile;
using help_pages::shipped;
using help_pages::ShippedHelp;

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Every .cpp file under src/.
std::vector<std::string> sourceFiles() {
    std::vector<std::string> texts;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::path(PLEXO_SOURCE_DIR) / "src"))
        if (e.path().extension() == ".cpp") texts.push_back(readFile(e.path()));
    return texts;
}

// The titles of the program's menus as its source gives them: the title argument of every menu call,
// written out or named by a constant of the same file, and the titles of the function families.
std::set<std::string> menuTitles() {
    std::set<std::string> titles;
    // Group 1 is the second argument as written, group 2 its text without the quotes. In
    // drawMenu(x, "EDIT CELL" group 2 is EDIT CELL; in drawMenu(x, EDIT_TITLE only group 1 is
    // filled, with the name.
    const std::regex call(R"re((?:chooseFromMenu|chooseAndRun|drawMenu)\(\s*(?:"[^"]*"|[^,;]+),\s*("([^"]*)"|[A-Za-z_]\w*))re");
    const std::regex constant(R"re(\b([A-Z_][A-Z0-9_]*_TITLE)\s*=\s*"([^"]*)")re");
    const std::regex family(R"re(\{"([A-Z/ ]+ FUNCTIONS)")re");
    for (const std::string& src : sourceFiles()) {
        std::map<std::string, std::string> constants;
        for (auto it = std::sregex_iterator(src.begin(), src.end(), constant); it != std::sregex_iterator(); ++it)
            constants[(*it)[1]] = (*it)[2];
        // The constants of the file are gathered first, so a call may stand above or below the
        // definition it names. A name with no entry in the map, such as a parameter, is passed
        // over.
        for (auto it = std::sregex_iterator(src.begin(), src.end(), call); it != std::sregex_iterator(); ++it) {
            std::string arg = (*it)[1];
            if (arg[0] == '"') titles.insert((*it)[2]);
            else if (constants.count(arg)) titles.insert(constants[arg]);
        }
        for (auto& [name, title] : constants) titles.insert(title);
        for (auto it = std::sregex_iterator(src.begin(), src.end(), family); it != std::sregex_iterator(); ++it)
            titles.insert((*it)[1]);
    }
    // A title is its words: without the blanks around it and before an escaped character or "(".
    std::set<std::string> clean;
    for (std::string t : titles) {
        // npos is the largest size_t, so std::min yields the earlier mark, or npos when neither is
        // there. A literal with an escaped quote was captured only up to that quote, so it arrives
        // with the backslash at its end, and the cut removes it.
        size_t cut = std::min(t.find('\\'), t.find(" ("));
        if (cut != std::string::npos) t = t.substr(0, cut);
        t = trim(t);
        if (!t.empty()) clean.insert(t);
    }
    return clean;
}

}  // namespace

TEST(ShippedHelp, LayoutAndLinks) {
    const ShippedHelp& help = shipped();
    for (const std::string& f : help.faults) ADD_FAILURE() << f;
    // With few or no pages the loops below would have little to check and pass, so the count is
    // asserted first.
    ASSERT_GT(help.pages.size(), 40u);
    std::set<std::string> keys;
    for (const Page& p : help.pages) {
        EXPECT_TRUE(keys.insert(p.key).second) << "key used twice: " << p.key;
        EXPECT_FALSE(p.lines.empty()) << p.key;
        for (const std::string& line : p.lines) {
            for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << p.key << ": " << line;
            // The viewer follows the first "<" of a line: when it is followed by a key, that is a link.
            size_t lt = line.find('<');
            // A key needs three characters after the "<". In a line of 10 characters a "<" at 6
            // leaves just enough (10 > 10 is false), one at 7 does not.
            if (lt == std::string::npos || lt + 4 > line.size()) continue;
            std::string key = line.substr(lt + 1, 3);
            bool isKey = std::all_of(key.begin(), key.end(),
                                     [](char c) { return std::isupper(uint8_t(c)) || std::isdigit(uint8_t(c)); });
            if (isKey) {
                EXPECT_NE(help.find(key), nullptr) << p.key << " links to a missing page: " << line;
            }
        }
    }
    // Entry 1 is the first page, and it leads to every topic.
    ASSERT_FALSE(help.pages.empty());
    EXPECT_EQ(trim(help.pages[0].lines[0]), "PLEXO HELP");
}

TEST(ShippedHelp, EveryMenuTitleHasAPage) {
    std::set<std::string> titles = menuTitles();
    // The scan finds the menus of every subsystem; a few the program is known to have:
    for (const char* t : {"INPUT OUTPUT", "MODIFY", "CHANGE DISPLAY", "SELECT FUNCTIONS", "FILE UTILITIES",
                          "SET/SAVE GLOBAL DEFAULT OPTIONS", "EDIT CELL", "MATHEMATICAL FUNCTIONS", "copy"})
        EXPECT_TRUE(titles.count(t)) << "the scan missed " << t;
    for (const std::string& t : titles) EXPECT_TRUE(shipped().hasPageTitled(t)) << "no page for the menu " << t;
    // The titles built while the program runs.
    for (const char* t : {"WORKSHEET:", "DIMENSION:", "TABLE:", "TABLES MENU"})
        EXPECT_TRUE(shipped().hasPageTitled(t)) << t;
}

TEST(ShippedHelp, EveryFunctionIsDocumented) {
    // A function's entry is a line that starts with its name and its arguments, or with the name
    // alone when it takes none.
    auto documented = [](const std::string& name) {
        for (const Page& p : shipped().pages)
            for (const std::string& line : p.lines) {
                std::string t = trim(line);
                // The character after the name decides: sin is not documented by a line that
                // starts with sinh(. Searching with rfind from position 0 tests the start of the
                // line only.
                if (t.rfind(name, 0) == 0 && t.size() > name.size() && (t[name.size()] == '(' || t[name.size()] == ' '))
                    return true;
            }
        return false;
    };
    int n = 0;
    for (formula::Section s : {formula::Section::NUMERIC, formula::Section::TEXT}) {
        int count = 0;
        const formula::FunctionEntry* rows = formula::functionSection(s, count);
        for (int i = 0; i < count; ++i, ++n) EXPECT_TRUE(documented(trim(rows[i].name))) << rows[i].name;
    }
    EXPECT_EQ(n, formula::NUMERIC_FUNCTIONS + formula::TEXT_FUNCTIONS);
    EXPECT_TRUE(documented("db"));
}

TEST(ShippedHelp, EveryMacroCommandIsDocumented) {
    std::string table = readFile(std::filesystem::path(PLEXO_SOURCE_DIR) / "src/macro/macro_commands.cpp");
    // Takes the two to four capitals at the start of a table row and leaves the padding blanks out
    // of the group, so {"GO  ", cmd gives GO.
    const std::regex entry(R"re(\{"([A-Z]{2,4}) *", *cmd)re");
    std::vector<std::string> words;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), entry); it != std::sregex_iterator(); ++it)
        words.push_back((*it)[1]);
    // If the table's layout changed and the pattern no longer matched, there would be nothing to
    // check; the lower bound makes that fail.
    ASSERT_GE(words.size(), 38u);
    for (const std::string& w : words) {
        // Only a neighbouring capital spoils a match: GO is found in "GO 5" and "GO5" but not in
        // GOTO.
        const std::regex word("(^|[^A-Z])" + w + "([^A-Z]|$)");
        bool found = false;
        for (const Page& p : shipped().pages)
            for (const std::string& line : p.lines) found = found || std::regex_search(line, word);
        EXPECT_TRUE(found) << w;
    }
}

TEST(ShippedHelp, CompiledFilesAndGuideAreMadeAgainFromTheSource) {
    testing_support::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    std::string help = std::string(PLEXO_SOURCE_DIR) + "/help";
    std::string out = "'" + std::string(PLEXO_HELP_COMPILER) + "' ";
    // The compiler writes to the current directory, which is the scratch directory, so the names
    // without a path below are the new files and the build's own stay untouched.
    ASSERT_EQ(std::system((out + "--out . '" + help + "'").c_str()), 0);
    ASSERT_EQ(std::system((out + "--markdown guide.md '" + help + "'").c_str()), 0);
    for (const char* f : {"ndex.hlp", "text.hlp"})
        EXPECT_TRUE(readFile(f) == readFile(std::filesystem::path(PLEXO_HELP_DIR) / f)) << f;
    EXPECT_TRUE(readFile("guide.md") == readFile(std::filesystem::path(PLEXO_SOURCE_DIR) / "docs/guide.md"))
        << "docs/guide.md is not what the help pages make: run make docs";
}

TEST(ShippedHelp, CompilerRefusesFaultyPages) {
    testing_support::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    struct Case {
        const char* what;
        std::string source;
    };
    std::string longPage = "@page AAA\n";
    for (int i = 0; i < 25; ++i) longPage += "line\n";
    // Each source breaks one rule. In the second the page AAA exists, so only the place of its
    // link, after an earlier "<", can be refused.
    const Case cases[] = {
        {"a link to a missing page", "@page AAA\ntitle\nsee <BBB\n"},
        {"a link after another <", "@page AAA\ntitle\na <b then <AAA\n"},
        {"a line of 81 characters", "@page AAA\ntitle\n" + std::string(81, 'x') + "\n"},
        {"a page of 25 lines", longPage},
        {"a key used twice", "@page AAA\none\n@page AAA\ntwo\n"},
        {"a bad key", "@page aa1\ntitle\n"},
        {"a character outside ASCII", "@page AAA\nt\xc3\xa9tle\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all("src");
        std::filesystem::create_directory("src");
        // The temporary stream is closed at the end of this statement, so the source is written
        // out before the compiler starts.
        std::ofstream("src/a.txt") << c.source;
        // With the old index gone, one found after the run must come from this run.
        std::filesystem::remove("ndex.hlp");
        std::string cmd = "'" + std::string(PLEXO_HELP_COMPILER) + "' --out . src 2>/dev/null";
        EXPECT_NE(std::system(cmd.c_str()), 0) << c.what;
        EXPECT_FALSE(std::filesystem::exists("ndex.hlp")) << c.what;
    }
}

TEST(ShippedHelp, TheViewerShowsEveryPageInIndexOrder) {
    const ShippedHelp& help = shipped();
    testing_support::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    for (const char* f : {"ndex.hlp", "text.hlp"})
        std::filesystem::copy_file(std::filesystem::path(PLEXO_HELP_DIR) / f, f);
    testing_support::Session s;
    s.type("0");
    for (size_t i = 0; i < help.pages.size(); ++i) {
        // Trailing blanks are cut from the screen row but not from the page's line, so a title
        // that ends in blanks would fail here.
        ASSERT_EQ(testing_support::trimRight(s.row(2)), help.pages[i].lines[0]) << help.pages[i].key;
        // Also pressed on the last page, where it can go no further and rings; that is the one
        // bell counted below.
        s.type("d");
    }
    EXPECT_EQ(s.bells(), 1);  // PgDn at the last page
    // From entry 1 every link leads to its page, and Esc comes back.
    s.type("H");
    const Page& first = help.pages[0];
    for (size_t l = 0; l < first.lines.size(); ++l) {
        size_t lt = first.lines[l].find('<');
        if (lt != std::string::npos) {
            // Each first "<" in a line of this page must start a key that exists; unlike in
            // LayoutAndLinks, nothing is passed over as plain text.
            const Page* target = help.find(first.lines[l].substr(lt + 1, 3));
            ASSERT_NE(target, nullptr);
            s.type("/");
            EXPECT_EQ(testing_support::trimRight(s.row(2)), target->lines[0]);
            s.type("E");
        }
        if (l + 1 < first.lines.size()) s.type("D");
    }
    EXPECT_EQ(s.bells(), 1);
}
