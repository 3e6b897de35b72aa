// Office workbooks: files the office programs made read cell by cell, the worksheet written and read
// back, what a load loses reported, the sheet choice, formulas translated both ways, damaged and
// oversized files refused; and, where the peers are installed, the peers reading what Plexo writes.
#include "interchange/office_files.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/values.h"
#include "files/file_fixture.h"
#include "interchange/office_formula.h"
#include "interchange/office_module.h"
#include "office/book.h"
#include "sheet/worksheet.h"
#include "support/cells.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;

// Fixtures come from the source tree, while the tests write and load their own files by bare
// names.
const std::string FIXTURES = std::string(PLEXO_SOURCE_DIR) + "/tests/interchange/office/";

class OfficeFilesTest : public WorksheetTest<files_test::RecordingBackend> {
  protected:
    // A failed ASSERT returns from SetUp at once, so the worksheet is not set up and gtest does
    // not run the test body.
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        WorksheetTest::SetUp();
        backend.answer('y');
    }
    // The copy gets a short fixed name because the loaders take the name without its extension and
    // the kind separately: "in" and XLSX stand for in.xlsx.
    static void copyFixture(const std::string& file, const std::string& as) {
        files_test::writeAll(as, files_test::readAll(FIXTURES + file));
    }
    ScratchDir scratch;
};

// The texts of hard.csv as a cell of code page 437 holds them.
const std::string CAFE =
    "caf\x82 M\x81ller stra\xE1"
    "e";
// 72 is the length the load cuts a text to; the report "1 text cut to 72 characters" counts this
// cell.
const std::string LONG_CUT = std::string(72, 'x');

// What every peer writes alike for the cases of hard.csv (row 1 is checked apart: the peers differ).
void expectHardCases(const std::string& file) {
    SCOPED_TRACE(file);
    EXPECT_EQ(numberAt(1, 2), 1e300);
    EXPECT_EQ(numberAt(1, 4), 0.1);
    EXPECT_EQ(numberAt(1, 5), -2.5);
    EXPECT_EQ(stringAt(2, 1), "He said \"hi\"");
    EXPECT_EQ(stringAt(2, 2), "a,b");
    EXPECT_EQ(stringAt(2, 3), "line1\nline2");
    EXPECT_EQ(stringAt(2, 4), CAFE);
    EXPECT_EQ(stringAt(2, 5), LONG_CUT);
    // Six letters and the euro sign become one question mark each, which gives the 7 characters
    // named in the load's report; the blank between them is kept.
    EXPECT_EQ(stringAt(2, 6), "?????? ?");  // Cyrillic and the euro sign have no code page 437 form
    EXPECT_EQ(numberAt(3, 1), 1);           // TRUE
    EXPECT_EQ(numberAt(3, 2), 0);           // FALSE
    EXPECT_TRUE(values::isUndefined(numberAt(3, 3)));  // #DIV/0!
    EXPECT_TRUE(values::isUndefined(numberAt(3, 4)));  // =NA()
    // The 64 years from 1960 to 2024 hold 16 leap days: 64 * 365 + 16 = 23376. 29 February lies 59
    // days after 1 January, which makes 23435, so 1 January 1960 itself is day 0.
    EXPECT_EQ(numberAt(3, 5), 23435);                  // 2024-02-29 as a day number from 1 January 1960
    EXPECT_TRUE(emptyAt(3, 6));
    // Formulas with a counterpart come over as formulas showing the workbook's value; the rest as values.
    EXPECT_EQ(sourceAt(4, 1), "[-3,+0]*2");
    EXPECT_EQ(sourceAt(4, 2), "sum([-3,+2]:[-3,+3])");
    EXPECT_EQ(numberAt(4, 2), -2.4);
    EXPECT_EQ(sourceAt(4, 3), "if([-3,+2]<0,1,2)");
    EXPECT_EQ(numberAt(4, 3), 1);
    // This is the one formula counted in the report as kept as its value.
    EXPECT_EQ(sourceAt(4, 4), "(no formula)");  // CONCATENATE: its value
    EXPECT_EQ(stringAt(4, 4), "ab");
    EXPECT_EQ(sourceAt(4, 5), "@[-2,-1]|'!'");
    EXPECT_EQ(stringAt(4, 5), CAFE + "!");
    EXPECT_EQ(numberAt(4, 6), 6.25);
}

