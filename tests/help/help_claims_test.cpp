// What the shipped help says about the screens of the program, read off the screen: every menu a page
// lists (its function keys and items, and no item it leaves out), every prompt a page quotes, reached
// by its keys; F10 at each of those places opens that page. The messages and questions a page names
// are texts of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "help/shipped_pages.h"
#include "support/scratch_dir.h"
#include "support/session.h"

using help_pages::Page;
using help_pages::shipped;
using testing_support::trimmed;
using testing_support::trimRight;

namespace {

// A menu a page lists: lines that start, after blanks, with a function key and the item's label. The
// lines of one menu share their indentation and count up; a key that does not count up starts the next.
struct MenuClaim {
    std::string page;
    int number = 0;                    // the page's menus counted from 0
    std::map<int, std::string> items;  // function key 1..10 -> label
};

std::vector<MenuClaim> menuClaims() {
    const std::regex item(R"re(^( +)F(\d+) +([a-z0-9&/][a-z0-9&/ .-]{0,5}?)(?:  |$))re");
    std::vector<MenuClaim> claims;
    for (const Page& p : shipped().pages) {
        std::map<size_t, size_t> open;  // indentation -> index of its menu in claims
        int count = 0;
        for (const std::string& line : p.lines) {
            std::smatch m;
            if (!std::regex_search(line, m, item)) continue;
            size_t indent = size_t(m[1].length());
            int key = std::stoi(m[2]);
            auto it = open.find(indent);
            if (it == open.end() || claims[it->second].items.rbegin()->first >= key) {
                claims.push_back(MenuClaim{p.key, count++, {}});
                open[indent] = claims.size() - 1;
            }
            claims[open[indent]].items[key] = trimmed(m[3]);
        }
    }
    return claims;
}

// The texts a page quotes: between double quotes, over line ends.
std::vector<std::string> quotations(const Page& p) {
    std::vector<std::string> found;
    std::string all = help_pages::joinedText(p);
    for (size_t at = all.find('"'); at != std::string::npos; at = all.find('"', at)) {
        size_t end = all.find('"', at + 1);
        if (end == std::string::npos) break;
        found.push_back(all.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return found;
}

// A quoted prompt as a pattern of the bottom line: ".." and NAME stand for the text of a field (also
// none), a blank for one or more blanks.
std::regex promptPattern(const std::string& quoted) {
    std::string re;
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted.compare(i, 2, "..") == 0 || quoted.compare(i, 4, "NAME") == 0) {
            re += "\\S*";
            i += quoted[i] == 'N' ? 3 : 1;
        } else if (quoted[i] == ' ') {
            re += " *";
        } else {
            if (std::string("\\^$.|?*+()[]{}").find(quoted[i]) != std::string::npos) re += '\\';
            re += quoted[i];
        }
    }
    return std::regex(re);
}

// A place of the program: the keys that lead there from the start of a run, in the worksheet after a
// table SALES over PRODUCTS and MONTHS was made and the print device set to a file (see Setup), and
// what the page says about it: one of its menus, or one of its quoted prompts (or a question shown on
// the message line).
struct Place {
    const char* page;
    const char* keys;
    int menu;                 // the page's menu shown there; -1: a prompt or a question
    const char* quoted;       // the quotation shown on the bottom rows, or nullptr
    bool contextHelp = true;  // F10 opens the page (not where F10 is an item or a question waits)
};

const char* const VIEW = "E 'y' 2 1 'sales' / ";  // the table view's position screen
const char* const PRINT = "2 3 ";                 // PRINT FUNCTIONS, from the worksheet

std::string at(const char* prefix, const char* keys) { return std::string(prefix) + keys; }

std::vector<Place> places() {
    static const std::string view = VIEW, viewData = at(VIEW, "1 "), print = PRINT;
    static const std::string keys[] = {
        viewData + "3 5", view,          viewData,    viewData + "3", print,         print + "2",
        print + "5",      print + "9",   print + "4", print + "4 2",  print + "4 1", print + "4 2 1",
        print + "4 2 2",  print + "4 3",
    };
    return {
        {"MMN", "E 'y'", 0, nullptr, false},
        {"KEY", "E 'y' E", -1, "Do you want to exit Plexo? - Press Y/N.", false},
        {"TBL", "E 'y' 2", 0, nullptr},
        {"TBL", "E 'y' 2 2 'new' /", -1, "enter dimensions: ..,???,???,???,???,???,???,???"},
        {"WKS", "", 0, nullptr},
        {"HLP", "0 '/'", -1, "search help for:", false},
        {"WKS", "8", -1, "go to cell in line .. , column .."},
        {"CUR", "8", -1, "go to cell in line .. , column ..", false},
        {"EDT", "9", 0, nullptr},
        {"FIM", "1", 0, nullptr},
        {"PNT", "1 D", 0, nullptr},
        {"FNS", "1 1", 0, nullptr},
        {"IOM", "2", 0, nullptr},
        {"LOD", "2 1", 0, nullptr},
        {"CSV", "2 1 5", 0, nullptr},
        {"CSV", "2 1 5 1", -1, "load .CSV file: NAME, into block .."},
        {"CSV", "2 1 5 2", -1, "reformat worksheet and load .CSV file: NAME"},
        {"CSV", "2 2 4", -1, "save .CSV file: NAME, from block .."},
        {"SAV", "2 2", 0, nullptr},
        {"WKF", "2 1 4", 0, nullptr},
        {"TXT", "2 1 2", 0, nullptr},
        {"TXT", "2 1 2 1", 1, nullptr},
        {"PRC", "2 6 1 1", -1, "process, at line 1,"},
        {"DRV", "2 5", 0, nullptr},
        {"DRV", "2 5 1", -1, "set directory path to:"},
        {"DRV", "2 5 2", -1, "set secondary drive search order:"},
        {"DRV", "2 5 3", -1, "set paging drive to:"},
        {"FUT", "2 7", 0, nullptr},
        {"FUT", "2 7 1", -1, "pick file type:"},
        {"FUT", "2 7 1 /", -1, "erase file:"},
        {"FUT", "2 7 2 /", -1, "copy file: .. to .."},
        {"FUT", "2 7 3 /", -1, "rename file: .. to .."},
        {"MOD", "3", 0, nullptr},
        {"MOD", "3 6", -1, "erase block .."},
        {"INS", "3 1", 0, nullptr},
        {"INS", "3 2", 1, nullptr},
        {"INS", "3 1 1", -1, "insert 1 blank lines after line .."},
        {"INS", "3 1 2", -1, "insert 1 blank cols after col .."},
        {"INS", "3 2 1", -1, "delete lines: ..:.."},
        {"INS", "3 2 2", -1, "delete cols: ..:.."},
        {"CPY", "3 3", 0, nullptr},
        {"CPY", "3 4", 1, nullptr},
        {"CPY", "3 3 1", -1, "copy lines ..:.. to ..:.."},
        {"CPY", "3 3 2", -1, "copy block ..:.. to ..:.."},
        {"CPY", "3 3 3", -1, "copy values ..:.. to ..:.."},
        {"CPY", "3 4 1", -1, "move lines ..:.. after line .."},
        {"CPY", "3 4 2", -1, "move block ..:.. to location .."},
        {"WID", "3 5", 0, nullptr},
        {"WID", "3 5 1", -1, "set width of cols: ..:.. to .. chars"},
        {"WID", "3 5 2", -1, "align columns per commas in line 1", false},
        {"WID", keys[0].c_str(), -1, "set minimum width of cols to .. chars"},
        {"STC", "3 8", 0, nullptr},
        {"STC", "3 8 1", -1, "left-justify string cells in block ..:.."},
        {"STC", "3 8 2", -1, "center string cells"},
        {"STC", "3 8 4", -1, "convert to number string cells in block ..:.."},
        {"STC", "3 8 5", -1, "bring strings into block ..:.. from dimension:"},
        {"SRT", "3 7", 0, nullptr},
        {"SRT", "3 7 1", -1, "sort block ..:.."},
        {"SRT", "3 7 2", -1, "key column/order: 0/A; 0/A; 0/A; 0/A"},
        {"DSP", "4", 0, nullptr},
        {"WIN", "4 1", 0, nullptr},
        {"WIN", "4 2", 1, nullptr},
        {"TTL", "4 3", 0, nullptr},
        {"VFM", "4 4", 0, nullptr},
        {"VFM", "4 6", 1, nullptr},
        {"FMT", "4 5", 0, nullptr},
        {"FMT", "4 5 1 /", 1, nullptr},
        {"FMT", "4 5 1", -1, "set format for cols: ..:.."},
        {"FMT", "4 5 2", -1, "set format for block ..:.."},
        {"FMT", "4 5 1 / 1", -1, "reset format to default", false},
        {"FMT", "4 5 1 / 2", -1, "enter number of decimal places (0:15)"},
        {"GRF", "5", 0, nullptr},
        {"GRF", "5 2 T /", 1, nullptr},
        {"GRF", "5 2", -1, "get curves from block ..:.."},
        {"GRF", "5 4 1", -1, "get title from cell:"},
        {"GTY", "5 3", 0, nullptr},
        {"TVW", keys[1].c_str(), 0, nullptr},
        {"PRT", keys[4].c_str(), 0, nullptr},
        {"PRT", keys[5].c_str(), -1, "define print block ..:.."},
        {"PRT", keys[6].c_str(), -1, "printer control chars:"},
        {"PRT", keys[7].c_str(), -1, "document cells in block ..:.."},
        {"PLY", keys[8].c_str(), 0, nullptr},
        {"PLY", keys[9].c_str(), 1, nullptr},
        {"PLY", keys[10].c_str(), -1, "page size: 60 lins 80 chars wide"},
        {"PLY", keys[11].c_str(), -1, "frame lines: ..:.."},
        {"PLY", keys[12].c_str(), -1, "frame cols: ..:.."},
        {"PLY", keys[13].c_str(), -1, "report title:"},
        {"OPT", "E 'y' 9", 0, nullptr},
        {"OPT", "E 'y' 9 5", -1, "set print device to:"},
        {"VID", "E 'y' 9 2", 0, nullptr},
        {"ARC", "E 'y' 9 6", 0, nullptr},
        {"SCR", "E 'y' 9 7", 0, nullptr},
        {"OPT", "E 'y' 9 9", -1, "keep .. steps of changes for undo (0 to 999)"},
    };
}

class HelpClaims : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        help_pages::copyHelpFilesHere();
    }
    // From the start of a run: two dimensions and the table SALES over them (made by the first run), the
    // print device a file, and a new worksheet.
    void setUp(testing_support::Session& s) {
        auto dimension = [&](const char* name, std::vector<const char*> elements) {
            s.type("3");
            for (const char* e : elements) s.type(std::string("'n' R '") + e + "' D L");
            s.type(std::string("2 2 1 '") + name + "' / E 'y'");
        };
        if (!std::filesystem::exists("sales.tab")) {
            dimension("months", {"JAN", "FEB"});
            dimension("products", {"TEA", "COFFEE"});
            s.type("2 2 'sales' / 'products' T 'months' /");
        }
        s.type("9 5 'out' / E 1");
        ASSERT_TRUE(std::filesystem::exists("sales.tab")) << s.screenDump();
        ASSERT_EQ(s.text(24, 1, 11), "WORKSHEET: ") << s.screenDump();
    }
    testing_support::ScratchDir scratch;
};

