// The GRAPH FUNCTIONS menu as a user meets it: its bars and prompts, the order of corners, the graph file
// byte for byte with its older layout, showing a graph and printing it to a PNG.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/options.h"
#include "files/file_fixture.h"
#include "files/print_device.h"
#include "graph/definition.h"
#include "sheet/worksheet_state.h"
#include "support/session.h"

namespace {

using testing_support::Session;
using testing_support::trimRight;
using GraphMenu = files_test::ScratchDir;

std::string padded(std::string s) {
    s.resize(80, ' ');
    return s;
}

std::string bytesOf(std::initializer_list<int> words) {
    std::string out;
    for (int w : words) {
        out += char(w & 0xFF);
        out += char((w >> 8) & 0xFF);
    }
    return out;
}

// Enters a small worksheet: names in line 1, labels in col 1, two curves over three points.
const char* const SMALL_SHEET =
    "1 R 'A' R 'B' H D '1' R '5' R '7' L L D '2' R '9' R '4' L L D '3' R '2' R '8' R H";

TEST_F(GraphMenu, BarsPromptsAndSubMenus) {
    Session s;
    s.type("1 5");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "GRAPH FUNCTIONS");
    EXPECT_EQ(s.row(25), padded(" 1show   2curves 3type   4labels 5print  6       7save   8use   "));
    s.resetBells();
    s.type("6");
    EXPECT_EQ(s.bells(), 1);

    s.type("3");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "PICK TYPE OF GRAPH");
    EXPECT_EQ(s.row(25), padded(" 1bar    2sbar   3line   4token  5toklin 6xy     7tokxy  8scattr"));
    s.type("E 4");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "ENTER TITLES");
    EXPECT_EQ(s.row(25), padded(" 1graph  2x-axis 3y-axis"));
    // Esc here is no way back: the prompt for the graph title follows.
    s.type("E");
    EXPECT_EQ(trimRight(s.row(25)), "get title from cell:[1,1]");
    s.type("E");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "GRAPH FUNCTIONS");

    s.type("2");
    EXPECT_EQ(trimRight(s.row(25)), "get curves from block [1,1]:[]");
    // Esc on the block prompt still asks how the curves occur.
    s.type("E");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "CURVES OCCUR AS:");
    EXPECT_EQ(s.row(25), padded(" 1lines  2colmns"));
    s.type("E");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "GRAPH FUNCTIONS");
    s.type("E");
    EXPECT_EQ(s.text(25, 1, 16), " 1formul 2in/out");
}

TEST_F(GraphMenu, ShowBeforeAnyBlockIsTheScalingError) {
    Session s;
    s.type("1 5 1");
    EXPECT_EQ(trimRight(s.text(24, 1, 58)), "scaling error");
    EXPECT_EQ(s.backend().pictures(), 0);
    s.type("/");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "GRAPH FUNCTIONS");
}

TEST_F(GraphMenu, CornersAreOrderedAndRemembered) {
    Session s;
    // Corners typed bottom-right first.
    s.type("1 5 2 '[4,3]' T '[1,1]' / 1");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "GRAPH FUNCTIONS");
    s.type("7 'g' /");
    std::string bytes = files_test::readAll(scratch.path() + "/g.grc");
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes.substr(0, 14), bytesOf({0, 1, 1, 0, 4, 3, 0}));
    // The next curves prompt offers the stored corners.
    s.type("2");
    EXPECT_EQ(trimRight(s.row(25)), "get curves from block [1,1]:[4,3]");
}

TEST_F(GraphMenu, TheGraphFileByteForByte) {
    Session s;
    s.type("1 D D D D D D 5 2 '[2,1]' T '[5,3]' / 1 3 4 4 1 '[7,1]' / 4 3 '[8,2]' / 7 'one' /");
    std::string expected = bytesOf({0, 2, 1, 0, 5, 3, 0, 0, 7, 1, 0, -1, 0, 0, 8, 2, 3});
    expected += std::string(30, '\0');
    EXPECT_EQ(files_test::readAll(scratch.path() + "/one.grc"), expected);

    // Reserved words and every field come back through a load and a save.
    std::string withReserved = bytesOf({0, 9, 8, 0, 12, 10, 1, 0, 3, 3, 0, 4, 4, 0, -1, 0, 6});
    for (int k = 0; k < 15; ++k) withReserved += bytesOf({0x0101 * (k + 1)});
    files_test::writeAll(scratch.path() + "/two.grc", withReserved);
    s.type("8 'two' / 7 'three' /");
    EXPECT_EQ(files_test::readAll(scratch.path() + "/three.grc"), withReserved);
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "GRAPH FUNCTIONS");
}

