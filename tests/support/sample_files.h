// Files for tests whose keys reach the file commands and pick lists: dimensions, a table over them, a
// dimension worksheet and a worksheet of macros, written into a directory.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/cell_flags.h"
#include "base/file_kinds.h"
#include "platform/headless_backend.h"
#include "sheet/worksheet_file.h"
#include "support/cells.h"
#include "support/worksheet_fixture.h"

namespace testing_support {

inline std::string readSourceFile(const std::string& relative) {
    std::ifstream f(std::string(PLEXO_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void writeFileIn(const std::string& dir, const std::string& name, const std::string& bytes) {
    std::ofstream f(dir + "/" + name, std::ios::binary);
    f << bytes;
}

// Lines of a macro (or any cells) from firstLine on, five cols each: a field of digits is stored as a
// number, any other non-empty field as a text.
template <size_t N>
inline void putLines(int firstLine, const char* const (&lines)[N][5]) {
    for (size_t l = 0; l < N; ++l) {
        for (int c = 0; c < 5; ++c) {
            std::string f = lines[l][c];
            if (f.empty()) continue;
            if (f.find_first_not_of("0123456789") == std::string::npos)
                putNumber(firstLine + int(l), c + 1, std::stod(f));
            else putText(firstLine + int(l), c + 1, f, cell_flags::STRING_INPUT);
        }
    }
}

// MONTHS.dix, REGION.dix, NOTE.dix, the table SALES.tab over months and regions and NOTES.tab over
// region, months and note (the fuzz seeds, which hold them), a dimension worksheet, and macros.wrk
// with the macros ALT-A (keys through the menus), ALT-B (a counting loop) and ALT-C (a table write).
// Leaves the program's start state behind.
inline void writeSampleFiles(const std::string& dir) {
    for (const char* d : {"MONTHS", "REGION", "NOTE"})
        writeFileIn(dir, std::string(d) + ".dix", readSourceFile(std::string("tests/fuzz/corpus/dix/") + d + ".dix"));
    // The table seeds hold the table file first, before the separator line.
    for (const char* t : {"sales", "notes"}) {
        std::string all = readSourceFile(std::string("tests/fuzz/corpus/tab/") + t);
        std::string name = t;
        for (char& c : name) c = char(c - 'a' + 'A');
        writeFileIn(dir, name + ".tab", all.substr(0, all.find("\n--plexo-part--\n")));
    }
    writeFileIn(dir, "region.diw", readSourceFile("tests/fuzz/corpus/wrk/region-1dee7871.diw"));
    platform::HeadlessBackend backend;
    backend.setAutoKey({0x15, 'y'});
    console::setBackend(&backend);
    ASSERT_TRUE(startWorksheet());
    const char* const lines[][5] = {
        {"ALT-A", "KEYS", "4 2'12'/", "", ""},
        {"", "KEYS", "1'1+1'/7", "", ""},
        {"", "END", "", "", ""},
        {"ALT-B", "SET", "%1", "0", ""},
        {"LOOP", "INCR", "%1", "", ""},
        {"", "IFGT", "%1", "5", ".LOOP"},
        {"", "PUT", "%1", "1", "1"},
        {"", "END", "", "", ""},
        {"ALT-C", "KEYS", "1'db(\"sales\",\"jan\",\"east\")'/", "", ""},
        {"", "END", "", "", ""},
    };
    putLines(10, lines);
    std::string old = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    EXPECT_TRUE(sheet::saveWorksheet("macros", file_kinds::WORKSHEET.ext));
    std::filesystem::current_path(old);
    endWorksheet();
    console::setBackend(nullptr);
}

}  // namespace testing_support