// The label of function key k on the menu bar.
std::string barItem(const testing_support::Session& s, int k) {
    return trimmed(s.text(25, 8 * (k - 1) + 3, 6));
}

TEST_F(HelpClaims, EveryMenuAndPromptOfThePagesIsOnTheScreen) {
    std::vector<MenuClaim> menus = menuClaims();
    ASSERT_GT(menus.size(), 30u);
    std::set<std::pair<std::string, int>> menusShown;
    std::set<std::pair<std::string, std::string>> quotesShown;
    for (const Place& place : places()) {
        SCOPED_TRACE(std::string(place.page) + " at keys " + place.keys);
        const Page* page = shipped().find(place.page);
        ASSERT_NE(page, nullptr);
        testing_support::Session s;
        setUp(s);
        s.type(place.keys);
        std::string screen = s.screenDump();
        if (place.menu >= 0) {
            const MenuClaim* claim = nullptr;
            for (const MenuClaim& m : menus)
                if (m.page == place.page && m.number == place.menu) claim = &m;
            EXPECT_NE(claim, nullptr) << "the page lists no such menu";
            if (claim == nullptr) continue;
            menusShown.insert({place.page, place.menu});
            for (int k = 1; k <= 10; ++k) {
                auto it = claim->items.find(k);
                EXPECT_EQ(barItem(s, k), it == claim->items.end() ? "" : it->second) << "F" << k << "\n"
                                                                                     << screen;
            }
        }
        if (place.quoted) {
            bool quoted = false;
            for (const std::string& q : quotations(*page)) quoted = quoted || q == place.quoted;
            EXPECT_TRUE(quoted) << "the page does not quote it\n" << s.row(25);
            quotesShown.insert({place.page, place.quoted});
            std::regex pattern = promptPattern(place.quoted);
            EXPECT_TRUE(std::regex_search(s.row(25), pattern) || std::regex_search(s.row(24), pattern))
                << screen;
        }
        if (place.contextHelp) {
            s.type("0");
            EXPECT_EQ(trimRight(s.row(2)), page->lines[0]) << "F10 there\n" << s.screenDump();
            s.type("E");
            EXPECT_EQ(s.screenDump(), screen) << "Esc from help";
        }
    }
    // No menu of a page goes unchecked.
    for (const MenuClaim& m : menus)
        EXPECT_TRUE(menusShown.count({m.page, m.number}))
            << m.page << " menu " << m.number << " has no place";
}

