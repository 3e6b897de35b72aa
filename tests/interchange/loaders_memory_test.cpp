// Every loader in a worksheet whose memory runs out: it stops, says "out of memory, save and reload",
// and keeps the cells it stored before.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "base/arena.h"
#include "base/file_kinds.h"
#include "commands/worksheet_file_commands.h"
#include "files/file_fixture.h"
#include "interchange/csv_file.h"
#include "interchange/dif_file.h"
#include "interchange/office_files.h"
#include "interchange/text_files.h"
#include "interchange/wks_import.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file.h"
#include "shell/program_state.h"
#include "support/cells.h"
#include "support/scratch_dir.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;

const std::string OUT_OF_MEMORY = "out of memory, save and reload";

// The files hold LINES - 1 lines of texts, far more than the memory left can take, then one line of
// numbers. The numbers land on cells that hold numbers already and need no memory: a loader that read
// on past the first refusal would store them.
constexpr int LINES = 2000;
constexpr int COLS = 5;
constexpr int WIDTH = 9;
constexpr int NUMBER = 7;

// Texts that sort in the order the cells are loaded, as a worksheet file writes its texts.
std::string textOf(int line, int col) {
    char b[16];
    std::snprintf(b, sizeof b, "r%04dc%d", line, col);
    return b;
}
std::string padded(const std::string& s) { return s + std::string(size_t(WIDTH) - s.size(), ' '); }
// Line l of the fixed-position record layout the text, comma and dBase loads cut by the col widths.
std::string recordOf(int line) {
    std::string r;
    for (int c = 1; c <= COLS; ++c) r += padded(line < LINES ? textOf(line, c) : std::to_string(NUMBER));
    return r;
}

std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }

std::string difFile() {
    std::string out = "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0," + std::to_string(COLS) +
                      "\r\n\"\"\r\nTUPLES\r\n0," + std::to_string(LINES) +
                      "\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n-1,0\r\n";
    for (int l = 1; l <= LINES; ++l) {
        out += "BOT\r\n";
        for (int c = 1; c <= COLS; ++c)
            out += l < LINES ? "1,0\r\n\"" + textOf(l, c) + "\"\r\n"
                             : "0," + std::to_string(NUMBER) + "\r\nV\r\n";
        out += "-1,0\r\n";
    }
    return out + "EOD\r\n";
}

std::string csvFile() {
    std::string out;
    for (int l = 1; l <= LINES; ++l) {
        for (int c = 1; c <= COLS; ++c) {
            if (c > 1) out += ',';
            out += l < LINES ? "\"" + textOf(l, c) + "\"" : std::to_string(NUMBER);
        }
        out += "\r\n";
    }
    return out;
}

std::string textFile(bool commas) {
    std::string out;
    for (int l = 1; l <= LINES; ++l) {
        if (!commas) {
            out += recordOf(l);
        } else {
            for (int c = 1; c <= COLS; ++c)
                out += (c > 1 ? "," : "") + (l < LINES ? textOf(l, c) : std::to_string(NUMBER));
        }
        out += "\r\n";
    }
    return out + "\x1a";
}

// Version 3, a header of one field descriptor (never read), then the records with nothing before them:
// a record's first byte is no "*", so none counts as deleted.
std::string dbaseFile() {
    const int recordLength = COLS * WIDTH;
    std::string out(1, char(3));
    out += std::string("\x7a\x0c\x16", 3);
    out += le16(LINES) + le16(0) + le16(33 + 32) + le16(recordLength);
    out.resize(33 + 32, '\0');
    out.back() = '\x0d';
    for (int l = 1; l <= LINES; ++l) out += recordOf(l);
    return out + "\x1a";
}

std::string wksFile() {
    auto record = [](int opcode, const std::string& data) {
        return le16(opcode) + le16(int(data.size())) + data;
    };
    auto head = [](int col, int row) { return std::string(1, char(0xFF)) + le16(col) + le16(row); };
    std::string out = record(0, le16(0x0404));
    for (int l = 1; l <= LINES; ++l) {
        for (int c = 1; c <= COLS; ++c) {
            if (l < LINES) {
                out += record(15, head(c - 1, l - 1) + "'" + textOf(l, c) + std::string(1, '\0'));
            } else {
                out += record(13, head(c - 1, l - 1) + le16(NUMBER));
            }
        }
    }
    return out + record(1, "");
}

// Uses up the arena until `keepKB` KB are left, quietly (the arena's message would wait for a key),
// then puts the hooks back.
void leaveFree(int32_t keepKB) {
    arena::setMessageHook(nullptr);
    while (arena::freeKB() > keepKB) (void)arena::allocLow(256);
    shell::installHooks();
}

struct Loader {
    const char* what;
    std::string file;   // its name in the scratch directory
    std::string bytes;  // empty: written by `save` from the cells themselves
    std::function<void()> load;
    bool intoNewWorksheet;
    std::function<bool()> save = nullptr;
};

