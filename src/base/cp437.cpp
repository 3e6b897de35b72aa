// Code page 437 to Unicode and back (the glyphs the PC's character generator draws).
#include "base/cp437.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <utility>

namespace text {

namespace {

// clang-format off
constexpr char32_t TABLE[256] = {
    /* 00 */ U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    /* 08 */ U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    /* 10 */ U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    /* 18 */ U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    /* 20 */ U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    /* 30 */ U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    /* 40 */ U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    /* 50 */ U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    /* 60 */ U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    /* 70 */ U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',
    /* 80 */ U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    /* 88 */ U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    /* 90 */ U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    /* 98 */ U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    /* A0 */ U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    /* A8 */ U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    /* B0 */ U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    /* B8 */ U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    /* C0 */ U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    /* C8 */ U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    /* D0 */ U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    /* D8 */ U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    /* E0 */ U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    /* E8 */ U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    /* F0 */ U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    /* F8 */ U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U' ',
};
// clang-format on

// The glyphs outside ASCII, sorted by code point, for the way back.
struct Reverse {
    // 160 places are exactly enough: 31 glyphs for 0x01-0x1F, one for 0x7F, 127 for 0x80-0xFE, and
    // the no-break space. A further entry needs a larger array, since the constructor does not
    // check the bound.
    std::array<std::pair<char32_t, uint8_t>, 160> entries{};
    size_t count = 0;
    Reverse() {
        for (int b = 1; b < 256; ++b) {
            if (b >= 0x20 && b < 0x7F) continue;  // ASCII maps to itself
            if (b == 0xFF) continue;              // shown as a blank; typed as a no-break space
            entries[count++] = {TABLE[b], uint8_t(b)};
        }
        entries[count++] = {U'\u00A0', 0xFF};
        // Pairs sort by code point first, the order the binary search in unicodeToCp437 relies on.
        std::sort(entries.begin(), entries.begin() + long(count));
    }
};

// The table is built on the first call and only read afterwards; C++ makes that first construction
// happen once even when threads race for it.
const Reverse& reverse() {
    static const Reverse r;
    return r;
}

}  // namespace

char32_t cp437ToUnicode(uint8_t b) { return TABLE[b]; }

// ASCII never reaches the search, so U+007F and the house glyph U+2302 both give byte 0x7F. The
// caller's out is written only when a byte was found.
bool unicodeToCp437(char32_t u, uint8_t& out) {
    if (u < 0x80) {
        out = uint8_t(u);
        return true;
    }
    const Reverse& r = reverse();
    auto end = r.entries.begin() + long(r.count);
    // Byte 0 makes the key the smallest pair with this code point, so the search lands on the
    // entry itself if there is one: for U+00E9 the key {0xE9, 0} stops at {0xE9, 0x82}. Otherwise
    // it stops at a larger code point or at the end, hence both tests below.
    auto it = std::lower_bound(r.entries.begin(), end, std::pair<char32_t, uint8_t>{u, 0});
    if (it == end || it->first != u) return false;
    out = it->second;
    return true;
}

std::string cp437ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        uint8_t b = uint8_t(ch);
        if (b < 0x80) {
            out.push_back(ch);
            continue;
        }
        // TABLE shows 0xFF as an ordinary blank, which would come back as 0x20; the no-break space
        // comes back as 0xFF.
        char32_t u = b == 0xFF ? U'\u00A0' : TABLE[b];
        // Two or three bytes are enough because every character in TABLE lies below U+10000. Byte
        // 0x82 is U+00E9 and becomes C3 A9; byte 0xB0 is U+2591 and becomes E2 96 91.
        if (u < 0x800) {
            out.push_back(char(0xC0 | (u >> 6)));
        } else {
            out.push_back(char(0xE0 | (u >> 12)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
        }
        out.push_back(char(0x80 | (u & 0x3F)));
    }
    return out;
}

bool utf8ToCp437(std::string_view utf8, std::string& out) {
    // Built aside so that a refusal halfway leaves out as it was.
    std::string result;
    result.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        uint8_t lead = uint8_t(utf8[i]);
        // The number of continuation bytes the lead byte announces; -1 for a byte that cannot
        // lead, such as a stray continuation byte 0x80-0xBF.
        int extra = lead < 0x80             ? 0
                    : (lead & 0xE0) == 0xC0 ? 1
                    : (lead & 0xF0) == 0xE0 ? 2
                    : (lead & 0xF8) == 0xF0 ? 3
                                            : -1;
        // The index of the sequence's last byte must lie inside the text. The negative case has to
        // be tested first, as -1 cast to size_t would wrap round.
        if (extra < 0 || i + size_t(extra) >= utf8.size()) return false;
        // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three further
        // bytes.
        char32_t u = extra == 0 ? lead : char32_t(lead & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            uint8_t c = uint8_t(utf8[i + size_t(k)]);
            if ((c & 0xC0) != 0x80) return false;
            u = (u << 6) | (c & 0x3F);
        }
        // Overlong forms name nothing a keyboard here can type.
        static constexpr char32_t LEAST[4] = {0, 0x80, 0x800, 0x10000};
        // C0 AF, for instance, decodes to 0x2F, a slash, but two bytes must give at least 0x80, so
        // it is refused.
        if (u < LEAST[extra]) return false;
        uint8_t b = 0;
        // The glyphs of the control bytes stand for no character of a name.
        if (!unicodeToCp437(u, b) || (u >= 0x80 && b < 0x80)) return false;
        result.push_back(char(b));
        i += size_t(extra) + 1;
    }
    out = result;
    return true;
}