TEST_F(GraphMenu, OlderLayoutShortFilesAndMissingFiles) {
    Session s;
    s.type("1 5 4 1 '[7,1]' / 7 'base' /");
    std::string base = files_test::readAll(scratch.path() + "/base.grc");
    ASSERT_EQ(base.size(), 64u);

    // 300 bytes: the block, the orientation and the type (word 119) only; the titles stay.
    std::string old(300, '\0');
    std::string head = bytesOf({0, 3, 2, 0, 9, 5, 0});
    old.replace(0, head.size(), head);
    old[14] = 5;   // a title in the older layout's place is not read
    old[236] = 6;  // tokxy
    files_test::writeAll(scratch.path() + "/old.grc", old);
    s.type("8 'old' / 7 'after' /");
    std::string expected = base;
    expected.replace(0, 14, head);
    expected[32] = 6;
    EXPECT_EQ(files_test::readAll(scratch.path() + "/after.grc"), expected);

    // A file shorter than 64 bytes is refused; the definition stays.
    files_test::writeAll(scratch.path() + "/short.grc", std::string(20, '\x01'));
    s.type("8 'short' /");
    EXPECT_EQ(trimRight(s.text(24, 1, 58)), "error loading");
    s.type("/ 7 'again' /");
    EXPECT_EQ(files_test::readAll(scratch.path() + "/again.grc"), expected);

    // A missing file: the file layer says so, and the menu comes back.
    s.type("8 'none' /");
    EXPECT_EQ(trimRight(s.text(24, 1, 58)), "file not found: none.grc");
    s.type("/");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "GRAPH FUNCTIONS");
}

TEST_F(GraphMenu, UseCancelledStillOffersTheStoredCorners) {
    Session s;
    // The stored corners are those of the first definition, (0, 0), shown clamped to the worksheet;
    // without the "use" the prompt would start at the cursor.
    s.type("1 R R 5 8 E 2");
    EXPECT_EQ(trimRight(s.row(25)), "get curves from block [1,1]:[1,1]");
}

TEST_F(GraphMenu, ShowDrawsUntilAKey) {
    Session s;
    s.type(SMALL_SHEET);
    s.type("5 2 '[1,1]' T '[4,3]' / 2 1");
    ASSERT_TRUE(s.idle());
    EXPECT_EQ(s.backend().pictures(), 1);
    EXPECT_TRUE(s.backend().pictureShown());
    const console::Picture& p = s.backend().lastPicture();
    EXPECT_EQ(p.width, 600);
    EXPECT_EQ(p.height, 200);
    bool legendA = false, legendB = false;
    for (const auto& t : p.texts) {
        legendA |= t.y == 0 && t.x == 24 && t.text == "A";
        legendB |= t.y == 0 && t.x == 324 && t.text == "B";
    }
    EXPECT_TRUE(legendA && legendB);
    // A lock toggle does not end the picture; a key does, and the worksheet is back.
    s.toggleLock(console::NUM_LOCK);
    ASSERT_TRUE(s.idle());
    EXPECT_TRUE(s.backend().pictureShown());
    s.type("'x'");
    EXPECT_FALSE(s.backend().pictureShown());
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "GRAPH FUNCTIONS");
    EXPECT_EQ(s.text(1, 2, 1), "N");

    // With the Hercules preference the picture is 720 x 348.
    options::setHerculesPreference(true);
    s.type("1");
    ASSERT_TRUE(s.idle());
    EXPECT_EQ(s.backend().lastPicture().width, 720);
    EXPECT_EQ(s.backend().lastPicture().height, 348);
    s.type("E");
    EXPECT_FALSE(s.backend().pictureShown());
}