// Every string literal of the program's source.
std::string programTexts() {
    std::string all;
    const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
    for (const auto& e :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(PLEXO_SOURCE_DIR) / "src")) {
        if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
        std::string src = help_pages::readFile(e.path());
        for (auto it = std::sregex_iterator(src.begin(), src.end(), literal); it != std::sregex_iterator();
             ++it)
            all += std::regex_replace((*it)[1].str(), std::regex(R"(\\")"), "\"") + "\n";
    }
    return all;
}

TEST(HelpQuotations, EveryQuotedTextIsShownAtItsPlaceOrIsAProgramText) {
    std::set<std::pair<std::string, std::string>> shown;
    for (const Place& p : places())
        if (p.quoted) shown.insert({p.page, p.quoted});
    std::string texts = programTexts();
    for (const Page& page : shipped().pages) {
        for (std::string q : quotations(page)) {
            if (shown.count({page.key, q}) || q.size() < 3) continue;
            if (q == "set -sg escape-time 10") continue;  // a line of tmux's own settings
            if (q.rfind("plexo ", 0) == 0) continue;      // a command line the user types
            // A question as it is shown: the program's text is the question itself.
            const std::string ask = "Do you want to ", press = "? - Press Y/N.";
            if (q.rfind(ask, 0) == 0 && q.size() > ask.size() + press.size() &&
                q.compare(q.size() - press.size(), press.size(), press) == 0)
                q = q.substr(ask.size(), q.size() - ask.size() - press.size());
            // A name, a field or a file name in the text stands for what the program puts there.
            std::string fixed = q.substr(0, std::min({q.find("NAME"), q.find(".."), q.find("KEY")}));
            if (size_t blank = fixed.rfind(' ');
                blank != std::string::npos && fixed.find('.', blank) != std::string::npos)
                fixed.resize(blank + 1);
            EXPECT_NE(texts.find(fixed), std::string::npos) << page.key << ": \"" << q << "\"";
        }
    }
}

