// A graph in real xterms with sixel graphics, on a virtual X display: the picture read back from the
// screen shows the axis and the zero line as unbroken lines, scaled to the window and centred. Skipped where xterm, Xvfb, xdotool or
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

#include "backend/picture.h"
#include "platform/terminal_graphics.h"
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
    // Lit, or partly lit where the picture was scaled down.
    bool white(unsigned x, unsigned y) const { return grey[y * width + x] > 40; }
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

// The longest run of lit pixels down col x, and along row y, within the window's w x h pixels.
unsigned runDown(const Screenshot& s, unsigned x, unsigned h) {
    unsigned best = 0, n = 0;
    for (unsigned y = 0; y < h && y < s.height; ++y) {
        n = s.white(x, y) ? n + 1 : 0;
        best = std::max(best, n);
    }
    return best;
}
unsigned runAcross(const Screenshot& s, unsigned y, unsigned w) {
    unsigned best = 0, n = 0;
    for (unsigned x = 0; x < w && x < s.width; ++x) {
        n = s.white(x, y) ? n + 1 : 0;
        best = std::max(best, n);
    }
    return best;
}

// Shown in an xterm of the given font options, the picture scaled to the window (within xterm's largest
// image, 1000 x 1000): the screenshot of the window then holds the y axis and the zero line at the
// lengths the scaling gives them.
void showInXterm(const std::vector<std::string>& font) {
    testing_support::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    int number = 70 + int(getpid() % 200);
    while (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0) ++number;
    std::string display = ":" + std::to_string(number);
    pid_t server = spawn({"Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, display);
    ASSERT_GT(server, 0);
    pid_t term = -1;
    auto cleanup = [&] {
        stopProcess(term);
        stopProcess(server);
    };
    std::string window;
    for (int i = 0; i < 100 && access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<std::string> args = {"xterm", "-ti", "vt340"};
    args.insert(args.end(), font.begin(), font.end());
    for (const char* a : {"-geometry", "80x25+0+0", "-e", PLEXO_BINARY}) args.push_back(a);
    term = spawn(args, display);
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
    // The window's size in pixels, as the terminal gives it to the program.
    std::string geometry = run(env + "xdotool getwindowgeometry " + window);
    keys("x");
    cleanup();
    unsigned windowW = 0, windowH = 0;
    size_t at = geometry.find("Geometry: ");
    ASSERT_NE(at, std::string::npos) << geometry;
    ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Geometry: %ux%u", &windowW, &windowH), 2) << geometry;

    console::Picture picture;
    picture.clear(600, 200);
    picture.pixelAspect = (3.0 / 200) / (4.0 / 640);
    platform::TerminalGraphics xterm;
    xterm.protocol = platform::GraphicsProtocol::SIXEL;
    xterm.maxWidth = xterm.maxHeight = 1000;
    platform::Placement place;
    ASSERT_TRUE(platform::placePicture(picture, xterm, int(windowW), int(windowH), 80, 25, place));

    Screenshot shot;
    ASSERT_TRUE(readPng(shotPath, shot));
    // The y axis: the 150 rows of the plot (31 to 180) scaled to the picture's height; the zero line from
    // the axis to the plot's right edge (78 to 592, a few pixels more where the last bar's outline meets
    // it) scaled to its width. Braille cells, with the gaps between their dots, give no such lines.
    unsigned axisLength = unsigned(150.0 * place.height / 200), zeroLength = unsigned(515.0 * place.width / 600);
    auto near = [](unsigned n, unsigned want, unsigned slack) { return n + slack >= want && n <= want + slack; };
    unsigned axis = 0;
    for (unsigned x = 0; x < windowW && axis == 0; ++x)
        if (near(runDown(shot, x, windowH), axisLength, 4)) axis = x;
    ASSERT_GT(axis, 0u) << "no y axis of " << axisLength << " on the screen of " << windowW << "x" << windowH;
    // Centred: the axis lies where the scaled picture puts it.
    unsigned left = place.col * (windowW / 80) + place.padLeft;
    EXPECT_TRUE(near(axis, left + unsigned(78.0 * place.width / 600), 3)) << axis << " " << left;
    bool zeroLine = false;
    for (unsigned y = 0; y < windowH && !zeroLine; ++y) zeroLine = near(runAcross(shot, y, windowW), zeroLength, 10);
    EXPECT_TRUE(zeroLine) << zeroLength;
}

TEST(GraphXtermTerminal, ShownThroughSixelInRealXterms) {
    for (const char* p : {"xterm", "Xvfb", "xdotool", "import"})
        if (!installed(p)) GTEST_SKIP() << p << " is not installed";
    {
        SCOPED_TRACE("the default font: 484 x 329");
        showInXterm({});
    }
    {
        SCOPED_TRACE("DejaVu Sans Mono 20: 1364 x 829");
        showInXterm({"-fa", "DejaVu Sans Mono", "-fs", "20"});
    }
}

}  // namespace