namespace {
// The character of a valid UTF-8 sequence at text[pos] (shortest form, no surrogates) and its length;
// 0 when none begins there.
int decodeUtf8At(std::string_view text, size_t pos, char32_t& u) {
    uint8_t b = uint8_t(text[pos]);
    // C0 and C1 could only begin overlong forms and F5 upwards only values above U+10FFFF, so they
    // count as no lead at all.
    int n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? (b < 0xF0 ? 3 : 0) : b >= 0xC2 ? (b < 0xE0 ? 2 : 0) : 0;
    if (n == 0 || pos + size_t(n) > text.size()) return 0;
    char32_t v = b & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        uint8_t c = uint8_t(text[pos + size_t(k)]);
        if ((c & 0xC0) != 0x80) return 0;
        v = (v << 6) | (c & 0x3F);
    }
    // Two-byte forms need no test, because a lead of at least C2 already gives 0x80 or more.
    bool shortest = n == 2 || (n == 3 && v >= 0x800) || (n == 4 && v >= 0x10000);
    if (!shortest || (v >= 0xD800 && v < 0xE000) || v > 0x10FFFF) return 0;
    u = v;
    return n;
}
}  // namespace

bool isUtf8Text(std::string_view bytes) {
    bool beyondAscii = false;
    for (size_t pos = 0; pos < bytes.size();) {
        if (uint8_t(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        char32_t u = 0;
        int n = decodeUtf8At(bytes, pos, u);
        // One bad sequence settles it: a code page 437 text with 0x82 for an accented e fails
        // here, as 0x82 cannot lead.
        if (n == 0) return false;
        beyondAscii = true;
        pos += size_t(n);
    }
    return beyondAscii;
}

bool codePageToCp437(std::string_view bytes, const char* codePage, std::string& out, size_t* unmapped) {
    // Naming the byte order keeps iconv from writing a byte order mark, and fixes the order in
    // which the four bytes are put together below.
    iconv_t cd = iconv_open("UTF-32LE", codePage);
    if (cd == iconv_t(-1)) return false;
    std::string result;
    result.reserve(bytes.size());
    for (char ch : bytes) {
        uint8_t b = uint8_t(ch);
        // Copied without asking iconv, so the code page named must agree with ASCII in its lower
        // half.
        if (b < 0x80) {
            result.push_back(ch);
            continue;
        }
        // One byte at a time, so that each keeps its place.
        char in[1] = {ch};
        char buf[8];
        char* inPtr = in;
        char* outPtr = buf;
        size_t inLeft = 1, outLeft = sizeof buf;
        // Returns the descriptor to its initial state, so that a byte that failed before cannot
        // affect this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        uint8_t mapped = '?';
        // Four of the eight bytes left over means exactly one character came out; none or two
        // count as not converted.
        bool converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && outLeft == 4;
        char32_t u = 0;
        if (converted)
            u = char32_t(uint8_t(buf[0]) | uint8_t(buf[1]) << 8 | uint8_t(buf[2]) << 16 |
                         uint8_t(buf[3]) << 24);
        // From CP1252, 0xE9 is U+00E9 and becomes 0x82, while 0x80 is the euro sign, which the
        // table lacks, and becomes "?".
        if (!converted || !unicodeToCp437(u, mapped)) {
            mapped = '?';
            if (unmapped != nullptr) ++*unmapped;
        }
        result.push_back(char(mapped));
    }
    iconv_close(cd);
    out = std::move(result);
    return true;
}

std::string utf8TextToCp437(std::string_view text, size_t* unmapped) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        uint8_t b = uint8_t(text[pos]);
        char32_t u = 0;
        // Zero covers both ASCII and a byte that begins no valid sequence; either is copied alone
        // and reading resumes at the very next byte. A lone 0x82 thus stays 0x82, while E2 82 AC,
        // the euro sign, becomes a single "?".
        int n = b < 0x80 ? 0 : decodeUtf8At(text, pos, u);
        if (n == 0) {
            out.push_back(char(b));
            ++pos;
            continue;
        }
        uint8_t mapped = '?';
        if (!unicodeToCp437(u, mapped)) {
            mapped = '?';
            if (unmapped != nullptr) ++*unmapped;
        }
        out.push_back(char(mapped));
        pos += size_t(n);
    }
    return out;
}

std::string visibleEscapes(std::string_view utf8) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    // Writes v as a fixed number of hex digits, highest first: 0x9B with four digits gives 009B.
    auto escape = [&](const char* prefix, unsigned v, int digits) {
        out += prefix;
        for (int k = digits - 1; k >= 0; --k) out.push_back(HEX[(v >> (4 * k)) & 0xF]);
    };
    for (size_t pos = 0; pos < utf8.size();) {
        uint8_t b = uint8_t(utf8[pos]);
        // Line ends and tabs are escaped too, so the result always stays on one line.
        if (b < 0x20 || b == 0x7F) {
            escape("\\x", b, 2);
            ++pos;
            continue;
        }
        if (b < 0x80) {
            out.push_back(char(b));
            ++pos;
            continue;
        }
        char32_t u = 0;
        int n = decodeUtf8At(utf8, pos, u);
        if (n == 0) {
            escape("\\x", b, 2);
            ++pos;
        } else if (u < 0xA0) {
            escape("\\u", unsigned(u), 4);
            pos += size_t(n);
        } else {
            out.append(utf8.substr(pos, size_t(n)));
            pos += size_t(n);
        }
    }
    return out;
}

}  // namespace text
