// The program's command line as a user runs it: --help, --version, usage errors, and headless --batch
// and --convert runs on every file kind, with their messages on standard error and their exit statuses;
// and, in this process, what ends a run that waits for a key or finds the heap full.
// input read in bounded memory, FIFOs refused, control characters escaped, UTF-8 names, paging.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_kinds.h"
#include "console/screen.h"
#include "formula/recalculation.h"
#include "platform/headless_backend.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file.h"
#include "shell/batch_run.h"
#include "shell/command_line.h"
#include "support/cells.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "support/table_files.h"
#include "support/worksheet_fixture.h"

namespace {

struct Result {
    // Stays -1 when the program could not be started as a process or was ended by a signal, so it
    // matches no expected exit status.
    int status = -1;
    std::string out, err;
};

// A file that can't be opened reads as an empty string, so a missing file and an empty one look
// the same here. Tests that care ask std::filesystem::exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next program run starts.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class BatchRunTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test writes its relative file
    // names into some other directory.
    void SetUp() override { ASSERT_TRUE(scratch.ok()); }

    // Runs the program in the scratch directory with no terminal and nothing on standard input; with
    // addressSpaceKB, in no more memory than that (ulimit -v); with arenaKB, its arena of that size.
    Result plexo(const std::vector<std::string>& args, long addressSpaceKB = 0, long arenaKB = 0) {
        std::string outPath = scratch.path() + "/.out", errPath = scratch.path() + "/.err";
        pid_t pid = fork();
        if (pid == 0) {
            int in = open("/dev/null", O_RDONLY);
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
            unsetenv("TERM");
            if (arenaKB > 0) setenv("PLEXO_ARENA_KB", std::to_string(arenaKB).c_str(), 1);
            struct rlimit limit = {rlim_t(addressSpaceKB) << 10, rlim_t(addressSpaceKB) << 10};
            if (addressSpaceKB > 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
            std::vector<char*> argv{const_cast<char*>(PLEXO_BINARY)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(PLEXO_BINARY, argv.data());
            _exit(127);
        }
        Result r;
        int ws = 0;
        if (pid > 0 && waitpid(pid, &ws, 0) == pid && WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
        r.out = readFile(outPath);
        r.err = readFile(errPath);
        std::filesystem::remove(outPath);
        std::filesystem::remove(errPath);
        return r;
    }
    std::string file(const std::string& name) { return readFile(name); }

    testing_support::ScratchDir scratch;
};

TEST_F(BatchRunTest, HelpVersionAndUsageErrors) {
    Result help = plexo({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: plexo [--classic] [--print-device NAME] [--no-start-macros] "
                             "[--trust-start-page] [FILE]\n",
                             0),
              0u)
        << help.out;
    EXPECT_NE(help.out.find("--convert IN OUT"), std::string::npos);
    EXPECT_EQ(help.err, "");
    Result version = plexo({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Plexo 2.0\n");
    for (std::vector<std::string> bad : {std::vector<std::string>{"--bogus"}, {"--batch", "--load", "x.xls"}, {"a.xls"}}) {
        Result r = plexo(bad);
        EXPECT_EQ(r.status, 2) << bad[0];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("plexo: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("\nUsage: plexo"), std::string::npos) << r.err;
    }
}

TEST_F(BatchRunTest, ConvertsCsvToAWorksheetAndBack) {
    writeFile("in.csv", "Item,Qty,Price\r\n\"Nuts, salted\",3,0.1\r\nCaf\xC3\xA9,2,1e-7\r\n");
    Result r = plexo({"--convert", "in.csv", "model.wrk"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    r = plexo({"--convert", "model.wrk", "out.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file("out.csv"), "Item,Qty,Price\r\n\"Nuts, salted\",3,0.1\r\nCaf\xC3\xA9,2,1e-07\r\n");
    // TSV: the same with tabs; a field with a tab is quoted, one with a comma need not be.
    r = plexo({"--convert", "model.wrk", "out.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file("out.tsv"), "Item\tQty\tPrice\r\nNuts, salted\t3\t0.1\r\nCaf\xC3\xA9\t2\t1e-07\r\n");
    writeFile("in.tsv", "a\t\"b\tc\"\t4\n");
    r = plexo({"--convert", "in.tsv", "back.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file("back.csv"), "a,b\tc,4\r\n");
}

TEST_F(BatchRunTest, ErrorsStopTheRunWithTheirMessageAndQuestionsNeedYes) {
    Result missing = plexo({"--batch", "--load", "nothere.wrk", "--save", "never.csv"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "file not found: nothere.wrk\n--load nothere.wrk: not done\n");
    // The save after the failed load was not carried out.
    EXPECT_FALSE(std::filesystem::exists("never.csv"));

    Result macro = plexo({"--batch", "--macro", "ALT-Q"});
    EXPECT_EQ(macro.status, 1);
    EXPECT_EQ(macro.err, "name: \"ALT-Q\" not found\n--macro ALT-Q: not done\n");

    writeFile("a.csv", "1,2\r\n");
    writeFile("b.csv", "old\r\n");
    // Without --yes the question is answered N, which counts as a failed step: the status is 1 and
    // the old file keeps its bytes.
    Result refused = plexo({"--convert", "a.csv", "b.csv"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Do you want to update file: b.csv? - Press Y/N. N (no --yes: the run stops)\n"
                           "--save b.csv: not done\n");
    EXPECT_EQ(file("b.csv"), "old\r\n");
    // --yes may follow the files. The question still appears on standard error, now with Y as its
    // answer.
    Result yes = plexo({"--convert", "a.csv", "b.csv", "--yes"});
    EXPECT_EQ(yes.status, 0);
    EXPECT_EQ(yes.err, "Do you want to update file: b.csv? - Press Y/N. Y\n");
    EXPECT_EQ(file("b.csv"), "1,2\r\n");

    Result dir = plexo({"--batch", "--dir", "no/such/dir", "--recalc"});
    EXPECT_EQ(dir.status, 1);
    // --dir is dealt with before the steps, so the run stops there and --recalc leaves no message.
    EXPECT_EQ(dir.err, "path not found\n--dir no/such/dir: not done\n");
}

// A formula's message (here a table reference to an element that is not there) is reported and the run
// goes on; the status says so at the end, unless --yes.
TEST_F(BatchRunTest, FormulaMessagesAreReportedAndTheRunGoesOn) {
    using namespace testing_support::table_files;
    testing_support::table_files::writeFile("REGION.dix", dixFile({{"east", 'n'}, {"west", 'n'}}));
    Bytes tab;
    w16(tab, 1311), w16(tab, 9), w16(tab, 1), w16(tab, 0);
    wName(tab, "REGION"), w16(tab, 2), wName(tab, "REGION"), w16(tab, 2), wName(tab, "");
    for (int d = 0; d < 2; ++d) {
        wName(tab, "east"), w16(tab, 1), w16(tab, 1), wName(tab, "west"), w16(tab, 2), w16(tab, 1);
        wName(tab, "");
    }
    wName(tab, "");
    w16(tab, 1), w16(tab, 1), w16(tab, 1), wReal(tab, 4);
    w16(tab, -1);
    testing_support::table_files::writeFile("NUM.tab", tab);
    // The report is made here; its formula's message at entry is answered by a key.
    platform::HeadlessBackend backend;
    backend.setAutoKey({0x1C, 0x0D});
    console::setBackend(&backend);
    console::initConsole();
    ASSERT_TRUE(testing_support::startWorksheet());
    testing_support::putFormula(1, 1, "db('num','east','nowhere')");
    testing_support::putFormula(2, 1, "db('num','east','east')*2");
    ASSERT_TRUE(sheet::saveWorksheet("report", ".wrk"));
    testing_support::endWorksheet();
    console::setBackend(nullptr);

    Result r = plexo({"--batch", "--load", "report.wrk", "--save", "out.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "could not find:nowhere\n");
    EXPECT_EQ(file("out.csv"), "\r\n8\r\n");
    Result yes = plexo({"--batch", "--load", "report.wrk", "--save", "out.csv", "--yes"});
    EXPECT_EQ(yes.status, 0) << yes.err;
    EXPECT_EQ(yes.err, "could not find:nowhere\nDo you want to update file: out.csv? - Press Y/N. Y\n");
}

// Facts into a table and back on the command line; a run's worksheet outlives the dimension worksheets
// that new elements are made in.
TEST_F(BatchRunTest, FactFilesConvertAndLoadIntoTables) {
    writeFile("facts.csv", "region,product,sales\r\nnorth,tea,10\r\nsouth,tea,2.5\r\n");
    Result made = plexo({"--convert", "facts.csv", "sales.tab"});
    EXPECT_EQ(made.status, 1);  // the dimensions to make are questions
    EXPECT_EQ(made.err,
              "Do you want to make dimension REGION of 2 elements? - Press Y/N. N (no --yes: the run stops)\n"
              "--load-facts facts.csv sales: not done\n");
    made = plexo({"--convert", "facts.csv", "sales.tab", "--yes"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.err.find("loaded 2 facts into SALES\n"), std::string::npos) << made.err;
    Result back = plexo({"--convert", "sales.tab", "out.tsv"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.err, "wrote 2 facts of SALES to out.tsv\n");
    EXPECT_EQ(file("out.tsv"), "REGION\tPRODUCT\tVALUE\r\nnorth\ttea\t10\r\nsouth\ttea\t2.5\r\n");

    // A worksheet loaded first is there again after a new element was made in a dimension worksheet; a
    // bad line is reported, the run goes on, and the status tells.
    writeFile("more.csv", "product,region,sales\r\ntea,east,1\r\ntea,north,x\r\n");
    writeFile("data.csv", "a,1\r\nb,2\r\n");
    Result kept = plexo({"--batch", "--load", "data.csv", "--load-facts", "more.csv", "sales", "--add",
                         "--save", "data2.csv", "--save-facts", "sales", "all.csv"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.err.find("Do you want to add 1 element"), std::string::npos) << kept.err;
    kept = plexo({"--batch", "--yes", "--load", "data.csv", "--load-facts", "more.csv", "sales", "--add",
                  "--save", "data2.csv", "--save-facts", "sales", "all.csv"});
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(kept.err.find("line 3: no number: x\n"), std::string::npos) << kept.err;
    EXPECT_EQ(file("data2.csv"), file("data.csv"));
    EXPECT_EQ(file("all.csv"), "REGION,PRODUCT,VALUE\r\nnorth,tea,10\r\nsouth,tea,2.5\r\neast,tea,1\r\n");

    for (std::vector<std::string> bad : {std::vector<std::string>{"--batch", "--load-facts", "f.txt", "t"},
                                         {"--batch", "--load-facts", "f.csv"},
                                         {"--batch", "--add"},
                                         {"--batch", "--save-facts", "much too long", "f.csv"}}) {
        Result r = plexo(bad);
        EXPECT_EQ(r.status, 2) << bad[1];
    }
}

TEST_F(BatchRunTest, EveryFileKindLoadsAndSaves) {
    writeFile("m.csv", "Name,Qty\r\nbolt,12\r\nnut,7.5\r\n");
    ASSERT_EQ(plexo({"--convert", "m.csv", "m.wrk"}).status, 0);
    Result saved = plexo({"--batch", "--load", "m.wrk", "--save", "m.dif", "--save", "m.txt", "--save", "m.cma",
                          "--save", "part.csv", "--block", "2,1:3,1"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(file("part.csv"), "bolt\r\nnut\r\n");
    EXPECT_EQ(file("m.txt"), "Name     Qty\r\nbolt           12\r\nnut             8\r\n\x1A");
    EXPECT_NE(file("m.dif").find("\"bolt\"\r\n0,1.20000000000000E+01\r\nV"), std::string::npos);

    Result dif = plexo({"--batch", "--load", "m.dif", "--save", "from-dif.csv"});
    ASSERT_EQ(dif.status, 0) << dif.err;
    EXPECT_EQ(file("from-dif.csv"), "Name,Qty\r\nbolt,12\r\nnut,7.5\r\n");
    Result cma = plexo({"--batch", "--load", "m.cma", "--save", "from-cma.csv"});
    ASSERT_EQ(cma.status, 0) << cma.err;
    EXPECT_EQ(file("from-cma.csv").substr(0, 10), "Name,Qty\r\n");

    // dBase: fields NAME (C 6) and QTY (N 3), two records, the second deleted.
    std::string dbf(32, '\0');
    dbf[0] = 3;
    dbf[4] = 2;
    dbf[8] = 97;
    dbf[10] = 10;
    for (auto [name, type, length] : {std::tuple{"NAME", 'C', 6}, std::tuple{"QTY", 'N', 3}}) {
        std::string field(32, '\0');
        field.replace(0, std::string(name).size(), name);
        field[11] = type;
        field[16] = char(length);
        dbf += field;
    }
    dbf += "\r washer 42*gone  1\x1A";
    writeFile("d.dbf", dbf);
    Result dbase = plexo({"--batch", "--load", "d.dbf", "--save", "from-dbf.csv"});
    ASSERT_EQ(dbase.status, 0) << dbase.err;
    // Each record as it stands (its deletion byte first) cut by the col widths; the deleted one skipped.
    EXPECT_EQ(file("from-dbf.csv"), "\" washer\",\" 42\"\r\n");

    // A worksheet-program file: a 2 x 2 range with a label and a number, then its end.
    std::string wks = std::string("\x00\x00\x02\x00\x04\x04", 6) + std::string("\x06\x00\x08\x00\x00\x00\x00\x00\x01\x00\x01\x00", 12) +
                      std::string("\x0F\x00\x09\x00\xFF\x00\x00\x00\x00'abc\x00", 13) +
                      std::string("\x0D\x00\x07\x00\xFF\x01\x00\x01\x00\x2A\x00", 11) + std::string("\x01\x00\x00\x00", 4);
    writeFile("w.wks", wks);
    Result lotus = plexo({"--batch", "--load", "w.wks", "--save", "from-wks.csv"});
    ASSERT_EQ(lotus.status, 0) << lotus.err;
    EXPECT_EQ(file("from-wks.csv"), "abc,\r\n,42\r\n");
}

// 9,999 lines of 6 cols in DIF, comma text and dBase: --convert takes every line, into a worksheet of
// the file's size; 7 cols would be more than a worksheet holds, and are refused with the sizes.
TEST_F(BatchRunTest, ConvertsWholeFilesOfEveryKindAndRefusesLargerOnes) {
    const int LINES = 9999;
    std::string dif =
        "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,6\r\n\"\"\r\nTUPLES\r\n0,9999\r\n\"\"\r\nDATA\r\n0,"
        "0\r\n\"\"\r\n-1,0\r\n";
    std::string cma, wide;
    // dBase: six character fields of 5, a col each (the first with the deletion byte).
    std::string dbf(32, '\0');
    dbf[0] = 3;
    dbf[4] = char(LINES & 0xFF);
    dbf[5] = char(LINES >> 8);
    dbf[8] = char((32 + 6 * 32 + 1) & 0xFF);
    dbf[9] = char((32 + 6 * 32 + 1) >> 8);
    dbf[10] = 1 + 6 * 5;
    for (int f = 0; f < 6; ++f) {
        std::string field(32, '\0');
        field[0] = char('A' + f);
        field[11] = 'C';
        field[16] = 5;
        dbf += field;
    }
    dbf += "\r";
    for (int l = 1; l <= LINES; ++l) {
        dif += "BOT\r\n";
        dbf += " ";
        for (int c = 1; c <= 6; ++c) {
            dif += "0," + std::to_string(l * 10 + c) + "\r\nV\r\n";
            cma += (c > 1 ? "," : "") + std::to_string(l * 10 + c);
            std::string five = std::to_string(l * 10 + c);
            five.resize(5, ' ');
            dbf += five;
        }
        dif += "-1,0\r\n";
        cma += "\r\n";
        wide += "1,2,3,4,5,6,7\r\n";
    }
    dif += "EOD\r\n";
    writeFile("big.dif", dif);
    writeFile("big.cma", cma);
    writeFile("big.dbf", dbf + "\x1A");
    writeFile("wide.cma", wide);
    // dBase fields come in as the texts the text loads store.
    const std::pair<const char*, const char*> files[] = {
        {"big.dif", "99991,99992,99993,99994,99995,99996\r\n"},
        {"big.cma", "99991,99992,99993,99994,99995,99996\r\n"},
        {"big.dbf", "\" 99991\",\"99992\",\"99993\",\"99994\",\"99995\",\"99996\"\r\n"}};
    for (auto [in, last] : files) {
        SCOPED_TRACE(in);
        Result r = plexo({"--convert", in, "out.csv", "--yes"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string csv = file("out.csv");
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), LINES);
        ASSERT_GT(csv.size(), 80u);
        EXPECT_EQ(csv.substr(csv.size() - std::string(last).size()), last);
    }
    Result refused = plexo({"--convert", "wide.cma", "out.csv"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "cma file too big: 7 fields, over 65535 cells\n--load wide.cma: not done\n");
}

// What a load loses goes to standard error, once; the run goes on, with status 1 unless --yes.
TEST_F(BatchRunTest, LossesAreReportedWithStatusOneUnlessYes) {
    writeFile("l.dif",
              "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,2\r\n\"\"\r\nTUPLES\r\n0,1\r\n\"\"\r\nDATA\r\n0,0\r\n"
              "\"\"\r\n-1,0\r\nBOT\r\n1,0\r\n\"" +
                  std::string(80, 'x') + "\"\r\n1,0\r\n\"\xE2\x82\xAC\"\r\n-1,0\r\nEOD\r\n");
    Result told = plexo({"--convert", "l.dif", "out.csv"});
    EXPECT_EQ(told.status, 1);
    EXPECT_EQ(told.err, "1 text cut to 72 characters, 1 character had no code page 437 form\n");
    EXPECT_EQ(file("out.csv"), std::string(72, 'x') + ",?\r\n");
    Result yes = plexo({"--convert", "l.dif", "again.csv", "--yes"});
    EXPECT_EQ(yes.status, 0);
    EXPECT_EQ(yes.err, "1 text cut to 72 characters, 1 character had no code page 437 form\n");
}

TEST_F(BatchRunTest, StartMacrosRunOnlyWhenAskedAndMacrosRunByLabel) {
    // Both macros type a word into cell 1,1, which at first holds the label ALT-@. Reading that
    // one cell back therefore shows which macro ran, if any.
    writeFile("mac.csv", "ALT-@,KEYS,'start'D\r\n,END\r\nALT-B,KEYS,'label'D\r\n,END\r\n");
    ASSERT_EQ(plexo({"--convert", "mac.csv", "mac.wrk"}).status, 0);
    Result plain = plexo({"--batch", "--load", "mac.wrk", "--save", "a.csv", "--block", "1,1"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(file("a.csv"), "ALT-@\r\n");
    Result started = plexo({"--batch", "--start-macros", "--load", "mac.wrk", "--save", "b.csv", "--block", "1,1"});
    ASSERT_EQ(started.status, 0) << started.err;
    EXPECT_EQ(file("b.csv"), "start\r\n");
    Result byLabel = plexo({"--batch", "--load", "mac.wrk", "--macro", "ALT-B", "--save", "c.csv", "--block", "1,1"});
    ASSERT_EQ(byLabel.status, 0) << byLabel.err;
    EXPECT_EQ(file("c.csv"), "label\r\n");

    // An output file the macro left open is committed when the run ends.
    writeFile("open.csv", "ALT-W,OWRT,F1,out,txt\r\n,WRTX,F1,1,1\r\n,END\r\n");
    ASSERT_EQ(plexo({"--convert", "open.csv", "open.wrk"}).status, 0);
    Result open = plexo({"--batch", "--load", "open.wrk", "--macro", "ALT-W"});
    ASSERT_EQ(open.status, 0) << open.err;
    // The macro writes cell 1,1, its own label, and ends without closing the file. The line end
    // and the 0x1A at the end show that the file was finished off all the same.
    EXPECT_EQ(file("out.txt").substr(0, 5), "ALT-W");
    EXPECT_EQ(file("out.txt").substr(file("out.txt").size() - 3), "\r\n\x1A");
    for (const auto& e : std::filesystem::directory_iterator(scratch.path()))
        EXPECT_NE(e.path().filename().string().substr(0, 7), "$backup");

    // Run from elsewhere, the steps work in --dir.
    std::filesystem::create_directory("sub");
    writeFile("sub/x.csv", "5\r\n");
    // Both names are taken relative to sub, although the program is started in the directory above
    // it.
    Result elsewhere = plexo({"--batch", "--dir", "sub", "--load", "x.csv", "--save", "y.dif"});
    ASSERT_EQ(elsewhere.status, 0) << elsewhere.err;
    EXPECT_EQ(elsewhere.err, "");
    EXPECT_TRUE(std::filesystem::exists("sub/y.dif"));
}

// A macro in a batch run asks its questions as the run does: without --yes a question ends the run
// answered no, so that KEYS 221'victim'/; does not replace victim.wrk. EMSG reports no failure: its text
// goes to standard error and the run goes on. --timeout ends a macro that runs on.
TEST_F(BatchRunTest, MacrosFollowTheRunsRules) {
    writeFile("bt.csv",
              "ALT-S,KEYS,221'victim'/;\r\n,END\r\nALT-M,EMSG,all is well\r\n,END\r\n"
              "ALT-L,INTR,OFF\r\nN2,GOTO,.N2\r\n");
    ASSERT_EQ(plexo({"--convert", "bt.csv", "bt.wrk"}).status, 0);
    writeFile("v.csv", "precious\r\n");
    ASSERT_EQ(plexo({"--convert", "v.csv", "victim.wrk"}).status, 0);
    const std::string victim = file("victim.wrk");

    Result asked = plexo({"--batch", "--load", "bt.wrk", "--macro", "ALT-S"});
    EXPECT_EQ(asked.status, 1);
    EXPECT_EQ(asked.err,
              "Do you want to update file: victim.wrk? - Press Y/N. N (no --yes: the run stops)\n"
              "--macro ALT-S: not done\n");
    EXPECT_EQ(file("victim.wrk"), victim);
    Result yes = plexo({"--batch", "--yes", "--load", "bt.wrk", "--macro", "ALT-S"});
    EXPECT_EQ(yes.status, 0) << yes.err;
    EXPECT_NE(file("victim.wrk"), victim);

    Result told = plexo({"--batch", "--load", "bt.wrk", "--macro", "ALT-M", "--save", "m.csv"});
    EXPECT_EQ(told.status, 0) << told.err;
    EXPECT_EQ(told.err, "all is well\n");
    EXPECT_TRUE(std::filesystem::exists("m.csv"));

    auto started = std::chrono::steady_clock::now();
    Result endless =
        plexo({"--batch", "--timeout", "1", "--load", "bt.wrk", "--macro", "ALT-L", "--save", "l.csv"});
    EXPECT_EQ(endless.status, 1);
    EXPECT_EQ(endless.err, "--timeout 1: the run took longer\n--macro ALT-L: not done\n");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_FALSE(std::filesystem::exists("l.csv"));
    EXPECT_EQ(plexo({"--batch", "--timeout", "0", "--recalc"}).status, 2);
}

// A question answered no ends the run there: the macro that asked goes no further (it went on and
// wrote evil.txt after its save was refused).
TEST_F(BatchRunTest, AQuestionAnsweredNoEndsTheMacroThatAsked) {
    writeFile("bt.csv", "ALT-S,KEYS,221'victim'/;\r\n,OWRT,F1,evil,txt\r\nX,WRT,F1,.X\r\n,CLOS,F1\r\n,END\r\n");
    ASSERT_EQ(plexo({"--convert", "bt.csv", "bt.wrk"}).status, 0);
    writeFile("v.csv", "precious\r\n");
    ASSERT_EQ(plexo({"--convert", "v.csv", "victim.wrk"}).status, 0);
    Result asked = plexo({"--batch", "--load", "bt.wrk", "--macro", "ALT-S"});
    EXPECT_EQ(asked.status, 1);
    EXPECT_EQ(asked.err,
              "Do you want to update file: victim.wrk? - Press Y/N. N (no --yes: the run stops)\n"
              "--macro ALT-S: not done\n");
    EXPECT_FALSE(std::filesystem::exists("evil.txt")) << "the macro went on after the run stopped";
}

// OWRT and OEXT of a file that is there ask "update file" as a save does (in the terminal a macro's
// questions answer yes by themselves, so nothing changes there): a batch run answers by --yes instead
// of replacing victim.wrk unasked. A file that is not there is made without a question.
TEST_F(BatchRunTest, MacroFilesAskBeforeTheyReplaceAFile) {
    writeFile("bt.csv",
              "ALT-O,OWRT,F1,victim,wrk\r\nY,WRT,F1,.Y\r\n,CLOS,F1\r\n,END\r\n"
              "ALT-E,OEXT,F1,victim,wrk\r\nZ,WRT,F1,.Z\r\n,CLOS,F1\r\n,END\r\n");
    ASSERT_EQ(plexo({"--convert", "bt.csv", "bt.wrk"}).status, 0);
    writeFile("v.csv", "precious\r\n");
    ASSERT_EQ(plexo({"--convert", "v.csv", "victim.wrk"}).status, 0);
    const std::string victim = file("victim.wrk");
    for (const char* label : {"ALT-O", "ALT-E"}) {
        SCOPED_TRACE(label);
        Result r = plexo({"--batch", "--load", "bt.wrk", "--macro", label});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("Do you want to update file: victim.wrk? - Press Y/N. N (no --yes: the run stops)\n", 0), 0u)
            << r.err;
        EXPECT_EQ(file("victim.wrk"), victim);
    }
    Result yes = plexo({"--batch", "--yes", "--load", "bt.wrk", "--macro", "ALT-O"});
    EXPECT_EQ(yes.status, 0) << yes.err;
    EXPECT_EQ(file("victim.wrk").substr(0, 3), "WRT");
    std::filesystem::remove("victim.wrk");
    Result made = plexo({"--batch", "--load", "bt.wrk", "--macro", "ALT-E"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(file("victim.wrk").substr(0, 3), "WRT");
}

// PLEXO_NO_START_MACROS turns the start macros of a batch run off, --start-macros or not.
TEST_F(BatchRunTest, TheEnvironmentTurnsStartMacrosOff) {
    writeFile("mac.csv", "ALT-@,KEYS,'start'D\r\n,END\r\n");
    ASSERT_EQ(plexo({"--convert", "mac.csv", "mac.wrk"}).status, 0);
    setenv("PLEXO_NO_START_MACROS", "1", 1);
    Result off =
        plexo({"--batch", "--start-macros", "--load", "mac.wrk", "--save", "a.csv", "--block", "1,1"});
    unsetenv("PLEXO_NO_START_MACROS");
    ASSERT_EQ(off.status, 0) << off.err;
    EXPECT_EQ(file("a.csv"), "ALT-@\r\n");
    Result on =
        plexo({"--batch", "--start-macros", "--load", "mac.wrk", "--save", "b.csv", "--block", "1,1"});
    ASSERT_EQ(on.status, 0) << on.err;
    EXPECT_EQ(file("b.csv"), "start\r\n");
}

// A headless console whose key reads find the heap full, as a read of a run out of memory would.
class NoMemoryBackend : public platform::HeadlessBackend {
public:
    void waitInput() override { throw std::bad_alloc(); }
    console::BiosKey readKey() override { throw std::bad_alloc(); }
};

// The run in this process, with err kept in a temporary file.
Result runInProcess(console::Backend& backend, const std::vector<std::string>& args) {
    shell::CommandLine commandLine = shell::parseCommandLine(args);
    std::FILE* err = std::tmpfile();
    Result r;
    if (err == nullptr) return r;
    console::setBackend(&backend);
    r.status = shell::runBatch(commandLine, testing_support::TEST_ARENA_BYTES, err);
    console::setBackend(nullptr);
    std::rewind(err);
    for (int c; (c = std::fgetc(err)) != EOF;) r.err.push_back(char(c));
    std::fclose(err);
    return r;
}

TEST(BatchRunEnding, AKeyWaitAndAFullHeapEachEndTheRunWithWhatHappened) {
    testing_support::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    // ALT-K types a label and ends; ALT-I asks for a text, which reads keys.
    writeFile("mac.csv", "ALT-K,KEYS,'label'D\r\n,END\r\nALT-I,INPS,%B,name?\r\n");
    struct Case {
        bool heapFull;
        const char* macro;
        int status;
        std::string err;
    } cases[] = {
        {false, "ALT-K", 0, ""},
        {false, "ALT-I", 1, "the macro waited for a key\n--macro ALT-I: not done\n"},
        // The menu's next key read after the macro ended: not a key wait, and not done.
        {true, "ALT-K", 1, "out of memory\n--macro ALT-K: not done\n"},
        {true, "ALT-I", 1, "out of memory\n--macro ALT-I: not done\n"},
    };
    for (const Case& c : cases) {
        platform::HeadlessBackend plain(false);
        NoMemoryBackend full;
        console::Backend& backend = c.heapFull ? static_cast<console::Backend&>(full) : plain;
        Result r = runInProcess(backend, {"--batch", "--load", "mac.csv", "--macro", c.macro});
        EXPECT_EQ(r.status, c.status) << c.macro << (c.heapFull ? " heap full" : "");
        EXPECT_EQ(r.err, c.err) << c.macro << (c.heapFull ? " heap full" : "");
    }
}

// A gigabyte of CSV (ten thousand lines, then a hole of zeros) in a tenth of that memory: a reform is
// refused once the file passes a worksheet's lines, a block load reads only what the block takes.
TEST_F(BatchRunTest, ReadsAGigabyteCsvInBoundedMemory) {
    std::string lines;
    for (int k = 0; k < 10001; ++k) lines += "7,8\n";
    writeFile("big.csv", lines);
    ASSERT_EQ(::truncate("big.csv", off_t(1) << 30), 0);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves far more address space than any limit would leave: the bound goes
    // unchecked there, what the runs say is checked all the same.
    const long memoryKB = 0;
#else
    const long memoryKB = 256 * 1024;
#endif
    Result reform = plexo({"--convert", "big.csv", "all.csv"}, memoryKB);
    EXPECT_EQ(reform.status, 1);
    EXPECT_EQ(reform.err, "csv file too big: over 9999 lines\n--load big.csv: not done\n");
    // The records the block has no line for are said (and --yes takes the loss).
    Result block = plexo(
        {"--batch", "--yes", "--load", "big.csv", "--block", "1,1:5,5", "--save", "part.csv"}, memoryKB);
    EXPECT_EQ(block.status, 0) << block.err;
    EXPECT_EQ(block.err, "the records beyond the block dropped\n");
    EXPECT_EQ(file("part.csv"), "7,8\r\n7,8\r\n7,8\r\n7,8\r\n7,8\r\n");
}

TEST_F(BatchRunTest, RefusesFifosAndDevices) {
    ASSERT_EQ(::mkfifo("pipe.csv", 0600), 0);  // no writer: an open that waited would wait for ever
    ASSERT_EQ(::symlink("/dev/urandom", "noise.csv"), 0);
    for (const char* name : {"pipe.csv", "noise.csv"}) {
        Result r = plexo({"--convert", name, "out.wrk"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "not a regular file: " + std::string(name) + "\n--load " + name + ": not done\n");
    }
}

// Text of a file (a macro's message) and names on the command line reach standard error with their
// control characters shown, never obeyed by the terminal. (EMSG is no failure: the run goes on.)
TEST_F(BatchRunTest, ControlCharactersReachStandardErrorAsEscapes) {
    writeFile("m.csv", "ALT-E,EMSG,\"\x1B[41mRED\x07\x1B[2J\x9B\"\r\n,END\r\n");
    Result shown = plexo({"--batch", "--load", "m.csv", "--macro", "ALT-E"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, "\\x1B[41mRED\\x07\\x1B[2J\xC2\xA2\n");
    Result named = plexo({"--convert", "in\x1B[2J.xls", "out.csv"});
    EXPECT_EQ(named.status, 2);
    EXPECT_EQ(named.err.find('\x1B'), std::string::npos);
    EXPECT_NE(named.err.find("in\\x1B[2J.xls"), std::string::npos) << named.err;
}

TEST_F(BatchRunTest, NamesOnTheCommandLineAreUtf8) {
    writeFile("m.csv", "Caf\xC3\xA9,1\r\n");
    ASSERT_EQ(plexo({"--convert", "m.csv", "caf\xC3\xA9.csv"}).status, 0);
    EXPECT_EQ(file("caf\xC3\xA9.csv"), "Caf\xC3\xA9,1\r\n");
    Result back = plexo({"--convert", "caf\xC3\xA9.csv", "\xC3\xA9t\xC3\xA9.wrk"});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_TRUE(std::filesystem::exists("\xC3\xA9t\xC3\xA9.wrk"));
    Result missing = plexo({"--batch", "--load", "\xC3\xA9t\xC3\xA9-2.wrk"});
    EXPECT_EQ(missing.err,
              "file not found: \xC3\xA9t\xC3\xA9-2.wrk\n--load \xC3\xA9t\xC3\xA9-2.wrk: not done\n");
    // A name code page 437 cannot hold cannot be typed inside either.
    EXPECT_EQ(plexo({"--convert", "m.csv", "\xE6\x97\xA5.csv"}).status, 2);
}

// A report over a table that does not fit the arena pages as the terminal program does: the paging
// notices are written and the run goes on.
TEST_F(BatchRunTest, ReportsOverATableLargerThanTheArena) {
    using namespace testing_support::table_files;
    std::vector<El> rows, cols;
    for (int r = 1; r <= 5000; ++r) rows.push_back({"r" + std::to_string(r), 'n'});
    for (int c = 1; c <= 100; ++c) cols.push_back({"c" + std::to_string(c), 'n'});
    testing_support::table_files::writeFile("R.dix", dixFile(rows));
    testing_support::table_files::writeFile("C.dix", dixFile(cols));
    // Every row's first cell set: each on a page of its own, 2.5 MB of pages.
    Bytes t;
    w16(t, 1311), w16(t, 9), w16(t, 1), w16(t, 0);
    wName(t, "R"), w16(t, 5000), wName(t, "C"), w16(t, 100), wName(t, "");
    for (int r = 1; r <= 5000; ++r) wName(t, "r" + std::to_string(r)), w16(t, r), w16(t, 1);
    wName(t, "");
    for (int c = 1; c <= 100; ++c) wName(t, "c" + std::to_string(c)), w16(t, c), w16(t, 1);
    wName(t, ""), wName(t, "");
    for (int r = 1; r <= 5000; ++r) w16(t, 1), w16(t, r), w16(t, 1), wReal(t, r);
    w16(t, -1);
    testing_support::table_files::writeFile("BIG.tab", t);
    {
        testing_support::Session s;
        s.type("1 1");
        for (char c : std::string("db('big','r4999','c1')"))
            s.backend().pushKey(testing_support::charKey(uint8_t(c)));
        s.type("/ 2 2 1 'report' / E 'y'");
    }
    Result r = plexo({"--convert", "report.wrk", "report.csv"}, 0, 1024);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Paging file open. !!! DO NOT CHANGE DISKETTE !!!\n!!! IF YOU DO YOU MAY LOSE IT!!!\n");
    EXPECT_EQ(file("report.csv"), "4999\r\n");
}

}  // namespace

// In the program's own process: how many recalculations a --convert of a worksheet file makes. The load
// recalculates; the convert's recalculation follows only when a second run could store other results.
class BatchRecalculationTest : public testing_support::WorksheetTest<> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        WorksheetTest::SetUp();
    }
    // Saves a worksheet of 5 numbers in col 1 and the formulas in col 2, converts it to CSV and returns
    // the recalculations the conversion made; the CSV's second col goes into `results`.
    uint32_t convert(const std::vector<std::string>& formulas, std::vector<std::string>& results) {
        EXPECT_TRUE(testing_support::startWorksheet());
        for (int l = 1; l <= 5; ++l) testing_support::putNumber(l, 1, l);
        for (size_t i = 0; i < formulas.size(); ++i) testing_support::putFormula(int(i) + 1, 2, formulas[i]);
        // A new name each time: replacing a file would ask first.
        const std::string name = "w" + std::to_string(++files);
        EXPECT_TRUE(sheet::saveWorksheet(name, file_kinds::WORKSHEET.ext));
        const uint32_t before = formula::completedRecalculations();
        std::FILE* err = std::tmpfile();
        const int status =
            shell::runBatch(shell::parseCommandLine({"--convert", name + ".wrk", name + ".csv"}),
                            testing_support::TEST_ARENA_BYTES, err);
        std::fclose(err);
        EXPECT_EQ(status, 0);
        const uint32_t made = formula::completedRecalculations() - before;
        results.clear();
        std::istringstream csv(readFile(name + ".csv"));
        for (std::string line; std::getline(csv, line);) {
            size_t comma = line.find(',');
            std::string second = comma == std::string::npos ? "" : line.substr(comma + 1);
            if (!second.empty() && second.back() == '\r') second.pop_back();
            results.push_back(second);
        }
        console::setBackend(&backend);
        return made;
    }
    testing_support::ScratchDir scratch;
    int files = 0;
};

TEST_F(BatchRecalculationTest, ConvertRecalculatesOnceWhenASecondRunWouldChangeNothing) {
    std::vector<std::string> results;
    EXPECT_EQ(
        convert({"sum([1,1]:[5,1])", "[+1,+0]*2", "[+0,-1]/3", "@str([+0,-1],6,1)", "npv(0.1,[1,1]:[5,1])"},
                results),
        1u);
    EXPECT_EQ(results[0], "15");
    EXPECT_EQ(results[1], "2");
    // rand moves its seed and ncell reads a cell the order does not know: each makes the second
    // recalculation, whose results the file then holds.
    EXPECT_EQ(convert({"rand"}, results), 2u);
    EXPECT_NEAR(std::stod(results[0]), 0.966886535, 1e-12);
    EXPECT_EQ(convert({"ncell(2,2)+1", "[+0,-1]*10"}, results), 2u);
    EXPECT_EQ(results[0], "21");
}
