// The string dictionary: lookup, first-insertion-wins, splits, iteration order and the memory refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/arena.h"
#include "base/pstring.h"
#include "store/dictionary.h"
#include "support/esc_keyboard.h"

namespace {

struct DictionaryTest : ::testing::Test {
    testing_support::EscKeyboard keyboard;  // the arena's low-memory messages wait for a key
    void SetUp() override {
        console::setBackend(&keyboard);
        arena::initArena(size_t(4) << 20);
        ASSERT_TRUE(dictionary::initialise());
    }
    static std::vector<std::string> keysInOrder() {
        std::vector<std::string> out;
        for (Handle h = dictionary::first(); h != 0; h = dictionary::next()) out.emplace_back(dictionary::key(h));
        return out;
    }
    static Handle put(const std::string& k, uint16_t value = 0) {
        auto r = dictionary::insert(k, value);
        EXPECT_TRUE(r.ok) << k;
        return r.handle;
    }
};

const std::string SENTINEL = "\xFF";

TEST_F(DictionaryTest, EmptyDictionaryHoldsOnlyTheSentinel) {
    EXPECT_EQ(dictionary::height(), 1);
    Handle s = dictionary::sentinel();
    ASSERT_NE(s, 0u);
    EXPECT_EQ(dictionary::key(s), SENTINEL);
    EXPECT_EQ(dictionary::first(), s);
    EXPECT_EQ(dictionary::next(), 0u);
    EXPECT_EQ(dictionary::next(), 0u);  // stays at the end
    EXPECT_EQ(dictionary::find("a"), 0u);
    EXPECT_TRUE(dictionary::checkShape());
}

TEST_F(DictionaryTest, FourthEntrySplitsLevelOneAndRaisesTheHeight) {
    // The sentinel is the first entry, so the third insertion makes a run of 4.
    put("m");
    put("c");
    EXPECT_EQ(dictionary::height(), 1);
    put("x");
    EXPECT_EQ(dictionary::height(), 2);
    EXPECT_TRUE(dictionary::checkShape());
    EXPECT_EQ(keysInOrder(), (std::vector<std::string>{"c", "m", "x", SENTINEL}));
    for (const char* k : {"c", "m", "x"}) EXPECT_EQ(dictionary::key(dictionary::find(k)), k);
    put("a");
    put("b");
    EXPECT_TRUE(dictionary::checkShape());
    EXPECT_EQ(keysInOrder(), (std::vector<std::string>{"a", "b", "c", "m", "x", SENTINEL}));
}

TEST_F(DictionaryTest, FirstInsertionWins) {
    const uint8_t code1[] = {1, 2, 3};
    const uint8_t code2[] = {9};
    auto a = dictionary::insert("total", 0x2000, 3, code1);
    ASSERT_TRUE(a.ok);
    dictionary::setUser(a.handle, 0x12345);
    auto b = dictionary::insert("total  ", 0xA000, 1, code2);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.handle, a.handle);
    EXPECT_EQ(dictionary::value(a.handle), 0x2000);
    EXPECT_EQ(dictionary::user(a.handle), 0x12345u);
    auto d = dictionary::data(a.handle);
    ASSERT_EQ(d.length, 3);
    EXPECT_EQ(std::memcmp(d.bytes, code1, 3), 0);
}

TEST_F(DictionaryTest, KeyIdentity) {
    struct Case { std::string a, b; bool same; } cases[] = {
        {"Sales", "Sales   ", true},   // trailing blanks are not part of the key
        {"Sales", "sales", false},     // letter case counts
        {"Sales", " Sales", false},    // a leading blank counts
        {"a\tb", "a\tb ", true},
        {"a\t", "a", false},           // only blanks are trimmed
        {"x y", "xy", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(dictionary::initialise());
        Handle ha = put(c.a);
        Handle hb = put(c.b);
        EXPECT_EQ(ha == hb, c.same) << '"' << c.a << "\" vs \"" << c.b << '"';
        EXPECT_EQ(keysInOrder().size(), c.same ? 2u : 3u);
        EXPECT_EQ(dictionary::find(c.a), ha);
        EXPECT_EQ(dictionary::find(c.b), hb);
    }
}

TEST_F(DictionaryTest, EmptyKeyIsNoEntry) {
    for (const char* k : {"", "   "}) {
        EXPECT_EQ(dictionary::find(k), 0u);
        auto r = dictionary::insert(k, 7);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.handle, 0u);
    }
    EXPECT_EQ(keysInOrder(), (std::vector<std::string>{SENTINEL}));
}