TEST_F(OfficeFilesTest, ReadsWhatThePeersWroteCellByCell) {
    for (const char* file :
         {"gnumeric-hard.xlsx", "gnumeric-hard.ods", "libreoffice-hard.xlsx", "libreoffice-hard.ods"}) {
        std::string name(file);
        // The length is tested first because size() is unsigned: for a shorter name size() - 5
        // would wrap to a huge position and substr would throw.
        bool xlsx = name.size() > 5 && name.substr(name.size() - 5) == ".xlsx";
        copyFixture(name, xlsx ? "in.xlsx" : "in.ods");
        // The report is compared as a whole below, so messages from the file before must not be
        // left in it.
        backend.messages.clear();
        ASSERT_TRUE(interchange::loadOfficeReform("in", xlsx ? file_kinds::XLSX : file_kinds::ODS, ""))
            << file;
        EXPECT_EQ(sheet::header().lineCount, 4) << file;
        expectHardCases(name);
        bool gnumeric = name.rfind("gnumeric", 0) == 0;
        // Gnumeric keeps the smallest denormal, LibreOffice writes 0; Gnumeric's .xlsx has no -0.
        EXPECT_EQ(numberAt(1, 1), gnumeric ? 5e-324 : 0) << file;
        // LibreOffice writes 15 significant digits, so the last three digits of 123456789012345678
        // are lost there. The comparison is exact in both cases.
        EXPECT_EQ(numberAt(1, 6), gnumeric ? 123456789012345678.0 : 1.23456789012346e17) << file;
        std::vector<std::string> report = {"1 text cut to 72 characters",
                                           "7 characters had no code page 437 form",
                                           "1 formula kept as its value"};
        // The whole list is compared, so an extra message, a missing one or another order fails
        // too.
        EXPECT_EQ(backend.messages, report) << file;
    }
}

// LibreOffice writes a boolean cell as the formula TRUE() or FALSE(): its value, with nothing to report.
TEST_F(OfficeFilesTest, BooleansWrittenAsFormulasAreTheirValues) {
    lxw_workbook* wb = workbook_new("bool.xlsx");
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_formula_num(ws, 0, 0, "=TRUE()", nullptr, 1);
    worksheet_write_formula_num(ws, 0, 1, "=FALSE()", nullptr, 0);
    // Closing the workbook is what writes the file, so it must come before the load; it also frees
    // wb and ws.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    ASSERT_TRUE(interchange::loadOfficeReform("bool", file_kinds::XLSX, ""));
    EXPECT_EQ(numberAt(1, 1), 1);
    EXPECT_EQ(sourceAt(1, 1), "(no formula)");
    EXPECT_EQ(numberAt(1, 2), 0);
    EXPECT_TRUE(backend.messages.empty());
}

// A power of a power goes out with its parentheses: the office programs' grammar reads 2^3^2 as 64 like
// the worksheet does, but Gnumeric takes it for 2^(3^2).
TEST_F(OfficeFilesTest, APowerOfAPowerIsWrittenWithItsParentheses) {
    // Powers group from the left here, so this one is 8^2 = 64, while the one in the next cell is
    // 2^9 = 512. The two must stay distinct in the file.
    putFormula(1, 1, "2^3^2");
    putFormula(1, 2, "2^(3^2)");
    for (const file_kinds::FileKind* kind : {&file_kinds::XLSX, &file_kinds::ODS}) {
        ASSERT_TRUE(interchange::saveOffice("pow", *kind, 1, 1, 1, 2));
        office::Book book;
        std::string error;
        std::vector<std::string> why;
        bool xlsx = kind == &file_kinds::XLSX;
        // The file is read through the module and not through a worksheet load, because a load
        // would translate the formulas back and hide how they were written.
        ASSERT_TRUE(office_module::readBook(files_test::readAll(std::string("pow") + std::string(kind->ext)),
                                            xlsx ? office::BookFormat::XLSX : office::BookFormat::ODS, "", book,
                                            error, why));
        ASSERT_EQ(book.sheet.cells.size(), 2u);
        EXPECT_EQ(book.sheet.cells[0].formula, xlsx ? "(2^3)^2" : "of:=(2^3)^2");
        EXPECT_EQ(book.sheet.cells[1].formula, xlsx ? "2^(3^2)" : "of:=2^(3^2)");
    }
}