class LoadersOutOfMemory : public WorksheetTest<files_test::RecordingBackend> {
protected:
    LoadersOutOfMemory() : WorksheetTest(size_t(1) << 20) {}
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        WorksheetTest::SetUp();
        backend.answer('y');
    }
    ScratchDir scratch;
};

}  // namespace

TEST_F(LoadersOutOfMemory, EveryLoaderStopsSaysSoAndKeepsWhatItStored) {
    auto text = [](char kind, const char* name) {
        return [kind, name] {
            sheet::setFileKind(kind);
            (void)sheet::loadText(name, 1, 1, LINES, COLS);
        };
    };
    const Loader loaders[] = {
        {"dif", "f.dif", difFile(), [] { (void)interchange::loadDif("f", 1, 1, LINES, COLS); }, false},
        {"csv", "f.csv", csvFile(), [] { (void)interchange::loadCsv("f", 1, 1, LINES, COLS); }, false},
        {"txt", "f.txt", textFile(false), text('T', "f"), false},
        {"cma", "f.cma", textFile(true), text('C', "f"), false},
        {"dbf", "f.dbf", dbaseFile(), text('B', "f"), false},
        {"wks", "f.wks", wksFile(), [] { (void)interchange::loadWksBlock("f", 1, 1, LINES, COLS); }, false},
        {"wrk", "f.wrk", "",
         [] { (void)sheet::loadWorksheet("f", file_kinds::WORKSHEET.ext, sheet::StartMacro::SKIP); }, true,
         [] { return sheet::saveWorksheet("f", file_kinds::WORKSHEET.ext); }},
        {"xlsx", "f.xlsx", "",
         [] { (void)interchange::loadOfficeBlock("f", file_kinds::XLSX, "", 1, 1, LINES, COLS); }, false,
         [] { return interchange::saveOffice("f", file_kinds::XLSX, 1, 1, LINES, COLS); }},
        {"ods", "f.ods", "",
         [] { (void)interchange::loadOfficeBlock("f", file_kinds::ODS, "", 1, 1, LINES, COLS); }, false,
         [] { return interchange::saveOffice("f", file_kinds::ODS, 1, 1, LINES, COLS); }},
    };
    for (const Loader& l : loaders) {
        SCOPED_TRACE(l.what);
        ASSERT_TRUE(startWorksheet(size_t(1) << 20));
        ASSERT_TRUE(sheet::createWorksheet(LINES, COLS));
        for (int c = 1; c <= COLS; ++c) sheet::setWidths(c, c, WIDTH);
        if (l.save) {
            // The file of the same cells, written by Plexo while there is room for all of them.
            for (int line = 1; line < LINES; ++line)
                for (int c = 1; c <= COLS; ++c) ASSERT_TRUE(storeTextAt(line, c, textOf(line, c)));
            for (int c = 1; c <= COLS; ++c) ASSERT_TRUE(storeNumberAt(LINES, c, NUMBER));
            ASSERT_TRUE(l.save());
            ASSERT_TRUE(startWorksheet(size_t(1) << 20));
            ASSERT_TRUE(sheet::createWorksheet(LINES, COLS));
            for (int c = 1; c <= COLS; ++c) sheet::setWidths(c, c, WIDTH);
        } else {
            files_test::writeAll(scratch.path() + "/" + l.file, l.bytes);
        }
        if (!l.intoNewWorksheet) {
            for (int c = 1; c <= COLS; ++c) ASSERT_TRUE(storeNumberAt(LINES, c, 0));
        }
        leaveFree(40);
        backend.messages.clear();
        l.load();

        ASSERT_FALSE(backend.messages.empty());
        for (const std::string& m : backend.messages) EXPECT_EQ(m, OUT_OF_MEMORY);
        // The cells before the stop are there, in the order the file holds them; none after it.
        EXPECT_EQ(stringAt(1, 1), textOf(1, 1));
        int stored = 0;
        bool stopped = false;
        for (int line = 1; line < LINES; ++line) {
            for (int c = 1; c <= COLS; ++c) {
                const sheet::CellValue cell = sheet::cellValue(line, c);
                if (!cell.stored) {
                    stopped = true;
                    continue;
                }
                EXPECT_FALSE(stopped) << "a cell stored after the stop: [" << line << "," << c << "]";
                EXPECT_EQ(cell.text.str(), textOf(line, c));
                ++stored;
            }
        }
        EXPECT_TRUE(stopped);
        EXPECT_GT(stored, COLS);
        // The numbers after the stop are not read: the cells keep what they held.
        if (!l.intoNewWorksheet) {
            for (int c = 1; c <= COLS; ++c) EXPECT_EQ(numberAt(LINES, c), 0) << "col " << c;
        }
    }
}
