// The office module as the program finds it: loaded from the first directory that holds it and giving
// what the linked copy gives; the messages of a module that is missing, damaged, of no use or missing a
// library; and the program itself converting an office file with the module beside it and without.
#include "interchange/office_module.h"

#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_fixture.h"
#include "office/plexo_office.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using Parts = std::vector<std::string>;

const std::string MODULE = PLEXO_OFFICE_MODULE;
const std::string MODULE_DIR = fs::path(MODULE).parent_path().string();
const std::string FIXTURES = std::string(PLEXO_SOURCE_DIR) + "/tests/interchange/office/";

TEST(OfficeModule, LoadsFromTheFirstDirectoryThatHoldsItAndReadsAsTheLinkedCopy) {
    testing_support::ScratchDir scratch;
    Parts why;
    const plexo_office_functions* f = office_module::loadFrom({scratch.path(), MODULE_DIR}, why);
    ASSERT_NE(f, nullptr) << testing::PrintToString(why);
    EXPECT_TRUE(why.empty());
    EXPECT_EQ(f->version, PLEXO_OFFICE_VERSION);

    std::string bytes = files_test::readAll(FIXTURES + "gnumeric-sheets.xlsx");
    char error[128] = "";
    const plexo_office_book* b =
        f->read_book(bytes.data(), bytes.size(), PLEXO_OFFICE_XLSX, {"second.csv", 10}, error, sizeof error);
    ASSERT_NE(b, nullptr) << error;
    office::Book linked;
    std::string reason;
    ASSERT_TRUE(office_module::readBook(bytes, office::BookFormat::XLSX, "second.csv", linked, reason, why));
    ASSERT_EQ(b->sheet_count, linked.sheetNames.size());
    EXPECT_EQ(b->sheet_index, linked.sheetIndex);
    ASSERT_EQ(b->cell_count, linked.sheet.cells.size());
    ASSERT_GT(b->cell_count, 0u);
    EXPECT_EQ(std::string(b->cells[0].text.data, b->cells[0].text.length), linked.sheet.cells[0].text);
    EXPECT_EQ(b->cells[1].number, linked.sheet.cells[1].number);
    f->free_book(b);

    // What is no workbook comes back refused, with the reason.
    EXPECT_EQ(f->read_book("PK", 2, PLEXO_OFFICE_ODS, {"", 0}, error, sizeof error), nullptr);
    EXPECT_STREQ(error, "not a zip archive");
}

// The path of a shared library this process has loaded.
std::string loadedLibrary(const char* name) {
    void* lib = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
    link_map* map = nullptr;
    if (lib == nullptr || dlinfo(lib, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return "";
    return map->l_name;
}

TEST(OfficeModule, SaysWhyItCannotBeLoaded) {
    testing_support::ScratchDir scratch;
    std::string a = scratch.path() + "/a", b = scratch.path() + "/b";
    fs::create_directory(a);
    fs::create_directory(b);
    Parts why;
    EXPECT_EQ(office_module::loadFrom({a, b}, why), nullptr);
    EXPECT_EQ(why, (Parts{"office files need plexo_office.so:", "not found in", a + ",", b}));

    // A directory whose module is damaged stops the search there: the one behind it is not tried.
    files_test::writeAll(a + "/plexo_office.so", "not a library");
    EXPECT_EQ(office_module::loadFrom({a, MODULE_DIR}, why), nullptr);
    ASSERT_EQ(why.size(), 2u);
    EXPECT_EQ(why[0], "office files need plexo_office.so:");
    EXPECT_EQ(why[1].find(a), std::string::npos) << why[1];  // the system's words, without the path
    EXPECT_FALSE(why[1].empty());

    // A library that is no office module.
    std::string other = loadedLibrary("libzip.so.4");
    ASSERT_FALSE(other.empty());
    fs::copy_file(other, b + "/plexo_office.so");
    EXPECT_EQ(office_module::loadFrom({b}, why), nullptr);
    EXPECT_EQ(why, (Parts{"office files need plexo_office.so:", b + "/plexo_office.so has no plexo_office_entry"}));

    // The system's texts when the module itself or a library it needs cannot be loaded.
    struct Case {
        const char* text;
        Parts why;
    } cases[] = {
        {"/x/plexo_office.so: libzip.so.4: cannot open shared object file: No such file or directory",
         {"office files need libzip.so.4:", "cannot open shared object file: No such file or directory"}},
        {"/x/plexo_office.so: undefined symbol: zip_open", {"office files need plexo_office.so:", "undefined symbol: zip_open"}},
        {"/x/plexo_office.so: invalid ELF header", {"office files need plexo_office.so:", "invalid ELF header"}},
    };
    for (const Case& c : cases) EXPECT_EQ(office_module::loadFailure(c.text, "/x/plexo_office.so"), c.why) << c.text;
}

// The program copied into a directory of its own, run there: with no module beside it (and none
// installed) an office file is refused with the message; with the module beside it, converted.
TEST(OfficeModule, TheProgramLoadsTheModuleBesideItOrSaysItIsMissing) {
    if (fs::exists(std::string(PLEXO_LIBRARY_DIR) + "/plexo_office.so"))
        GTEST_SKIP() << "a module is installed in " << PLEXO_LIBRARY_DIR;
    testing_support::ScratchDir scratch;
    std::string bin = scratch.path() + "/bin";
    fs::create_directory(bin);
    fs::copy_file(PLEXO_BINARY, bin + "/plexo");
    files_test::writeAll("in.xlsx", files_test::readAll(FIXTURES + "gnumeric-sheets.xlsx"));
    auto convert = [&](const char* out) {
        std::string command = bin + "/plexo --convert in.xlsx " + out + " --yes 2> err";
        return std::system(command.c_str());
    };
    EXPECT_NE(convert("out.csv"), 0);
    EXPECT_EQ(files_test::readAll("err"), "office files need plexo_office.so: not found in " + bin + ", " +
                                              scratch.path() + "/lib/plexo, " + PLEXO_LIBRARY_DIR +
                                              "\n--load in.xlsx: not done\n");
    EXPECT_FALSE(fs::exists("out.csv"));
    // Every other file converts as ever.
    files_test::writeAll("a.csv", "1,2\r\n");
    EXPECT_EQ(std::system((bin + "/plexo --convert a.csv a.dif --yes").c_str()), 0);

    fs::copy_file(MODULE, bin + "/plexo_office.so");
    EXPECT_EQ(convert("out.csv"), 0) << files_test::readAll("err");
    EXPECT_EQ(files_test::readAll("out.csv").substr(0, 14), "5e-324,1e+300,");
}

}  // namespace