TEST_F(OfficeFilesTest, ChoosesTheSheetByName) {
    copyFixture("gnumeric-sheets.xlsx", "book.xlsx");
    // The sheet is called second.csv in the file, so this also shows that the choice ignores case.
    ASSERT_TRUE(interchange::loadOfficeReform("book", file_kinds::XLSX, "SECOND.CSV"));
    EXPECT_EQ(stringAt(1, 1), "second");
    EXPECT_EQ(numberAt(1, 2), 42);
    EXPECT_EQ(sheet::header().colCount, 2);
    // This overwrites a cell the first load filled. If the refused load below cleared or replaced
    // the worksheet before looking for the sheet, the text would be gone.
    putText(1, 1, "kept");
    EXPECT_FALSE(interchange::loadOfficeReform("book", file_kinds::XLSX, "nope"));
    EXPECT_EQ(backend.messages.back(), "no sheet nope in the file");
    EXPECT_EQ(stringAt(1, 1), "kept");
}

// The cases of the issue, written by Plexo and read back by Plexo, cell by cell.
void putHardCases() {
    // The numbers of this line are the ones a careless writer loses: the smallest denormal, the
    // largest double, a negative zero and a value that needs 17 digits to come back exactly.
    putNumber(1, 1, 5e-324);
    putNumber(1, 2, 1e300);
    putNumber(1, 3, -0.0);
    putNumber(1, 4, DBL_MAX);
    putNumber(1, 5, 0.30000000000000004);
    putNumber(1, 6, values::UNDEFINED);
    putText(2, 1, "He said \"hi\"");
    putText(2, 2, "a,b;c\td");
    putText(2, 3, "line1\nline2");
    putText(2, 4, CAFE);
    // 71 + 1 = 72 characters, the longest text a load keeps whole; the z at the end shows that the
    // last character was not cut.
    putText(2, 5, std::string(71, 'y') + "z");
    putText(2, 6, "  two  blanks inside   x");
    // One absolute and one relative reference in the same formula, so that a load elsewhere shows
    // which of the two moves.
    putFormula(3, 1, "[1,2]*2+[+0,+1]");
    putFormula(3, 2, "sum([1,1]:[1,2])");
    putFormula(3, 3, "if([1,5]>0&[1,2]>=1,1,0)");
    putFormula(3, 4, "@[2,4]|'!'");
    putFormula(3, 5, "undef");
    putFormula(3, 6, "dayno('87-03-15')");  // no counterpart: its value
}

void expectHardCasesBack(const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(numberAt(1, 1), 5e-324);
    EXPECT_EQ(numberAt(1, 2), 1e300);
    // -0.0 == 0.0 is true, so a plain comparison would not notice a lost sign.
    EXPECT_TRUE(std::signbit(numberAt(1, 3)));
    EXPECT_EQ(numberAt(1, 4), DBL_MAX);
    EXPECT_EQ(numberAt(1, 5), 0.30000000000000004);
    EXPECT_TRUE(values::isUndefined(numberAt(1, 6)));
    EXPECT_EQ(sourceAt(1, 6), "(no formula)");
    EXPECT_EQ(stringAt(2, 1), "He said \"hi\"");
    EXPECT_EQ(stringAt(2, 2), "a,b;c\td");
    EXPECT_EQ(stringAt(2, 3), "line1\nline2");
    EXPECT_EQ(stringAt(2, 4), CAFE);
    EXPECT_EQ(stringAt(2, 5), std::string(71, 'y') + "z");
    EXPECT_EQ(stringAt(2, 6), "  two  blanks inside   x");
    EXPECT_EQ(sourceAt(3, 1), "[1,2]*2+[+0,+1]");
    EXPECT_EQ(sourceAt(3, 2), "sum([1,1]:[1,2])");
    EXPECT_EQ(sourceAt(3, 3), "if([1,5]>0&[1,2]>=1,1,0)");
    EXPECT_EQ(sourceAt(3, 4), "@[2,4]|'!'");
    // undef goes out as =NA(), the office programs' value that is not there, and comes back as that value.
    EXPECT_EQ(sourceAt(3, 5), "(no formula)");
    EXPECT_TRUE(values::isUndefined(numberAt(3, 5)));
    EXPECT_EQ(sourceAt(3, 6), "(no formula)");
    // 27 years with 7 leap days are 9862 days, and 15 March is 73 days after 1 January: 9935,
    // counted from 1 January 1960 as day 0.
    EXPECT_EQ(numberAt(3, 6), 9935);
}

