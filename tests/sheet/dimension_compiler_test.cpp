// The dimension compiler: a dimension worksheet compiled to its .dix file, read back through the loader,
// the bytes of a small file, the checks with their messages and cursor lines, string lengths and storage
// units, flattened calculated elements, and saving a dimension typed in the dimension worksheet.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/work_mode.h"
#include "commands/dimension_compile_commands.h"
#include "commands/display.h"
#include "files/file_fixture.h"
#include "sheet/dimension_compiler.h"
#include "sheet/worksheet.h"
#include "store/dimensions.h"
#include "support/cells.h"
#include "support/esc_keyboard.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;
namespace dim = dimensions;

// One line of the dimension worksheet: type, name, and col 3 as a number or a text ("" leaves it empty).
struct Line {
    const char* type;
    const char* name;
    const char* third = "";
};

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class DimensionCompiler : public WorksheetTest<EscRecordingBackend> {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        WorksheetTest::SetUp();
        shell::setWorkMode(shell::DIMENSION);
        ASSERT_TRUE(sheet::createNewWorksheet());
        sheet::resetWindows(1, 1);
        dim::initialiseRegistries();
    }
    void fill(const std::vector<Line>& lines) {
        int line = 0;
        for (const Line& l : lines) {
            ++line;
            if (*l.type) putText(line, 1, l.type);
            if (*l.name) putText(line, 2, l.name);
            if (!*l.third) continue;
            double v = 0;
            if (sheet::readNumber(l.third, v)) putNumber(line, 3, v);
            else putText(line, 3, l.third);
        }
    }
    // Compiles the lines as dimension "D" as the save of the dimension worksheet does, a fault shown with
    // its cursor line; the arena must come back to where it was.
    bool compile(const std::vector<Line>& lines) {
        fill(lines);
        Handle before = arena::lowEnd();
        bool ok = sheet::compileDimensionCommand("D");
        EXPECT_EQ(arena::lowEnd(), before);
        return ok;
    }
    dim::Dimension load() {
        dim::Dimension d;
        EXPECT_TRUE(dim::loadDimension("D", d));
        return d;
    }
    std::string lastMessage() const { return backend.messages.empty() ? "" : backend.messages.back(); }
    ScratchDir scratch;
};

TEST_F(DimensionCompiler, CompilesAndReadsBack) {
    ASSERT_TRUE(compile({{"N", "jan"},
                         {"n", "feb"},
                         {"c", "Q1"},
                         {" ", "jan"},
                         {"", "feb", "0.5"},
                         {"", "", "99"},  // no name: ignored
                         {"s", "note", "10"}}));
    EXPECT_TRUE(backend.messages.empty());
    dim::Dimension d = load();
    const dim::DimHeader& h = dim::header(d);
    EXPECT_EQ(h.elementCount, 4);
    EXPECT_EQ(h.storedWidth, 4);
    EXPECT_EQ(h.longestName, 4);
    EXPECT_EQ(h.longestString, 10);
    EXPECT_EQ(dim::elementName(d, 3), "Q1");
    EXPECT_EQ(dim::elementNumber(d, "q 1"), 3);
    EXPECT_EQ(dim::elementNumber(d, "NOTE"), 4);
    EXPECT_EQ(dim::attributes(d, 1).type, 'n');
    EXPECT_EQ(dim::attributes(d, 3).type, 'c');
    EXPECT_EQ(dim::attributes(d, 3).units, 2);
    EXPECT_EQ(dim::attributes(d, 4).units, 2);
    EXPECT_EQ(dim::attributes(d, 4).stringLength, 10);
    EXPECT_EQ(h.elements[3].storage, 3);
    EXPECT_EQ(dim::consolidation(d, 3, 0).storage, 1);
    EXPECT_EQ(dim::consolidation(d, 3, 0).weight, 1.0);
    EXPECT_EQ(dim::consolidation(d, 3, 1).storage, 2);
    EXPECT_EQ(dim::consolidation(d, 3, 1).weight, 0.5);
}