// Decodes a PNG file to 8-bit grey pixels; false when it is not one.
bool decodePng(const std::string& path, png_image& image, std::vector<uint8_t>& pixels) {
    std::string bytes = files_test::readAll(path);
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    image.format = PNG_FORMAT_GRAY;
    pixels.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

TEST_F(GraphMenu, PrintWritesNumberedPngFilesBesideTheDeviceFile) {
    Session s;
    ASSERT_TRUE(s.idle());
    options::setPrintDevice("out.txt");
    s.type(SMALL_SHEET);
    s.type("5 2 '[1,1]' T '[4,3]' / 2 5");
    EXPECT_EQ(trimRight(s.text(24, 1, 58)), "graph printed to out-001.png");
    EXPECT_FALSE(s.backend().pictureShown());
    s.type("/ 5");
    EXPECT_EQ(trimRight(s.text(24, 1, 58)), "graph printed to out-002.png");
    s.type("/");

    png_image image;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(decodePng(scratch.path() + "/out-001.png", image, pixels));
    EXPECT_EQ(image.width, 600u);
    EXPECT_EQ(image.height, 200u);
    auto grey = [&](int x, int y) { return pixels[size_t(199 - y) * 600 + size_t(x)]; };
    // Ink is black on white paper: the y axis and the zero line are drawn, the plot's inside is blank.
    EXPECT_EQ(grey(79, 100), 0);
    EXPECT_EQ(grey(78, 100), 0);
    EXPECT_EQ(grey(300, 31), 0);
    EXPECT_EQ(grey(590, 175), 255);
    EXPECT_EQ(grey(0, 199), 255);
    EXPECT_TRUE(std::filesystem::exists(scratch.path() + "/out-002.png"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/out.txt"));
}

// A device file ending in .svg or .pdf gets the graph in that form: read back by a decoder of its own
// (rsvg-convert, pdftoppm), each pixel is a rectangle of 1 x 2.4 points, ink black on white.
TEST_F(GraphMenu, PrintWritesSvgAndPdfByTheDeviceFilesExtension) {
    struct Case {
        const char* device;
        const char* written;
        const char* decoder;
        std::string command;
    } cases[] = {
        // The device name holds 8 characters.
        {"plot.SVG", "plot-001.svg", "rsvg-convert", "rsvg-convert -d 72 -p 72 -o decoded.png plot-001.svg"},
        {"s/g.pdf", "s/g-001.pdf", "pdftoppm", "pdftoppm -png -r 72 -singlefile s/g-001.pdf decoded"},
    };
    std::filesystem::create_directories(scratch.path() + "/s");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Session s;
        ASSERT_TRUE(s.idle());
        options::setPrintDevice(c.device);
        s.type(SMALL_SHEET);
        s.type("5 2 '[1,1]' T '[4,3]' / 2 5");
        EXPECT_EQ(trimRight(s.text(24, 1, 58)), std::string("graph printed to ") + c.written);
        s.type("/ E E");
        std::string bytes = files_test::readAll(scratch.path() + "/" + c.written);
        EXPECT_EQ(bytes.substr(0, 4), std::string(c.decoder)[0] == 'r' ? "<?xm" : "%PDF");
        if (std::system((std::string("command -v ") + c.decoder + " > /dev/null 2>&1").c_str()) != 0) continue;
        std::filesystem::remove(scratch.path() + "/decoded.png");
        ASSERT_EQ(std::system(("cd '" + scratch.path() + "' && " + c.command).c_str()), 0);
        png_image image;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(decodePng(scratch.path() + "/decoded.png", image, pixels));
        EXPECT_EQ(image.width, 600u);
        EXPECT_EQ(image.height, 480u);
        const console::Picture& p = s.backend().lastPicture();
        // Each pixel's middle, on every row and every third col, as the picture has it.
        int wrong = 0;
        for (int r = 0; r < 200; r += 1)
            for (int x = 0; x < 600; x += 3) {
                unsigned py = unsigned((r + 0.5) * 2.4);
                uint8_t grey = pixels[size_t(py) * image.width + size_t(x)];
                if ((grey < 128) != p.lit(x, r)) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Printed to the queue, the graph is one job of its own: the PNG, named after the worksheet. Without lp
// the printer is not ready.
TEST_F(GraphMenu, PrintToTheQueueIsOneJobNamedAfterTheWorksheet) {
    const char* path = getenv("PATH");
    std::string oldPath = path ? path : "";
    std::filesystem::create_directories(dir + "/bin");
    files_test::writeAll(dir + "/bin/lp", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + dir + "/args'\nexec /bin/cat > '" + dir +
                                              "/job'\n");
    ::chmod((dir + "/bin/lp").c_str(), 0755);
    setenv("PATH", (dir + "/bin").c_str(), 1);
    {
        Session s;
        s.type(SMALL_SHEET);
        sheet::setFileName("budget");
        s.type("5 2 '[1,1]' T '[4,3]' / 2 5");
        EXPECT_EQ(trimRight(s.text(24, 1, 58)), "GRAPH FUNCTIONS");
        EXPECT_EQ(files_test::readAll(dir + "/args"), "-t\nbudget\n");
        std::vector<uint8_t> png = console::encodePng(s.backend().lastPicture(), 1, true);
        EXPECT_TRUE(files_test::readAll(dir + "/job") == std::string(png.begin(), png.end()));
        std::filesystem::remove(dir + "/bin/lp");
        s.type("5");
        EXPECT_EQ(trimRight(s.text(24, 1, 58)), "printer not ready");
    }
    setenv("PATH", oldPath.c_str(), 1);
    files::closePrintDevice();
}

}  // namespace
