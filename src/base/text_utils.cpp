// Text utilities: plain order, blank trimming, name comparison and normalisation (BT).
#include "base/pstring.h"

namespace text {

int plainCompare(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    // An empty view may hold a null pointer, which memcmp must not be given even for zero bytes.
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string_view trimRightView(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

// Only the characters are checked, not their arrangement: "1e+-." passes, so the parser must still
// be ready to refuse. A blank inside, as in "1 000", gives the empty result.
std::string_view decimalCandidate(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    for (char c : s) {
        bool allowed = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
        if (!allowed) return {};
    }
    return s;
}

std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string lineEndsAsBlanks(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // Stepping over the LF while c still holds the CR makes the pair a single blank; LF CR
        // gives two.
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        out.push_back(c == '\r' || c == '\n' ? ' ' : c);
    }
    return out;
}

namespace {
int nameChar(char c) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // Bytes from 0x80 are negative here and so sort before ASCII: 0x82 counts as -126, 'a' as 97.
    return int(static_cast<signed char>(c));
}
}  // namespace

int compareNames(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && a[i] == ' ') ++i;
        while (j < b.size() && b[j] == ' ') ++j;
        // The name that runs out first is the smaller, and a name of blanks only equals an empty
        // one.
        if (i >= a.size()) return j >= b.size() ? 0 : -1;
        if (j >= b.size()) return 1;
        int ca = nameChar(a[i]), cb = nameChar(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
}

// Names equal under compareNames become identical here, but their order may differ: '_' sorts
// before 'a' there, yet after 'A' in the capitalised text.
std::string normaliseName(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == ' ') continue;
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        out.push_back(c);
    }
    return out;
}

}  // namespace text
