// The dimension registry and the dimension file: registering names, loading a .dix file byte for byte,
// the look-ups by name and number, damaged files refused, and the formula functions over a dimension.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "console/pick_list.h"
#include "sheet/worksheet.h"
#include "store/dimensions_internal.h"
#include "support/cells.h"
#include "support/esc_keyboard.h"
#include "support/scratch_dir.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;
namespace dim = dimensions;

// Writes the low byte first whatever the host's byte order, and keeps just the low 16 bits: 2676
// is 0x0A74 and goes out as 0x74, 0x0A.
void w16(std::vector<uint8_t>& b, int v) {
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
}
// Copies the host's own bytes of the double, so unlike w16 the byte order here is that of the
// machine running the test.
void wReal(std::vector<uint8_t>& b, double v) {
    uint8_t x[8];
    std::memcpy(x, &v, 8);
    b.insert(b.end(), x, x + 8);
}
// One length byte, then the characters without a terminator. Name offsets count the length byte
// too: "jan" takes 4 bytes, so "feb" starts at 4.
void wName(std::vector<uint8_t>& b, const std::string& s) {
    b.push_back(uint8_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}
// One 12-byte record: five words, the type and a zero byte. The order word does not describe the
// record's own element: record i holds the number of the element that stands at place i in name
// order, while the other fields belong to element i in definition order.
void wElement(std::vector<uint8_t>& b, int order, int offset, int storage, int units, int len, char type) {
    w16(b, order), w16(b, offset), w16(b, storage), w16(b, units), w16(b, len);
    b.push_back(uint8_t(type));
    b.push_back(0);
}

// MONTHS: jan (n), feb (n), q1 (c = jan + 0.5 feb), note (s, 10 characters: 2 units).
std::vector<uint8_t> monthsFile() {
    std::vector<uint8_t> b;
    w16(b, 2676);
    w16(b, 4);   // elements
    w16(b, 4);   // stored width: 1 + 1 + 2
    w16(b, 4);   // longest name
    w16(b, 10);  // longest string
    w16(b, 0x1234);  // names handle, not significant
    // 4 + 4 + 3 + 5 bytes for the four names with their length bytes. It must agree with the wName
    // calls below.
    w16(b, 16);      // names size
    w16(b, 0x5678);  // consolidation handle, not significant
    // Two list members of 10 bytes each, a unit word and an 8-byte weight.
    w16(b, 20);      // consolidation size
    w16(b, 0), w16(b, 0);
    for (int i = 0; i < 10; ++i) b.push_back(0xEE);  // name field, not significant
    // Name order: feb, jan, note, q1.
    wElement(b, 2, 0, 1, 1, 0, 'n');
    wElement(b, 1, 4, 2, 1, 0, 'n');
    // A consolidated element takes no stored unit, so it adds nothing to the stored width. Its
    // storage word is the start of its list in the consolidation block and its units word the
    // number of members.
    wElement(b, 4, 8, 0, 2, 0, 'c');
    // Units 3 and 4, which ends exactly at the stored width of 4. The name offset 11 is 4 + 4 + 3.
    wElement(b, 3, 11, 3, 2, 10, 's');
    wName(b, "jan"), wName(b, "feb"), wName(b, "q1"), wName(b, "note");
    // Members are given by storage unit, not by element number; for jan and feb the two happen to
    // be equal.
    w16(b, 1), wReal(b, 1.0);
    w16(b, 2), wReal(b, 0.5);
    return b;
}

// Binary mode matters: the file's first word contains the byte 0x0A, which text mode would expand
// on some platforms.
void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream f(name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class Dimensions : public WorksheetTest<EscRecordingBackend> {
protected:
    Dimensions() : WorksheetTest(size_t(4) << 20) {}
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        WorksheetTest::SetUp();
        dim::initialiseRegistries();
    }
    // Counts the messages that begin with the text. rfind from position 0 can match only there, so
    // a test may give just the start of a message.
    int seen(const std::string& text) const {
        int n = 0;
        for (const std::string& m : backend.messages) n += m.rfind(text, 0) == 0;
        return n;
    }
    ScratchDir scratch;
};

TEST_F(Dimensions, NamesAreNormalisedCutAndKeptInOrder) {
    dim::Registry& r = dim::mutableDimensionRegistry();
    // A fresh registry already counts its end entry "\xFF", which must stay last in the order.
    EXPECT_EQ(r.count, 1);
    int a = dim::registerName("Sa les", r);
    EXPECT_EQ(dim::registerName("SALES", r), a);
    // Blanks go before the cut to 8 characters: "LONG NAME 2" becomes LONGNAME2 and then LONGNAME.
    // Cutting first would leave LONGNAM and a separate entry.
    EXPECT_EQ(dim::registerName("longname1", r), dim::registerName("LONG NAME 2", r));
    EXPECT_NE(dim::registerName("apple", r), 0);
    ASSERT_EQ(r.count, 4);
    EXPECT_EQ(r.name[1].view(), "APPLE");
    EXPECT_EQ(r.name[2].view(), "LONGNAME");
    EXPECT_EQ(r.name[3].view(), "SALES");
    EXPECT_EQ(r.name[4].view(), "\xFF");
    EXPECT_EQ(dim::tableRegistry().count, 1);  // the two registries are apart
}

TEST_F(Dimensions, RegistryHoldsFiftyNineNames) {
    dim::Registry& r = dim::mutableDimensionRegistry();
    for (int i = 0; i < 59; ++i) ASSERT_NE(dim::registerName("D" + std::to_string(i), r), 0);
    // 59 names and the end entry.
    EXPECT_EQ(r.count, 60);
    EXPECT_EQ(dim::registerName("EXTRA", r), 0);
    EXPECT_EQ(seen("more than 60 active dims or table files"), 1);
    // A name already present is still found in a full registry; 0 is returned only for a new one.
    EXPECT_NE(dim::registerName("d17", r), 0);
    EXPECT_EQ(r.count, 60);
}

TEST_F(Dimensions, LoadsTheFileByteForByte) {
    std::vector<uint8_t> bytes = monthsFile();
    EXPECT_EQ(bytes.size(), 32u + 12 * 4 + 16 + 20);
    writeFile("MONTHS.dix", bytes);
    dim::Dimension d;
    ASSERT_TRUE(dim::loadDimension("months", d));
    const dim::DimHeader& h = dim::header(d);
    EXPECT_EQ(h.elementCount, 4);
    EXPECT_EQ(h.storedWidth, 4);
    EXPECT_EQ(h.longestName, 4);
    EXPECT_EQ(h.longestString, 10);
    // The name comes from the registered name, since the file's own name field holds only 0xEE
    // bytes.
    EXPECT_EQ(h.name.view(), "MONTHS");
    EXPECT_EQ(dim::elementName(d, 4), "note");
    EXPECT_EQ(dim::attributes(d, 4).units, 2);
    EXPECT_EQ(dim::attributes(d, 4).stringLength, 10);
    EXPECT_EQ(dim::attributes(d, 3).type, 'c');
    EXPECT_EQ(h.elements[3].storage, 3);
    // Elements count from 1 but list members from 0, so this is q1's second member, feb.
    dim::Consolidation c = dim::consolidation(d, 3, 1);
    EXPECT_EQ(c.storage, 2);
    EXPECT_EQ(c.weight, 0.5);
    EXPECT_EQ(dim::consolidation(d, 3, 0).storage, 1);

    // Loaded once per turn: the file going away changes nothing.
    std::remove("MONTHS.dix");
    dim::Dimension again;
    ASSERT_TRUE(dim::loadDimension("M onths", again));
    EXPECT_EQ(again.header, d.header);
}

TEST_F(Dimensions, LooksUpElementsByNameAndNumber) {
    writeFile("MONTHS.dix", monthsFile());
    dim::Dimension d;
    ASSERT_TRUE(dim::loadDimension("MONTHS", d));
    struct Case {
        const char* name;
        int element;
    } cases[] = {{"jan", 1}, {"FEB", 2}, {"q 1", 3}, {" No te", 4}, {"mar", 0}, {"", 0}};
    // Letter case and blanks are ignored, and 0 means not found.
    for (const Case& c : cases) EXPECT_EQ(dim::elementNumber(d, c.name), c.element) << c.name;
    int probe = 1;
    EXPECT_EQ(dim::elementNumber(d, "note", &probe), 4);
    EXPECT_EQ(probe, 3);  // its place in name order, tried first next time
    EXPECT_EQ(dim::elementNumber(d, "note", &probe), 4);

    uint16_t kind = 0;
    // Number 0 stands for the dimension itself and reports the same kind as a consolidated
    // element; elementNameInNamed below gives an empty text for it instead.
    EXPECT_EQ(dim::elementNameOf(d, 0, &kind), "MONTHS");
    EXPECT_EQ(kind, 0x8000);
    EXPECT_EQ(dim::elementNameOf(d, 1, &kind), "jan");
    EXPECT_EQ(kind, 0xA000);
    EXPECT_EQ(dim::elementNameOf(d, 3, &kind), "q1");
    EXPECT_EQ(kind, 0x8000);
    EXPECT_EQ(dim::elementNameOf(d, 5, &kind), "");
    EXPECT_EQ(dim::elementNameInNamed("months", 0), "");
    EXPECT_EQ(dim::elementNumberInNamed("months", "Q1"), 3);

    // The element pick list shows the current dimension.
    ASSERT_NE(console::elementHooks().elementCount, nullptr);
    EXPECT_EQ(console::elementHooks().elementCount(), 4);
    EXPECT_EQ(console::elementHooks().elementName(2), "feb");
}

TEST_F(Dimensions, EmptyDimensionFindsNothing) {
    std::vector<uint8_t> b;
    w16(b, 2676);
    // Sixteen words in all make the bare 32-byte header, with no records, names or lists after it.
    for (int i = 0; i < 15; ++i) w16(b, 0);
    writeFile("NONE.dix", b);
    dim::Dimension d;
    ASSERT_TRUE(dim::loadDimension("none", d));
    EXPECT_EQ(dim::elementNumber(d, "x"), 0);
    EXPECT_EQ(dim::elementNameInNamed("none", 1), "");
    EXPECT_EQ(console::elementHooks().elementCount(), 0);
}

TEST_F(Dimensions, MissingAndDamagedFilesAreRefusedOnce) {
    dim::Dimension d;
    EXPECT_FALSE(dim::loadDimension("absent", d));
    EXPECT_EQ(seen("load and save all dimensions"), 1);

    std::vector<uint8_t> good = monthsFile();
    std::vector<uint8_t> magic = good;
    magic[0] = 0x75;
    // Ends inside the last weight, so the file is shorter than its header's sizes require.
    std::vector<uint8_t> shortFile(good.begin(), good.end() - 5);
    std::vector<uint8_t> nameOutside = good;
    nameOutside[32 + 12 * 3 + 2] = 60;  // name offset of "note" beyond the names block
    std::vector<uint8_t> listOutside = good;
    listOutside[32 + 12 * 2 + 4] = 15;  // q1's list would run past the consolidation block
    std::vector<uint8_t> badType = good;
    badType[32 + 10] = 'x';
    std::vector<uint8_t> badOrder = good;
    // The first place in name order now names element 9 of 4.
    badOrder[32] = 9;
    std::vector<uint8_t> unitOutside = good;
    unitOutside[32 + 12 * 3 + 4] = 4;  // note's two units would end past the stored width of 4
    std::vector<uint8_t> sumOutside = good;
    sumOutside[32 + 12 * 4 + 16 + 10] = 5;  // q1's second member names unit 5
    struct Case {
        const char* name;
        std::vector<uint8_t>* bytes;
    } cases[] = {{"MAGIC", &magic},         {"SHORT", &shortFile},     {"NAMEOUT", &nameOutside},
                 {"LISTOUT", &listOutside}, {"BADTYPE", &badType},     {"BADORDER", &badOrder},
                 {"UNITOUT", &unitOutside}, {"SUMOUT", &sumOutside}};
    // Each case needs a file name of its own, because a refusal is remembered under the name until
    // the registries are initialised again.
    for (const Case& c : cases) {
        writeFile(std::string(c.name) + ".dix", *c.bytes);
        backend.messages.clear();
        EXPECT_FALSE(dim::loadDimension(c.name, d)) << c.name;
        EXPECT_EQ(seen("bad dix file"), 1) << c.name;
        backend.messages.clear();
        EXPECT_FALSE(dim::loadDimension(c.name, d)) << c.name;  // not tried again in this turn
        EXPECT_TRUE(backend.messages.empty()) << c.name;
    }
    // A new turn tries again.
    writeFile("MAGIC.dix", good);
    dim::initialiseRegistries();
    EXPECT_TRUE(dim::loadDimension("magic", d));
}

TEST_F(Dimensions, FormulaFunctionsReadDimensionsInDefinitionOrder) {
    writeFile("MONTHS.dix", monthsFile());
    struct Case {
        const char* formula;
        const char* text;
    } texts[] = {
        {"@dfrst('months')", "jan"},        {"@dnext('months','jan')", "feb"},
        {"@dnext('Months','FEB')", "q1"},   {"@dnext('months','note')", ""},
        {"@dnext('months','dec')", ""},     {"@dimnm('months',4)", "note"},
        {"@dimnm('months',0)", ""},         {"@dimnm('months',5)", ""},
        {"@dimnm('months',1.6)", "feb"},    {"@dfrst('nosuch')", ""},
    };
    // "Next" follows definition order: after jan comes feb, where name order would give note. The
    // number 1.6 is rounded to 2, not cut to 1.
    for (const Case& c : texts) {
        ASSERT_TRUE(enterFormula(30, 20, c.formula)) << c.formula;
        EXPECT_EQ(textAt(30, 20), c.text) << c.formula;
    }
    // An unknown element or dimension counts as 0. The factors keep the three results apart: 3 +
    // 10*0 + 100*0 = 3, and a wrong term would show in its own decimal place.
    ASSERT_TRUE(enterFormula(30, 20, "dimix('months','q1')+10*dimix('months','x')+100*dimix('no','jan')"));
    EXPECT_EQ(valueAt(30, 20), 3);
}

}  // namespace
