// Printing through a real print queue: a private CUPS scheduler of the test's own (its own socket and
// directories, the system's filters, and a backend of its own that keeps each job it gets with its name)
// with a raw queue, which passes each job's bytes as they came, and a queue with the PDF printer's driver. Each print command is one job, named after the worksheet; a queue that refuses is
// "printer not ready". Skipped where CUPS is not installed or its scheduler cannot be started here.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backend/picture.h"
#include "files/print_device.h"
#include "sheet/worksheet_state.h"
#include "support/scratch_dir.h"
#include "support/session.h"

extern char** environ;

namespace {

using testing_support::Session;
using testing_support::trimRight;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Runs a program (argument vector, no shell) with its output to a file; its exit status.
int run(const std::vector<std::string>& args, const std::string& output = "/dev/null") {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool installed(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

class CupsQueue : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* p : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lp", "/usr/bin/lpstat"})
            if (!installed(p)) GTEST_SKIP() << p << " is not installed";
        if (geteuid() != 0) GTEST_SKIP() << "the scheduler runs its filters as another user: it needs root";
        ASSERT_TRUE(scratch.ok());
        dir = scratch.path();
        // The scheduler's filters run as its own user: they must reach its directories.
        ::chmod(dir.c_str(), 0755);
        for (const char* d : {"spool", "cache", "state", "tmp", "log", "out", "bin/backend"})
            std::filesystem::create_directories(dir + "/" + d);
        ::chmod((dir + "/tmp").c_str(), 01777);
        ::chmod((dir + "/out").c_str(), 0777);
        for (const char* d : {"filter", "daemon", "notifier", "monitor", "cgi-bin"}) {
            std::error_code ec;
            std::filesystem::create_symlink(std::string("/usr/lib/cups/") + d, dir + "/bin/" + d, ec);
        }
        // The backend: job number, user, title, copies, options and the file (or standard input).
        writeAll(dir + "/bin/backend/keep",
                 "#!/bin/sh\n[ $# -eq 0 ] && { echo 'direct keep \"Unknown\" \"Keep\"'; exit 0; }\n"
                 "out=${DEVICE_URI#keep:}\nif [ -n \"$6\" ]; then cat \"$6\" > \"$out/$1.part\"; else cat > \"$out/$1.part\"; fi\n"
                 "printf '%s' \"$3\" > \"$out/$1.title\"\nmv \"$out/$1.part\" \"$out/$1\"\n");
        ::chmod((dir + "/bin/backend/keep").c_str(), 0755);
        socket = dir + "/cups.sock";
        writeAll(dir + "/cupsd.conf", "Listen " + socket + "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                      "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                      "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        writeAll(dir + "/cups-files.conf", "ServerRoot " + dir + "\nRequestRoot " + dir + "/spool\nCacheDir " + dir +
                                               "/cache\nStateDir " + dir + "/state\nTempDir " + dir + "/tmp\nServerBin " +
                                               dir + "/bin\nDataDir /usr/share/cups\nAccessLog " + dir +
                                               "/log/access_log\nErrorLog " + dir + "/log/error_log\nPageLog " + dir +
                                               "/log/page_log\nPrintcap " + dir + "/printcap\n");
        std::vector<std::string> args = {"/usr/sbin/cupsd", "-f", "-c", dir + "/cupsd.conf", "-s", dir + "/cups-files.conf"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&scheduler, argv[0], &actions, nullptr, argv.data(), environ) != 0) scheduler = -1;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 100 && scheduler > 0 && access(socket.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (scheduler <= 0 || access(socket.c_str(), F_OK) != 0) GTEST_SKIP() << "the scheduler did not start";
        const char* server = getenv("CUPS_SERVER");
        oldServer = server ? server : "";
        const char* dest = getenv("LPDEST");
        oldDest = dest ? dest : "";
        setenv("CUPS_SERVER", socket.c_str(), 1);
        // A raw queue keeps the bytes (the raw model is given up on in newer schedulers: then skipped).
        if (run({"lpadmin", "-p", "raw", "-E", "-v", "keep:" + dir + "/out", "-m", "raw"}) != 0)
            GTEST_SKIP() << "no raw queue";
        setenv("LPDEST", "raw", 1);
        files::closePrintDevice();
    }
    void TearDown() override {
        files::closePrintDevice();
        if (scheduler > 0) {
            ::kill(scheduler, SIGTERM);
            int status;
            waitpid(scheduler, &status, 0);
        }
        if (!oldServer.empty()) setenv("CUPS_SERVER", oldServer.c_str(), 1);
        else unsetenv("CUPS_SERVER");
        if (!oldDest.empty()) setenv("LPDEST", oldDest.c_str(), 1);
        else unsetenv("LPDEST");
    }
    // Job number n as the backend kept it (empty when it did not come), and its name.
    std::string job(int n) {
        std::string path = dir + "/out/" + std::to_string(n);
        for (int i = 0; i < 400 && access(path.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return readAll(path);
    }
    std::string jobName(int n) { return readAll(dir + "/out/" + std::to_string(n) + ".title"); }
    bool jobCame(int n) { return access((dir + "/out/" + std::to_string(n)).c_str(), F_OK) == 0; }

    testing_support::ScratchDir scratch;
    std::string dir, socket, oldServer, oldDest;
    pid_t scheduler = -1;
};

TEST_F(CupsQueue, EachPrintCommandIsOneJobWithItsBytes) {
    Session s;
    s.type("1 'abc' D '12' D 2 3 'n'");
    sheet::setFileName("budget");
    ASSERT_EQ(trimRight(s.text(24, 1, 60)), "PRINT FUNCTIONS");
    s.type("2 '[1,1]' T '[2,1]' / 1");
    std::string first = job(1);
    EXPECT_EQ(first.substr(0, 11), "abc      \r\n");
    EXPECT_EQ(first.size(), 22u);
    EXPECT_EQ(jobName(1), "budget");
    // A skipped page joins the next command's job; one left when the menu is left is a job of its own.
    s.type("3 2 1");
    EXPECT_EQ(job(2), "\f" + first);
    s.type("3 1");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "PRINT FUNCTIONS");
    s.type("E");
    EXPECT_EQ(job(3), "\r\n");
    EXPECT_FALSE(jobCame(4));
}

TEST_F(CupsQueue, AGraphIsOneJobOfItsOwnAndARefusedJobIsNotReady) {
    Session s;
    s.type("1 R 'A' R 'B' H D '1' R '5' R '7' L L D '2' R '9' R '4' L L D '3' R '2' R '8' R H");
    s.type("5 2 '[1,1]' T '[4,3]' / 2 5");
    EXPECT_EQ(trimRight(s.text(24, 1, 58)), "GRAPH FUNCTIONS");
    std::vector<uint8_t> png = console::encodePng(s.backend().lastPicture(), 1, true);
    EXPECT_TRUE(job(1) == std::string(png.begin(), png.end()));
    EXPECT_EQ(jobName(1), "Plexo");

    // A queue that does not accept jobs: told when the command ends, and the same again.
    ASSERT_EQ(run({"cupsreject", "raw"}), 0);
    for (int round = 0; round < 2; ++round) {
        s.type("5");
        EXPECT_EQ(trimRight(s.text(24, 1, 40)), "printer not ready");
        s.type("/");
    }
    // A destination that does not exist.
    setenv("LPDEST", "nosuch", 1);
    s.type("E 2 3 'n' 2 '[1,1]' T '[1,1]' / 1");
    EXPECT_EQ(trimRight(s.text(24, 1, 40)), "printer not ready");
    EXPECT_FALSE(jobCame(2));
}

// Through the PDF printer's driver (its filters turn the text into pages): the job comes as a page.
TEST_F(CupsQueue, ThePdfPrintersDriverMakesAPage) {
    const std::string ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
    if (access(ppd.c_str(), R_OK) != 0) GTEST_SKIP() << "the PDF printer is not installed";
    ASSERT_EQ(run({"lpadmin", "-p", "pdf", "-E", "-v", "keep:" + dir + "/out", "-P", ppd}), 0);
    setenv("LPDEST", "pdf", 1);
    Session s;
    s.type("1 'quartz' D 2 3 'n'");
    ASSERT_EQ(trimRight(s.text(24, 1, 60)), "PRINT FUNCTIONS");
    s.type("2 '[1,1]' T '[1,1]' / 1 E");
    std::string out = job(1);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(out.rfind("%!PS", 0) == 0 || out.rfind("%PDF", 0) == 0) << out.substr(0, 20);
    // One page, which a PostScript interpreter reads through (the driver's fonts are subsets, so the
    // words themselves do not come back as text).
    EXPECT_NE(out.find("%%Pages: 1"), std::string::npos);
    if (installed("/usr/bin/gs")) {
        EXPECT_EQ(run({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=nullpage", dir + "/out/1"}), 0);
    }
}

}  // namespace