TEST_F(DimensionCompiler, WritesTheFileByteForByte) {
    // b (n), a (s of 8: two units), t (c = 2 b + a, a text weight counting as 1).
    ASSERT_TRUE(compile({{"n", "b"}, {"s", "a", "8"}, {"c", "t"}, {"", "b", "2"}, {"", "a", "x"}}));
    std::vector<uint8_t> want = {
        0x74, 0x0A, 3, 0, 3, 0, 1, 0, 8, 0,  // magic, elements, stored width, longest name and string
        0, 0, 6, 0, 0, 0, 20, 0, 0, 0, 0, 0,  // names handle and size, consolidation handle and size
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,          // name field
        2, 0, 0, 0, 1, 0, 1, 0, 0, 0, 'n', 0,  // b: name order a first
        1, 0, 2, 0, 2, 0, 2, 0, 8, 0, 's', 0,  // a
        3, 0, 4, 0, 0, 0, 2, 0, 0, 0, 'c', 0,  // t
        1, 'b', 1, 'a', 1, 't',
    };
    auto entry = [&](int storage, double w) {
        want.push_back(uint8_t(storage)), want.push_back(0);
        uint8_t x[8];
        std::memcpy(x, &w, 8);
        want.insert(want.end(), x, x + 8);
    };
    entry(1, 2.0);
    entry(2, 1.0);
    EXPECT_EQ(fileBytes("D.dix"), want);
    EXPECT_FALSE(std::filesystem::exists("$backup$.dix"));
}

TEST_F(DimensionCompiler, NoElementsGiveAnEmptyDimension) {
    ASSERT_TRUE(compile({}));
    EXPECT_EQ(fileBytes("D.dix").size(), 32u);
    dim::Dimension d = load();
    EXPECT_EQ(dim::elementCount(d), 0);
    EXPECT_EQ(dim::elementNumber(d, "x"), 0);
}

TEST_F(DimensionCompiler, FaultsStopWithTheirMessageAndLine) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
        std::string message;
        int cursorLine;  // 0: left where it was
    };
    const std::vector<Case> cases = {
        {"other type letter", {{"n", "a"}, {"X", "b"}}, "element type is not \"n\" or \"c\" or \"s\"", 2},
        {"number as type", {{"n", "a"}, {"n", "b"}, {"", ""}, {"5", "c"}},
         "element type is not \"n\" or \"c\" or \"s\"", 4},
        {"blank name", {{"n", "a"}, {"c", ""}}, "element name is blank", 2},
        {"text length", {{"n", "a"}, {"s", "b", "long"}}, "string length not numeric", 2},
        {"no length", {{"s", "b"}}, "string length not numeric", 1},
        {"duplicate", {{"n", "x"}, {"n", "Jan"}, {"n", "j AN"}}, "duplicate element:  j AN", 1},
        {"component under n", {{"n", "a"}, {"n", "b"}, {"", "a"}}, "calculation component out of place", 3},
        {"component first", {{"", "a"}, {"n", "a"}}, "calculation component out of place", 1},
        {"unknown component", {{"n", "a"}, {"c", "t"}, {"", "a"}, {"", "zz top"}}, "element not defined: zz top", 4},
        {"no components", {{"n", "a"}, {"c", "t"}, {"n", "b"}}, "calculated element has no components", 0},
        {"lists itself", {{"n", "a"}, {"c", "t"}, {"", "a"}, {"", "T"}}, "circular definition for:  t", 1},
        {"mutual", {{"n", "a"}, {"c", "p"}, {"", "q"}, {"c", "q"}, {"", "a"}, {"", "p"}},
         "circular definition for:  p", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sheet::createNewWorksheet());
        sheet::resetWindows(1, 1);
        sheet::goTo(7, 2);
        backend.messages.clear();
        EXPECT_FALSE(compile(c.lines));
        ASSERT_EQ(backend.messages.size(), 1u);
        EXPECT_EQ(lastMessage().rfind(c.message, 0), 0u) << lastMessage();
        // The text ends where it should: the padding after it is blank.
        EXPECT_EQ(lastMessage().substr(c.message.size(), 1), " ");
        EXPECT_EQ(sheet::cursorLine(), c.cursorLine ? c.cursorLine : 7);
        EXPECT_EQ(sheet::cursorCol(), c.cursorLine ? 1 : 2);
        EXPECT_FALSE(std::filesystem::exists("D.dix"));
    }
}