TEST_F(DictionaryTest, WordsAndData) {
    auto r = dictionary::insert("f", 0x8000, 4, nullptr);  // data reserved, filled in place
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(dictionary::user(r.handle), 0u);
    auto d = dictionary::data(r.handle);
    ASSERT_EQ(d.length, 4);
    EXPECT_EQ(std::vector<uint8_t>(d.bytes, d.bytes + 4), std::vector<uint8_t>(4, 0));
    std::memcpy(dictionary::mutableData(r.handle), "\x01\x02\x03\x04", 4);
    EXPECT_EQ(std::memcmp(dictionary::data(r.handle).bytes, "\x01\x02\x03\x04", 4), 0);
    dictionary::setValue(r.handle, 0xA0F2);
    dictionary::setUser(r.handle, 0xFFFFFFFFu);
    EXPECT_EQ(dictionary::value(r.handle), 0xA0F2);
    EXPECT_EQ(dictionary::user(r.handle), 0xFFFFFFFFu);
    EXPECT_EQ(dictionary::key(r.handle), "f");
    EXPECT_EQ(dictionary::data(put("plain")).length, 0);
}

TEST_F(DictionaryTest, ReusedMemoryStartsClean) {
    // Entries made after a release land on the old bytes: their words must not show through.
    arena::markLow();
    ASSERT_TRUE(dictionary::initialise());
    const uint8_t code[] = {7, 7, 7};
    auto old = dictionary::insert("abc", 0xFFFF, 3, code);
    dictionary::setUser(old.handle, 99);
    for (int i = 0; i < 50; ++i) put("k" + std::to_string(i));
    arena::releaseLow();
    ASSERT_TRUE(dictionary::initialise());
    EXPECT_EQ(dictionary::find("abc"), 0u);
    auto r = dictionary::insert("abc", 5);
    EXPECT_EQ(dictionary::user(r.handle), 0u);
    EXPECT_EQ(dictionary::data(r.handle).length, 0);
    EXPECT_EQ(keysInOrder(), (std::vector<std::string>{"abc", SENTINEL}));
    EXPECT_TRUE(dictionary::checkShape());
}

TEST_F(DictionaryTest, LongKeysAreCutTo255) {
    std::string longKey(300, 'q');
    Handle h = put(longKey);
    EXPECT_EQ(dictionary::key(h).size(), 255u);
    EXPECT_EQ(dictionary::find(longKey), h);
    EXPECT_EQ(dictionary::find(std::string(255, 'q')), h);
    EXPECT_EQ(dictionary::find(std::string(254, 'q')), 0u);
    // Blanks that become trailing by the cut are trimmed.
    std::string blanks = std::string(250, 'r') + std::string(10, ' ') + "tail";
    EXPECT_EQ(dictionary::key(put(blanks)), std::string(250, 'r'));
}

TEST_F(DictionaryTest, KeysStartingWithTheSentinelByte) {
    // 0xFF is a printable character; such texts still sort before the sentinel and are their own entries.
    std::vector<std::string> keys = {"\xFF", "\xFF\xFF", "\xFFz", "\xFE", "a", "\xFF\xFF\xFF", "\xFF ab"};
    for (const auto& k : keys) put(k);
    for (const auto& k : keys) {
        Handle h = dictionary::find(k);
        ASSERT_NE(h, 0u) << k;
        EXPECT_NE(h, dictionary::sentinel());
        EXPECT_EQ(dictionary::key(h), k);
    }
    EXPECT_TRUE(dictionary::checkShape());
    EXPECT_EQ(keysInOrder(), (std::vector<std::string>{"a", "\xFE", "\xFF", "\xFF ab", "\xFFz", "\xFF\xFF",
                                                       "\xFF\xFF\xFF", SENTINEL}));
}

TEST_F(DictionaryTest, InsertRefusedWhenLessThanTwoKilobytesFree) {
    arena::initArena(64 * 1024);
    ASSERT_TRUE(dictionary::initialise());
    for (const char* k : {"apple", "pear", "fig", "plum", "kiwi"}) put(k);
    std::vector<std::string> before = keysInOrder();

    // Down to freeKB 1 (2 KB or a little more): insertion still works.
    while (arena::freeKB() > 1) (void)arena::allocLow(16);
    ASSERT_EQ(arena::freeKB(), 1);
    Handle kept = put("date");
    before = keysInOrder();

    while (arena::freeKB() > 0) (void)arena::allocLow(16);
    Handle low = arena::lowEnd();
    EXPECT_FALSE(dictionary::insert("cherry", 1).ok);
    EXPECT_FALSE(dictionary::insert("date", 1).ok);  // the check comes first, even for a present key
    EXPECT_FALSE(dictionary::insert("", 1).ok);
    EXPECT_EQ(arena::lowEnd(), low);
    EXPECT_EQ(dictionary::find("cherry"), 0u);
    EXPECT_EQ(dictionary::find("date"), kept);
    EXPECT_EQ(keysInOrder(), before);
    EXPECT_TRUE(dictionary::checkShape());
}