TEST_F(OfficeFilesTest, WhatPlexoWritesReadsBackTheSame) {
    for (const file_kinds::FileKind* kind : {&file_kinds::XLSX, &file_kinds::ODS}) {
        ASSERT_TRUE(sheet::createWorksheet(40, 20));
        putHardCases();
        backend.messages.clear();
        ASSERT_TRUE(interchange::saveOffice("rt", *kind, 1, 1, 3, 6));
        // The formula with dayno is the one counted. undef is not, since it goes out as a formula.
        EXPECT_EQ(backend.messages, std::vector<std::string>{"1 formula written as its value"});
        // An empty worksheet again, so that the checks cannot be met by cells left from
        // putHardCases. Its 40 x 20 size also differs from the 3 x 6 the load must give it.
        ASSERT_TRUE(sheet::createWorksheet(40, 20));
        backend.messages.clear();
        ASSERT_TRUE(interchange::loadOfficeReform("rt", *kind, ""));
        EXPECT_EQ(sheet::header().lineCount, 3);
        EXPECT_EQ(sheet::header().colCount, 6);
        expectHardCasesBack(std::string(kind->ext));
        EXPECT_TRUE(backend.messages.empty());
    }
}

TEST_F(OfficeFilesTest, LoadsIntoABlockMovingAbsoluteReferencesAndReportsWhatFallsOutside) {
    putHardCases();
    ASSERT_TRUE(interchange::saveOffice("b", file_kinds::XLSX, 1, 1, 3, 6));
    ASSERT_TRUE(sheet::createWorksheet(40, 20));
    backend.messages.clear();
    ASSERT_TRUE(interchange::loadOfficeBlock("b", file_kinds::XLSX, "", 11, 3, 20, 6));
    EXPECT_EQ(numberAt(11, 4), 1e300);
    // Loading moves the cells by 10 lines and 2 cols. The absolute [1,2] becomes [11,4] so that it
    // still means the same cell of the file; the relative [+0,+1] needs no change.
    EXPECT_EQ(sourceAt(13, 3), "[11,4]*2+[+0,+1]");
    EXPECT_EQ(sourceAt(13, 4), "sum([11,3]:[11,4])");
    EXPECT_TRUE(emptyAt(11, 7));
    // The file's cols 5 and 6 fall to the right of the block on each of its 3 lines: 2 * 3 = 6
    // cells.
    EXPECT_EQ(backend.messages, std::vector<std::string>{"6 cells beyond the block dropped"});
}

TEST_F(OfficeFilesTest, RefusesDamagedFilesAndSheetsLargerThanAWorksheet) {
    putText(1, 1, "kept");
    // The first four bytes are the signature of a zip entry, so this file gets past a look at its
    // start and fails further in; bad.ods below lacks even the signature.
    files_test::writeAll("bad.xlsx", "PK\x03\x04 not really a zip");
    EXPECT_FALSE(interchange::loadOfficeReform("bad", file_kinds::XLSX, ""));
    files_test::writeAll("bad.ods", "plain text");
    EXPECT_FALSE(interchange::loadOfficeReform("bad", file_kinds::ODS, ""));
    EXPECT_EQ(backend.messages,
              (std::vector<std::string>{"error reading xlsx file", "error reading ods file"}));

    backend.messages.clear();
    // Counted from 0, these give 9,999 lines x 7 cols, which breaks the limit on cells, and 10,000
    // lines x 1 col, which has few enough cells but one line too many. Just two cells are filled
    // each time: what counts is the extent of the sheet.
    for (auto [row, col] : {std::pair{9998, 6}, std::pair{9999, 0}}) {
        lxw_workbook* wb = workbook_new("big.xlsx");
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        worksheet_write_number(ws, 0, 0, 1, nullptr);
        worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), 2, nullptr);
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
        EXPECT_FALSE(interchange::loadOfficeReform("big", file_kinds::XLSX, ""));
    }
    EXPECT_EQ(backend.messages,
              (std::vector<std::string>{"9,999 lines x 7 cols is 69,993 cells", "a worksheet holds 65,535",
                                        "10,000 lines x 1 col; a worksheet holds 9,999 lines"}));
    EXPECT_EQ(stringAt(1, 1), "kept");
}

