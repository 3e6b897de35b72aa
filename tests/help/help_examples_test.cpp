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
#include "support/worksheet_fixture.h"

namespace {

struct Example {
    std::string page, formula, result;
};

// The examples of the pages with the given keys, read from the compiled help.
std::vector<Example> examples(const std::vector<std::string>& keys) {
    auto read = [](const char* f) {
        std::ifstream in(std::filesystem::path(PLEXO_HELP_DIR) / f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    std::string index = read("ndex.hlp"), text = read("text.hlp");
    // A formula of function calls and literals only, no blank outside quotes, then " is " and the
    // result ('quoted' when it has blanks).
    const std::regex example(R"re((@?[a-z]+\((?:'[^']*'|[^\s'\[\]])*\)) is ('[^']*'|\S+))re");
    std::vector<Example> found;
    for (size_t at = 0; at + 8 <= index.size(); at += 8) {
        std::string key = index.substr(at + 5, 3);
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) continue;
        size_t pos = (size_t(uint8_t(index[at])) - 1 + size_t(uint8_t(index[at + 1])) * 256) * 512 +
                     size_t(uint8_t(index[at + 2])) + size_t(uint8_t(index[at + 3])) * 256 - 1;
        for (int line = 0; line < 24 && pos < text.size() && text[pos] != '\x1f' && text[pos] != '\x1a'; ++line) {
            size_t cr = text.find("\r\n", pos);
            std::string l = text.substr(pos, cr - pos);
            pos = cr + 2;
            for (auto it = std::sregex_iterator(l.begin(), l.end(), example); it != std::sregex_iterator(); ++it)
                found.push_back(Example{key, (*it)[1], (*it)[2]});
        }
    }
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

}  // namespace
