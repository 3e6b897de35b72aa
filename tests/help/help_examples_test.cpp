// The worked examples of the function pages of the shipped help, computed by the program: every
// "formula is result" of those pages that needs no cells, dimensions or tables gives that result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/cells.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "support/worksheet_fixture.h"

namespace {

// The lines of the page with the key, from the compiled help.
std::vector<std::string> pageLines(const std::string& wanted) {
    auto read = [](const char* f) {
        std::ifstream in(std::filesystem::path(PLEXO_HELP_DIR) / f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    std::string index = read("ndex.hlp"), text = read("text.hlp");
    std::vector<std::string> lines;
    for (size_t at = 0; at + 8 <= index.size(); at += 8) {
        if (index.substr(at + 5, 3) != wanted) continue;
        size_t pos = (size_t(uint8_t(index[at])) - 1 + size_t(uint8_t(index[at + 1])) * 256) * 512 +
                     size_t(uint8_t(index[at + 2])) + size_t(uint8_t(index[at + 3])) * 256 - 1;
        while (lines.size() < 24 && pos < text.size() && text[pos] != '\x1f' && text[pos] != '\x1a') {
            size_t cr = text.find("\r\n", pos);
            lines.push_back(text.substr(pos, cr - pos));
            pos = cr + 2;
        }
    }
    return lines;
}

struct Example {
    std::string page, formula, result;
};

// The examples of the pages with the given keys.
std::vector<Example> examples(const std::vector<std::string>& keys) {
    // A formula of function calls and literals only, no blank outside quotes, then " is " and the
    // result ('quoted' when it has blanks).
    const std::regex example(R"re((@?[a-z]+\((?:'[^']*'|[^\s'\[\]])*\)) is ('[^']*'|\S+))re");
    std::vector<Example> found;
    for (const std::string& key : keys)
        for (const std::string& l : pageLines(key))
            for (auto it = std::sregex_iterator(l.begin(), l.end(), example); it != std::sregex_iterator(); ++it)
                found.push_back(Example{key, (*it)[1], (*it)[2]});
    return found;
}

using HelpExamples = testing_support::WorksheetTest<>;

TEST_F(HelpExamples, FunctionPagesComputeAsTheyShow) {
    ASSERT_TRUE(sheet::createWorksheet(40, 20));
    std::vector<Example> all = examples({"FMA", "FTR", "FS1", "FS2", "FFI", "FT1", "FT2"});
    EXPECT_GT(all.size(), 40u);
    for (const Example& e : all) {
        SCOPED_TRACE(e.page + ": " + e.formula + " is " + e.result);
        ASSERT_TRUE(testing_support::enterFormula(1, 1, e.formula));
        std::string want = e.result;
        bool quoted = want.size() >= 2 && want.front() == '\'';
        if (quoted) want = want.substr(1, want.size() - 2);
        char* end = nullptr;
        double number = std::strtod(want.c_str(), &end);
        if (!quoted && !want.empty() && *end == '\0' && e.formula[0] != '@') {
            // As many decimals as the page shows.
            size_t dot = want.find('.');
            int decimals = dot == std::string::npos ? 0 : int(want.size() - dot - 1);
            EXPECT_NEAR(testing_support::valueAt(1, 1), number, 0.5 * std::pow(10.0, -decimals) + 1e-12);
        } else {
            EXPECT_EQ(testing_support::textAt(1, 1), want);
        }
    }
}

// The macro example of the macros page, typed into cols 5 on as the page lays it out (a word in the
// page's third character is a label), runs with Alt-Q and types 100 into five lines.
TEST(HelpMacroExample, RunsAsThePageSays) {
    std::vector<std::string> page = pageLines("MAC");
    std::vector<std::vector<std::string>> rows;
    bool inExample = false;
    for (const std::string& l : page) {
        if (l.rfind("Example", 0) == 0) { inExample = true; continue; }
        if (!inExample) continue;
        if (l.size() < 3 || l[0] != ' ') break;
        std::istringstream words(l);
        std::vector<std::string> cells;
        if (l[2] == ' ') cells.push_back("");
        for (std::string w; words >> w;) cells.push_back(w);
        rows.push_back(cells);
    }
    ASSERT_EQ(rows.size(), 5u);
    ASSERT_EQ(rows[0][0], "ALT-Q");
    testing_support::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    testing_support::Session s;
    s.type("1");
    auto typeText = [&](const std::string& text) {
        for (char c : text) {
            s.backend().pushKey(testing_support::charKey(uint8_t(c)));
            ASSERT_TRUE(s.idle());
        }
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        s.type("H");
        for (size_t i = 0; i < r; ++i) s.type("D");
        for (int i = 1; i < 5; ++i) s.type("R");
        for (const std::string& cell : rows[r]) {
            typeText(cell);
            s.type("R");
        }
    }
    s.type("H {A-q}");
    ASSERT_TRUE(s.idle());
    for (int line = 1; line <= 5; ++line)
        EXPECT_EQ(testing_support::trimmed(testing_support::screenCell(s, line, 1)), "100") << line;
    EXPECT_EQ(testing_support::trimmed(testing_support::screenCell(s, 6, 1)), "");
}

}  // namespace