// The pages of messages and questions list each in their first col, what it means after a gap.
TEST(HelpQuotations, EveryMessageAndQuestionListedIsAProgramText) {
    std::string texts = programTexts();
    const std::regex entry(R"re(^(\S.*?\S)(?:   |$))re");
    int listed = 0;
    for (const char* key : {"MS1", "MS2", "MS3", "MS4", "MS5", "MS6"}) {
        const Page* page = shipped().find(key);
        ASSERT_NE(page, nullptr) << key;
        for (size_t l = 1; l < page->lines.size(); ++l) {
            const std::string& line = page->lines[l];
            std::smatch m;
            if (line.find("   ") == std::string::npos || !std::regex_search(line, m, entry)) continue;
            std::string text = m[1];
            for (const char* name : {"NAME", "KEY", "WORD", " X", " N "}) {
                if (size_t at = text.find(name); at != std::string::npos)
                    text.resize(at + (name[0] == ' ' ? 1 : 0));
            }
            if (size_t dot = text.find(".ext"); dot != std::string::npos)
                text.resize(text.rfind(' ', dot) + 1);
            ++listed;
            EXPECT_NE(texts.find(trimRight(text)), std::string::npos) << key << ": " << line;
        }
    }
    EXPECT_GT(listed, 60);
}

}  // namespace
