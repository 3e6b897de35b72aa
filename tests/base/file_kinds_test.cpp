// The table of file kinds: each prompt letter, type and extension as the prompts, pick lists, readers and
// writers had them each on their own.
#include "base/file_kinds.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace {

TEST(FileKinds, EachExtensionWithItsPromptTypeAndLetter) {
    struct Case {
        const char* ext;
        const char* type;  // "" for a kind no prompt asks for
        char letter;
    } cases[] = {
        {".wrk", "WRK", 'W'}, {".tab", "TAB", 'D'}, {".txt", "TXT", 'T'}, {".cma", "CMA", 'C'},
        {".dbf", "DBF", 'B'}, {".dif", "DIF", 'd'}, {".prc", "PRC", 'P'}, {".grc", "GRC", 'G'},
        {".dix", "DIX", 'I'}, {".diw", "DIW", 'i'}, {".wks", "WKS", 'w'}, {".csv", "CSV", 'v'},
        {".tsv", "TSV", 't'},
        {".prf", "", 0},      {".hlp", "", 0},
    };
    for (const Case& c : cases) {
        const file_kinds::FileKind* kind = file_kinds::byExtension(c.ext);
        ASSERT_NE(kind, nullptr) << c.ext;
        EXPECT_EQ(kind->ext, c.ext);
        EXPECT_EQ(kind->type, c.type) << c.ext;
        EXPECT_EQ(kind->letter, c.letter) << c.ext;
        std::string upper(c.ext);
        for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(file_kinds::byExtension(upper), kind) << upper;
        EXPECT_EQ(file_kinds::byLetter(c.letter), c.letter != 0 ? kind : nullptr) << c.ext;
    }
    for (std::string_view none : {"", ".", "wrk", ".xls", ".wrk2", ".wr"})
        EXPECT_EQ(file_kinds::byExtension(none), nullptr) << none;
    for (char none : {'Q', 'O', 'x', 'U', 'F', 'Z', 'c', '\0'}) EXPECT_EQ(file_kinds::byLetter(none), nullptr) << none;
}

}  // namespace