// Office formula texts and the worksheet's: what translates, and what stays a value.
TEST(OfficeFormula, TranslatesWhatBothSidesShare) {
    struct Case {
        const char* office;
        office::Grammar grammar;
        // Whether the formula's cell holds a text. In the cases that translate, the worksheet
        // formula then starts with @.
        bool text;
        const char* plexo;  // nullptr: no counterpart
    };
    // The ODS texts put references in brackets with a dot and separate arguments with semicolons;
    // the XLSX texts do neither. Pairs of cases below give the same worksheet formula from both.
    const office::Grammar X = office::Grammar::XLSX, O = office::Grammar::ODS;
    const Case cases[] = {
        {"A1+$B$2*3", X, false, "[-4,-2]+[2,2]*3"},
        {"of:=[.A1]+[.$B$2]*3", O, false, "[-4,-2]+[2,2]*3"},
        {"SUM(A1:B3)", X, false, "sum([-4,-2]:[-2,-1])"},
        {"of:=SUM([.A1:.B3])", O, false, "sum([-4,-2]:[-2,-1])"},
        {"AVERAGE(A1:A2)/COUNT(A1:A2)", X, false, "avg([-4,-2]:[-3,-2])/cnt([-4,-2]:[-3,-2])"},
        {"-A1^2", X, false, "-[-4,-2]^2"},
        {"IF(AND(A1>0,B1<=2),1,-1)", X, false, "if([-4,-2]>0&[-4,-1]<=2,1,-1)"},
        {"of:=IF(OR([.A1]=1;NOT([.A2]<>2));1;0)", O, false, "if([-4,-2]=1%~[-3,-2]<>2,1,0)"},
        {"A1>0", X, false, "if([-4,-2]>0,1,0)"},
        {"50%", X, false, "(50/100)"},
        {"A1&\"x\"\"y\"", X, true, "@[-4,-2]|'x\"y'"},
        {"IF(A1=\"a\",\"it's\",\"no\")", X, true, "@if([-4,-2]@='a','it''s','no')"},
        {"LEN(A1)+TRUE", X, false, "long([-4,-2])+1"},
        {"NA()", X, false, "undef"},
        {"1E+300*0.5", X, false, "1e300*0.5"},
        // A function whose name is also a cell name (column LOG, row 10).
        {"LOG10(A1)*2", X, false, "log([-4,-2])*2"},
        {"of:=LOG10([.A1])", O, false, "log([-4,-2])"},
        {"LOG10+1", X, false, "[+5,+8506]+1"},  // without "(" it is that cell
        // No counterpart here.
        {"CONCATENATE(A1,B1)", X, true, nullptr},
        {"SUM(A1,B1)", X, false, nullptr},
        {"Sheet2!A1", X, false, nullptr},
        {"of:=[$Sheet2.A1]", O, false, nullptr},
        {"A:A", X, false, nullptr},
        {"IF(AND(OR(A1,B1),C1),1,2)", X, false, nullptr},
        {"VLOOKUP(1,A1:B2,2)", X, false, nullptr},
        {"A1+", X, false, nullptr},
        {"\"unterminated", X, true, nullptr},
    };
    for (const Case& c : cases) {
        std::string out;
        // The formula stands at row 4, column 2 counted from 0, which is cell C5, so A1 becomes
        // [-4,-2]. The 1, 1 is where the sheet's first cell lands, so $B$2 becomes [2,2]. LOG10
        // without a parenthesis is column 8508 and row 9 from 0, hence [+5,+8506].
        bool ok = office::officeToPlexo(c.office, c.grammar, 4, 2, 1, 1, c.text, out);
        if (c.plexo == nullptr) {
            // A refused formula leaves nothing to compare; out is printed to show what came of one
            // that was wrongly accepted.
            EXPECT_FALSE(ok) << c.office << " gave " << out;
        } else {
            EXPECT_TRUE(ok) << c.office;
            EXPECT_EQ(out, c.plexo) << c.office;
        }
    }
}

