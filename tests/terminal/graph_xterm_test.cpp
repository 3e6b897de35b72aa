// A graph in a real xterm with sixel graphics, on a virtual X display: the picture read back from the
// screen shows the axis and the zero line as unbroken pixel lines. Skipped where xterm, Xvfb, xdotool or
// ImageMagick's import are not installed.
#include <gtest/gtest.h>
#include <png.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"

extern char** environ;

namespace {

bool installed(const char* program) {
    std::string command = std::string("command -v ") + program + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

pid_t spawn(const std::vector<std::string>& args, const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
    {
        // The xterm is the terminal, even when the tests run inside tmux or screen.
        std::string v = *e;
        if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("TMUX=", 0) != 0 && v.rfind("STY=", 0) != 0) env.push_back(v);
    }
    env.push_back("DISPLAY=" + display);
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void stopProcess(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::string run(const std::string& command) {
    std::string out;
    FILE* f = popen(command.c_str(), "r");
    if (f == nullptr) return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, f) != nullptr) out += buf;
    pclose(f);
    return out;
}

struct Screenshot {
    unsigned width = 0, height = 0;
    std::vector<uint8_t> grey;
    bool white(unsigned x, unsigned y) const { return grey[y * width + x] > 128; }
};

bool readPng(const std::string& path, Screenshot& shot) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    image.format = PNG_FORMAT_GRAY;
    shot.grey.resize(PNG_IMAGE_SIZE(image));
    shot.width = image.width;
    shot.height = image.height;
    return png_image_finish_read(&image, nullptr, shot.grey.data(), 0, nullptr) != 0;
}

// The longest run of white pixels down col x, and along row y.
unsigned runDown(const Screenshot& s, unsigned x) {
    unsigned best = 0, n = 0;
    for (unsigned y = 0; y < s.height; ++y) {
        n = s.white(x, y) ? n + 1 : 0;
        best = std::max(best, n);
    }
    return best;
}
unsigned runAcross(const Screenshot& s, unsigned y) {
    unsigned best = 0, n = 0;
    for (unsigned x = 0; x < s.width; ++x) {
        n = s.white(x, y) ? n + 1 : 0;
        best = std::max(best, n);
    }
    return best;
}

TEST(GraphXtermTerminal, ShownThroughSixelInARealXterm) {
    for (const char* p : {"xterm", "Xvfb", "xdotool", "import"})
        if (!installed(p)) GTEST_SKIP() << p << " is not installed";
    testing_support::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    int number = 70 + int(getpid() % 200);
    while (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0) ++number;
    std::string display = ":" + std::to_string(number);
    pid_t server = spawn({"Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, display);
    ASSERT_GT(server, 0);
    pid_t term = -1;
    auto cleanup = [&] {
        stopProcess(term);
        stopProcess(server);
    };
    std::string window;
    for (int i = 0; i < 100 && access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    term = spawn({"xterm", "-ti", "vt340", "-fa", "DejaVu Sans Mono", "-fs", "12", "-geometry", "80x25+0+0",
                  "-e", PLEXO_BINARY},
                 display);
    ASSERT_GT(term, 0);
    std::string env = "DISPLAY=" + display + " ";
    for (int i = 0; i < 100 && window.empty(); ++i) {
        window = run(env + "xdotool search --class xterm 2>/dev/null | head -n 1");
        while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
        if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (window.empty()) {
        cleanup();
        FAIL() << "no xterm window";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    auto keys = [&](const std::string& k) {
        (void)std::system((env + "xdotool windowfocus " + window + " key --window " + window + " " + k).c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    };
    auto text = [&](const std::string& t) {
        (void)std::system((env + "xdotool type --window " + window + " '" + t + "'").c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    };
    // A worksheet of two curves over three points, then curves as cols and show.
    keys("F1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const char* cells[] = {"R", "A", "R", "B", "H", "D", "1", "R", "5", "R", "7", "L", "L", "D", "2", "R", "9",
                           "R", "4", "L", "L", "D", "3", "R", "2", "R", "8", "H"};
    for (const char* c : cells) {
        std::string k = c;
        if (k == "R") keys("Right");
        else if (k == "L") keys("Left");
        else if (k == "D") keys("Down");
        else if (k == "H") keys("Home");
        else text(k);
    }
    keys("F5");
    keys("F2");
    text("[1,1]");
    keys("Tab");
    text("[4,3]");
    keys("Return");
    keys("F2");
    keys("F1");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::string shotPath = scratch.path() + "/shot.png";
    (void)std::system((env + "import -window root " + shotPath).c_str());
    keys("x");
    cleanup();

    Screenshot shot;
    ASSERT_TRUE(readPng(shotPath, shot));
    // The y axis: two neighbouring cols lit for the 150 rows of the plot (31 to 180), and the zero line
    // from the axis to the plot's right edge (78 to 592, a few pixels more where the last bar's outline
    // meets it). The window's border is longer, and braille
    // cells, with the gaps between their dots, give no such lines.
    auto near = [](unsigned n, unsigned want) { return n + 2 >= want && n <= want + 2; };
    unsigned axis = 0;
    for (unsigned x = 0; x + 1 < shot.width && axis == 0; ++x)
        if (near(runDown(shot, x), 150) && near(runDown(shot, x + 1), 150)) axis = x;
    ASSERT_GT(axis, 0u) << "no y axis on the screen";
    bool zeroLine = false;
    for (unsigned y = 0; y < shot.height && !zeroLine; ++y) {
        unsigned n = runAcross(shot, y);
        zeroLine = n >= 514 && n <= 530;
    }
    EXPECT_TRUE(zeroLine);
}

}  // namespace