TEST_F(DimensionCompiler, TheCompilerItselfOnlyReportsItsFault) {
    fill({{"n", "a"}, {"X", "b"}});
    sheet::goTo(7, 2);
    backend.messages.clear();
    sheet::CompileOutcome done = sheet::compileDimension("D");
    EXPECT_FALSE(done.ok);
    EXPECT_EQ(done.line, 2);
    EXPECT_EQ(done.message, "element type is not \"n\" or \"c\" or \"s\"");
    EXPECT_TRUE(backend.messages.empty());
    EXPECT_EQ(sheet::cursorLine(), 7);
}

TEST_F(DimensionCompiler, StringLengthsAreRoundedAndHeld) {
    struct Case {
        const char* length;
        int stored;
        int units;
    };
    const std::vector<Case> cases = {
        {"0", 1, 1}, {"-3", 1, 1}, {"7", 7, 1}, {"7.6", 8, 2}, {"8", 8, 2}, {"71", 71, 9}, {"72", 71, 9}, {"200", 71, 9},
    };
    std::vector<Line> lines = {{"n", "first"}};
    std::vector<std::string> names;
    for (size_t i = 0; i < cases.size(); ++i) names.push_back("s" + std::to_string(i));
    for (size_t i = 0; i < cases.size(); ++i) lines.push_back({"S", names[i].c_str(), cases[i].length});
    lines.push_back({"n", "last"});
    ASSERT_TRUE(compile(lines));
    dim::Dimension d = load();
    int unit = 2;  // the storage units tile the line in element order
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].length);
        int e = int(i) + 2;
        EXPECT_EQ(dim::attributes(d, e).stringLength, cases[i].stored);
        EXPECT_EQ(dim::attributes(d, e).units, cases[i].units);
        EXPECT_EQ(dim::header(d).elements[e - 1].storage, unit);
        unit += cases[i].units;
    }
    EXPECT_EQ(dim::header(d).elements[cases.size() + 1].storage, unit);
    EXPECT_EQ(dim::header(d).storedWidth, unit);
    EXPECT_EQ(dim::header(d).longestString, 71);
}

TEST_F(DimensionCompiler, NestedCalculationsAreFlattenedWithTheirWeights) {
    // outer = 3 inner + x, inner = 2 x + y; a blank line between an element and its components is ignored.
    ASSERT_TRUE(compile({{"c", "outer"},
                         {"", "inner", "3"},
                         {"", "x"},
                         {"n", "x"},
                         {"n", "y"},
                         {"c", "inner"},
                         {"", ""},
                         {"", "x", "2"},
                         {"", "y", "1"}}));
    dim::Dimension d = load();
    ASSERT_EQ(dim::attributes(d, 1).units, 3);
    struct Entry {
        int storage;
        double weight;
    };
    const Entry outer[] = {{1, 6.0}, {2, 3.0}, {1, 1.0}};  // x reached twice: listed twice
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(dim::consolidation(d, 1, j).storage, outer[j].storage) << j;
        EXPECT_EQ(dim::consolidation(d, 1, j).weight, outer[j].weight) << j;
    }
    ASSERT_EQ(dim::attributes(d, 4).units, 2);
    EXPECT_EQ(dim::header(d).elements[3].storage, 30);  // its list follows outer's three entries
    EXPECT_EQ(dim::consolidation(d, 4, 0).weight, 2.0);
    EXPECT_EQ(dim::consolidation(d, 4, 1).storage, 2);
    EXPECT_EQ(dim::header(d).storedWidth, 2);
}

