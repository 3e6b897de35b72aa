// Length-prefixed strings of fixed capacity: byte 0 the length, the characters after it.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// A string of at most C characters (C <= 255). Every operation that lengthens it stops at the capacity,
// so a "cut to C characters" is this type's rule and never a check at the caller.
template <int C>
struct PString {
    static_assert(C >= 1 && C <= 255, "capacity is 1..255");
    static constexpr int capacity = C;
    uint8_t bytes[C + 1] = {0};

    PString() = default;
    PString(std::string_view s) { assign(s); }
    PString(const char* s) { assign(std::string_view(s)); }
    template <int D>
    PString(const PString<D>& o) { assign(o.view()); }

    int length() const { return bytes[0]; }
    bool empty() const { return bytes[0] == 0; }
    const char* data() const { return reinterpret_cast<const char*>(bytes + 1); }
    char* data() { return reinterpret_cast<char*>(bytes + 1); }
    std::string_view view() const { return std::string_view(data(), bytes[0]); }
    std::string str() const { return std::string(view()); }
    // 1-based character access, as the program numbers positions.
    uint8_t at(int pos) const { return bytes[pos]; }
    void set(int pos, uint8_t c) { bytes[pos] = c; }

    void clear() { bytes[0] = 0; }
    void assign(std::string_view s) {
        size_t n = s.size() > size_t(C) ? size_t(C) : s.size();
        if (n) std::memmove(bytes + 1, s.data(), n);
        bytes[0] = uint8_t(n);
    }
    PString& operator=(std::string_view s) { assign(s); return *this; }
    PString& operator=(const char* s) { assign(std::string_view(s)); return *this; }
    template <int D>
    PString& operator=(const PString<D>& o) { assign(o.view()); return *this; }

    // Appends as much of s as fits; returns false when something was cut.
    bool append(std::string_view s) {
        int room = C - bytes[0];
        int n = int(s.size()) > room ? room : int(s.size());
        if (n > 0) std::memcpy(bytes + 1 + bytes[0], s.data(), size_t(n));
        bytes[0] = uint8_t(bytes[0] + n);
        return n == int(s.size());
    }
    bool append(char c) { return append(std::string_view(&c, 1)); }
    // Keeps the first n characters (n larger than the length changes nothing).
    void truncate(int n) { if (n < 0) n = 0; if (n < bytes[0]) bytes[0] = uint8_t(n); }

    template <int D>
    bool operator==(const PString<D>& o) const { return view() == o.view(); }
    bool operator==(std::string_view s) const { return view() == s; }
};

namespace text {

// Plain order: bytewise, bytes unsigned, a prefix first. Returns -1, 0 or +1.
int plainCompare(std::string_view a, std::string_view b);

// Removes trailing blanks (0x20 only).
template <int C>
void trimRight(PString<C>& s) {
    int n = s.length();
    while (n > 0 && s.at(n) == ' ') --n;
    s.truncate(n);
}
// The string becomes n blanks (at most the capacity).
template <int C>
void fillBlanks(PString<C>& s, int n) {
    if (n > C) n = C;
    if (n < 0) n = 0;
    std::memset(s.bytes + 1, ' ', size_t(n));
    s.bytes[0] = uint8_t(n);
}
// Pads with blanks or cuts so that the length becomes n.
template <int C>
void setLength(PString<C>& s, int n) {
    if (n > C) n = C;
    if (n < 0) n = 0;
    for (int i = s.length() + 1; i <= n; ++i) s.bytes[i] = ' ';
    s.bytes[0] = uint8_t(n);
}

std::string_view trimRightView(std::string_view s);
// The text without the blanks around it when what is left holds only what a decimal number may (digits,
// signs, the point, an exponent letter); empty otherwise, so that words such as "inf" or "nan" never
// read as numbers. The interchange readers parse what it leaves.
std::string_view decimalCandidate(std::string_view s);
// A-Z as a-z, everything else kept.
std::string lowerCase(std::string_view s);
// Each line end inside a text (CR LF, a lone CR or a lone LF) as one blank, so that the text keeps to
// one line of a text file.
std::string lineEndsAsBlanks(std::string_view s);

// Name comparison: blanks skipped, A-Z as a-z, other characters as signed bytes. Returns -1, 0 or +1.
int compareNames(std::string_view a, std::string_view b);
inline bool sameName(std::string_view a, std::string_view b) { return compareNames(a, b) == 0; }
// Deletes every blank and capitalises a-z.
std::string normaliseName(std::string_view s);
template <int C>
void normaliseName(PString<C>& s) { s.assign(normaliseName(s.view())); }

}  // namespace text