TEST(OfficeFormula, CellNames) {
    office::CellName n;
    ASSERT_TRUE(office::parseCellName("$AB$12", n));
    EXPECT_EQ(n.row, 11);
    // Letters count in base 26 with A as 1: AB is 1 * 26 + 2 = 28, or 27 counted from 0. Row 12
    // likewise becomes 11.
    EXPECT_EQ(n.col, 27);
    EXPECT_TRUE(n.absoluteRow && n.absoluteCol);
    EXPECT_EQ(office::cellNameText(n), "$AB$12");
    // Refused are row 0, a missing column or row, four letters, characters after the row, an empty
    // text and a lone dollar sign.
    for (const char* no : {"A0", "12", "A", "ABCD1", "A1B", "", "$"})
        EXPECT_FALSE(office::parseCellName(no, n)) << no;
    // 25 is the last column with one letter and 26 the first with two, where a slip in the carry
    // would show. In the next line the row alone is absolute, so the dollar sign stands before the
    // 1.
    EXPECT_EQ(office::cellNameText({0, 25, false, false}), "Z1");
    EXPECT_EQ(office::cellNameText({0, 26, true, false}), "AA$1");
}

// The peers themselves read what Plexo writes (run where they are installed).
bool installed(const char* program) {
    // command -v is the shell's own lookup and ends with 0 when it finds the program, without
    // starting it.
    std::string probe = std::string("command -v ") + program + " > /dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

TEST_F(OfficeFilesTest, PeersReadWhatPlexoWrites) {
    bool gnumeric = installed("ssconvert"), libreoffice = installed("soffice");
    if (!gnumeric && !libreoffice) GTEST_SKIP() << "neither ssconvert nor soffice is installed";
    putHardCases();
    ASSERT_TRUE(interchange::saveOffice("mine", file_kinds::XLSX, 1, 1, 3, 6));
    ASSERT_TRUE(interchange::saveOffice("mine", file_kinds::ODS, 1, 1, 3, 6));
    std::vector<std::pair<std::string, std::string>> runs;  // command, file it makes
    if (gnumeric) {
        // Each run converts to the other format, so the peer has to read a file of Plexo's and
        // write one of its own, which is then loaded here.
        runs.push_back({"ssconvert mine.xlsx g.ods > /dev/null 2>&1", "g.ods"});
        runs.push_back({"ssconvert mine.ods g.xlsx > /dev/null 2>&1", "g.xlsx"});
    }
    if (libreoffice) {
        // LibreOffice keeps its profile under HOME, so the scratch directory keeps the user's own
        // out of the test. The separate output directory matters too: without it the first run
        // would overwrite mine.ods, which the second run is to read.
        std::string lo = "HOME=" + scratch.path() + " soffice --headless --convert-to ";
        runs.push_back({lo + "ods --outdir lo mine.xlsx > /dev/null 2>&1", "lo/mine.ods"});
        runs.push_back({lo + "xlsx --outdir lo mine.ods > /dev/null 2>&1", "lo/mine.xlsx"});
    }
    for (const auto& [command, made] : runs) {
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // The shortest name, g.ods, has five characters, so the position is 0 at the least and
        // cannot wrap.
        bool xlsx = made.substr(made.size() - 5) == ".xlsx";
        std::string as = xlsx ? "peer.xlsx" : "peer.ods";
        files_test::writeAll(as, files_test::readAll(made));
        ASSERT_TRUE(interchange::loadOfficeReform("peer", xlsx ? file_kinds::XLSX : file_kinds::ODS, ""))
            << command;
        SCOPED_TRACE(command);
        EXPECT_EQ(numberAt(1, 2), 1e300);
        // LibreOffice keeps 15 digits of a number.
        EXPECT_EQ(numberAt(1, 5), command.rfind("ssconvert", 0) == 0 ? 0.30000000000000004 : 0.3);
        EXPECT_TRUE(values::isUndefined(numberAt(1, 6)));
        EXPECT_EQ(stringAt(2, 1), "He said \"hi\"");
        EXPECT_EQ(stringAt(2, 3), "line1\nline2");
        EXPECT_EQ(stringAt(2, 4), CAFE);
        EXPECT_EQ(stringAt(2, 5), std::string(71, 'y') + "z");
        EXPECT_EQ(sourceAt(3, 2), "sum([1,1]:[1,2])");
        EXPECT_EQ(stringAt(3, 4), CAFE + "!");
    }
}

}  // namespace