// Views open a calculated element to its members one level down, found again from the flattened lists
// the file keeps: nested totals, weighted ones, a total of a scaled total, members reached twice.
TEST_F(DimensionCompiler, MembersOneLevelDownAreFoundAgainFromTheFlatLists) {
    ASSERT_TRUE(compile(
        {{"n", "jan"},    {"n", "feb"},    {"n", "mar"},     {"c", "q1"},      {"", "jan"},   {"", "feb"},
         {"", "mar"},     {"n", "apr"},    {"c", "q2"},      {"", "apr"},      {"c", "year"}, {"", "q1"},
         {"", "q2"},      {"c", "points"}, {"", "jan", "2"}, {"", "feb", "3"}, {"", "mar"},   {"c", "twice"},
         {"", "q1", "2"}, {"c", "mixed"},  {"", "apr"},      {"", "q1", "-1"}, {"", "apr"}}));
    dim::Dimension d = load();
    auto members = [&](const char* name) {
        std::vector<std::string> out;
        for (int m : dim::directMembers(d, dim::elementNumber(d, name)))
            out.push_back(std::string(dim::elementName(d, m)));
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(members("q1"), (Names{"jan", "feb", "mar"}));
    EXPECT_EQ(members("year"), (Names{"q1", "apr"}));            // q2's one entry is apr's own
    EXPECT_EQ(members("points"), (Names{"jan", "feb", "mar"}));  // not q1: the weights differ
    EXPECT_EQ(members("twice"), (Names{"q1"}));
    EXPECT_EQ(members("mixed"), (Names{"apr", "q1", "apr"}));
    EXPECT_TRUE(members("jan").empty());
}

TEST_F(DimensionCompiler, ListsBeyondTheFileWordAreRefused) {
    // Each level doubles its list: 2^13 entries take more than the 16-bit consolidation size.
    std::vector<std::string> names = {"base"};
    std::vector<Line> lines = {{"n", "base"}};
    for (int level = 1; level <= 13; ++level) names.push_back("l" + std::to_string(level));
    for (int level = 1; level <= 13; ++level) {
        lines.push_back({"c", names[level].c_str()});
        lines.push_back({"", names[level - 1].c_str()});
        lines.push_back({"", names[level - 1].c_str()});
    }
    ASSERT_TRUE(sheet::createWorksheet(60, 3));
    EXPECT_FALSE(compile(lines));
    EXPECT_EQ(lastMessage().rfind("dimension too large", 0), 0u) << lastMessage();
    EXPECT_FALSE(std::filesystem::exists("D.dix"));
}

// Typed in the dimension worksheet and saved: the worksheet as .diw, the dimension as .dix.
using DimensionSave = files_test::ScratchDir;

TEST_F(DimensionSave, SavingTheWorksheetCompilesIt) {
    Session s;
    s.type("3 'n' R 'east' D L 'n' R 'west' D L 'c' R 'all' D 'east' D 'west' R '2' /");
    s.type("2 2 1");
    EXPECT_EQ(trimRight(s.row(25)), "save .DIW file: ???");
    s.type("'region' /");
    EXPECT_TRUE(std::filesystem::exists(dir + "/region.diw"));
    EXPECT_FALSE(sheet::header().changed);
    std::vector<uint8_t> dix = fileBytes(dir + "/region.dix");
    ASSERT_EQ(dix.size(), 32u + 12 * 3 + 14 + 20);
    EXPECT_EQ(dix[2], 3);
    EXPECT_EQ(dix[4], 2);  // stored width

    // A fault is shown and nothing is written; the worksheet itself is still saved.
    s.type("D L L 'q' 2 2 1 'broken' /");
    EXPECT_EQ(s.text(24, 1, 37), "element type is not \"n\" or \"c\" or \"s\"");
    EXPECT_TRUE(std::filesystem::exists(dir + "/broken.diw"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/broken.dix"));
    s.type("E");
    EXPECT_TRUE(sheet::header().changed);  // the dimension file does not match it: leaving asks

    // The dimension file cannot be written after the worksheet was: the worksheet keeps its changes.
    s.type("'n' R 'north' /");
    std::filesystem::create_directory(dir + "/stuck.dix");  // no file can replace it
    s.type("2 2 1 'stuck' /");
    EXPECT_EQ(trimRight(s.row(24)).substr(0, 9), "i/o error");
    EXPECT_TRUE(std::filesystem::exists(dir + "/stuck.diw"));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/stuck.dix"));
    s.type("E");
    EXPECT_TRUE(sheet::header().changed);
}

}  // namespace
