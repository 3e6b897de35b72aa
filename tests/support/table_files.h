// Test support for tables: the bytes of dimension (.dix) files built from a list of elements, and whole
// files written and read back.
#pragma once
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace testing_support::table_files {

using Bytes = std::vector<uint8_t>;

// Low byte first: 2676 (0x0A74) becomes 0x74, 0x0A. Higher bits are cut off.
inline void w16(Bytes& b, int v) {
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
}
inline void wReal(Bytes& b, double v) {
    uint8_t x[8];
    std::memcpy(x, &v, 8);
    b.insert(b.end(), x, x + 8);
}
// The length goes into one byte, so a name can have at most 255 characters.
inline void wName(Bytes& b, const std::string& s) {
    b.push_back(uint8_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

// An element of a dimension fixture: "c" elements list (member index from 0, weight).
struct El {
    std::string name;
    char type;
    int length = 0;
    std::vector<std::pair<int, double>> members = {};
};

// The .dix bytes of a dimension with these elements.
inline Bytes dixFile(const std::vector<El>& els) {
    // A first pass works out sizes and positions, because the header and the element records come
    // before the names and member lists they describe.
    int n = int(els.size());
    std::vector<int> storage(els.size()), units(els.size()), offset(els.size()), order(els.size());
    int width = 0, longestName = 0, longestString = 0, namesSize = 0, consSize = 0;
    for (int i = 0; i < n; ++i) {
        const El& e = els[size_t(i)];
        offset[size_t(i)] = namesSize;
        namesSize += int(e.name.size()) + 1;
        longestName = std::max(longestName, int(e.name.size()));
        if (e.type == 'c') {
            units[size_t(i)] = int(e.members.size());
            // For a "c" element storage is the byte offset of its member list, at 10 bytes a
            // member: a 2-byte reference and an 8-byte weight.
            storage[size_t(i)] = consSize;
            consSize += 10 * int(e.members.size());
        } else {
            // Rounds length + 1 bytes up to units of 8: length 7 takes one unit, length 8 takes
            // two.
            units[size_t(i)] = e.type == 's' ? (e.length + 8) / 8 : 1;
            // Units are numbered from 1: a one-unit element, a string of length 8 and another
            // one-unit element get 1, 2 and 4, with a final width of 4.
            storage[size_t(i)] = width + 1;
            width += units[size_t(i)];
            if (e.type == 's') longestString = std::max(longestString, e.length);
        }
    }
    for (int i = 0; i < n; ++i) order[size_t(i)] = i;
    auto lower = [](std::string s) {
        for (char& c : s) c = char(std::tolower(uint8_t(c)));
        return s;
    };
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return lower(els[size_t(a)].name) < lower(els[size_t(b)].name); });
    Bytes b;
    w16(b, 2676), w16(b, n), w16(b, width), w16(b, longestName), w16(b, longestString);
    w16(b, 0), w16(b, namesSize), w16(b, 0), w16(b, consSize), w16(b, 0), w16(b, 0);
    for (int i = 0; i < 10; ++i) b.push_back(0);
    for (int i = 0; i < n; ++i) {
        const El& e = els[size_t(i)];
        // The first word belongs to the sorted order, not to element i: for names "b", "a" the
        // records carry 2 and 1. The other fields describe element i itself.
        w16(b, order[size_t(i)] + 1), w16(b, offset[size_t(i)]), w16(b, storage[size_t(i)]);
        w16(b, units[size_t(i)]), w16(b, e.type == 's' ? e.length : 0);
        b.push_back(uint8_t(e.type));
        b.push_back(0);
    }
    for (const El& e : els) wName(b, e.name);
    // Must follow element order, as the offsets in storage assume. Members listed on an element of
    // another type would shift them, since consSize does not count those.
    for (const El& e : els)
        for (auto [m, weight] : e.members) w16(b, storage[size_t(m)]), wReal(b, weight);
    return b;
}

inline void writeFile(const std::string& name, const Bytes& bytes) {
    std::ofstream f(name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
// A file that cannot be opened reads as empty bytes.
inline Bytes readFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace testing_support::table_files