TEST_F(DictionaryTest, DataLargerThanFreeMemoryIsRefused) {
    // The 2 KB margin covers a key and its index nodes, not an arbitrary data block: a block that would
    // reach into memory taken from the high end is refused and that memory left intact.
    arena::initArena(64 * 1024);
    ASSERT_TRUE(dictionary::initialise());
    put("one");
    Handle top = arena::allocHigh(256).handle;
    std::memset(arena::ptr(top), 0x5A, 256);
    while (arena::freeKB() > 1) (void)arena::allocLow(16);
    Handle low = arena::lowEnd();
    std::vector<uint8_t> big(4000, 0xEE);
    EXPECT_FALSE(dictionary::insert("two", 0, uint16_t(big.size()), big.data()).ok);
    std::vector<uint8_t> huge(65535, 0xEE);
    EXPECT_FALSE(dictionary::insert("three", 0, 65535, huge.data()).ok);
    EXPECT_EQ(arena::lowEnd(), low);
    EXPECT_EQ(std::vector<uint8_t>(arena::ptr(top), arena::ptr(top) + 256), std::vector<uint8_t>(256, 0x5A));
    EXPECT_EQ(keysInOrder(), (std::vector<std::string>{"one", SENTINEL}));
    // A block that fits is still taken.
    EXPECT_TRUE(dictionary::insert("four", 0, 100, big.data()).ok);
    EXPECT_TRUE(dictionary::checkShape());
}

TEST_F(DictionaryTest, InitialiseWithoutRoomLeavesAnEmptyDictionary) {
    arena::initArena(64 * 1024);
    while (arena::lowEnd() < arena::highEnd()) (void)arena::allocLow(16);
    EXPECT_FALSE(dictionary::initialise());
    EXPECT_EQ(dictionary::find("x"), 0u);
    EXPECT_FALSE(dictionary::insert("x", 0).ok);
    EXPECT_EQ(dictionary::first(), 0u);
    EXPECT_EQ(dictionary::next(), 0u);
    EXPECT_TRUE(dictionary::checkShape());
}

// Random keys over a small alphabet (so that prefixes, duplicates, blanks and high bytes all occur)
// against std::map with the same trimming rule.
TEST_F(DictionaryTest, RandomKeysAgainstMap) {
    const std::string alphabet = "ab B\xFF\x80\t0";
    for (unsigned seed : {1u, 2u, 3u}) {
        ASSERT_TRUE(dictionary::initialise());
        std::mt19937 rng(seed);
        std::map<std::string, std::pair<Handle, uint16_t>> model;
        auto randomKey = [&] {
            std::string k(rng() % 9, ' ');
            for (auto& c : k) c = alphabet[rng() % alphabet.size()];
            return k;
        };
        for (int i = 0; i < 6000; ++i) {
            std::string k = randomKey();
            uint16_t v = uint16_t(rng());
            auto r = dictionary::insert(k, v);
            ASSERT_TRUE(r.ok);
            std::string trimmed(text::trimRightView(k));
            if (trimmed.empty()) {
                EXPECT_EQ(r.handle, 0u);
                continue;
            }
            auto [it, fresh] = model.try_emplace(trimmed, r.handle, v);
            if (!fresh) {
                ASSERT_EQ(r.handle, it->second.first) << seed << ' ' << i;
            }
            if (i % 500 == 0) {
                ASSERT_TRUE(dictionary::checkShape()) << seed << ' ' << i;
            }
        }
        ASSERT_TRUE(dictionary::checkShape());
        // Height stays logarithmic: every run below the root has at least 2 nodes.
        EXPECT_LE(dictionary::height(), 2 + int(std::log2(double(model.size() + 1))));

        std::vector<std::string> want;
        for (const auto& [k, hv] : model) {
            want.push_back(k);
            ASSERT_EQ(dictionary::find(k), hv.first);
            ASSERT_EQ(dictionary::find(k + "  "), hv.first);
            EXPECT_EQ(dictionary::value(hv.first), hv.second);
        }
        want.push_back(SENTINEL);
        EXPECT_EQ(keysInOrder(), want);
        for (int i = 0; i < 2000; ++i) {
            std::string k = randomKey() + "#";  // '#' is not in the alphabet: never stored
            EXPECT_EQ(dictionary::find(k), 0u);
        }
    }
}

}  // namespace
