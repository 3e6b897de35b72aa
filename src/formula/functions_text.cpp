// Function library (EV): text functions.
#include <charconv>
#include <string>

#include "base/values.h"
#include "formula/eval_stack.h"
#include "formula/function_table.h"
#include "sheet/number_format.h"
#include "sheet/worksheet.h"

namespace formula::functions {

namespace {

const char* const ERR = values::ERROR_TEXT;

// Only blanks are cut, so tabs stay, and a text of nothing but blanks gives an empty view. The
// result points into the characters of s, so it must not outlive them; the callers copy it into a
// string before they write the result slot.
std::string_view trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

// t preceded by n blanks (none when n is below 1).
void indent(std::string_view t, int n, ValueText& out) {
    std::string s(n > 0 ? size_t(n) : 0, ' ');
    s += t;
    out.assign(s);
}

// Keeps only digits, signs and points and drops everything else, so "(1,234.50)" is read as
// 1234.50 and the parenthesis makes it -1234.5. A text with none of these characters gives 0, not
// undefined.
double readNumbr(std::string_view s) {
    std::string kept;
    bool parenthesis = false;
    for (char c : s) {
        if (c == '(') parenthesis = true;
        if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) kept += c;
    }
    if (kept.size() > size_t(TEXT_CAPACITY)) return values::UNDEFINED;
    if (kept.empty()) return 0.0;
    const char* first = kept.data();
    const char* last = first + kept.size();
    // The decimal conversion takes one leading sign, "+" as well as "-"; "+-5" is no number.
    if (*first == '+') {
        ++first;
        if (first == last || *first == '+' || *first == '-') return values::UNDEFINED;
    }
    double v = 0;
    auto [end, ec] = std::from_chars(first, last, v);
    // The whole of kept must be consumed: "1.2.3" or "12-5" stops the conversion early and is
    // undefined, as is a value out of range.
    if (ec != std::errc() || end != last) return values::UNDEFINED;
    return parenthesis ? -v : v;
}

// Fixed point with d decimals, right-aligned in at least w characters, by the conversion of the fixed
// format. With no decimals the conversion writes a point after the last digit, and the field is one
// wider so that dropping the point leaves w characters. Empty when the conversion fails or the text
// would exceed the capacity.
void fixedText(double v, int w, int d, ValueText& out) {
    out.clear();
    if (d < 0) d = 0;
    if (w < 0) w = 0;
    // Bounds the field before the conversion builds it; the exact capacity test is made on the
    // finished text below.
    if (w > TEXT_CAPACITY + 1 || d > TEXT_CAPACITY) return;
    std::string s;
    // For 12 with w 5 and d 0 the field asked for is 6 wide, "   12.", and dropping the point
    // leaves 5 characters.
    if (!sheet::convertFixed(v, d == 0 ? w + 1 : w, d, s)) return;
    if (d == 0 && !s.empty() && s.back() == '.') s.pop_back();
    if (int(s.size()) > TEXT_CAPACITY) return;
    out.assign(s);
}

}  // namespace

// Positions in texts count from 1. Results cut from an argument are built in a local string first,
// so they stay right even where r is the same slot as that argument.
Outcome text(uint8_t code, const StackSlot* a, StackSlot& r) {
    switch (code) {
        case FN_LONG: r.number = a[0].text.length(); break;
        case FN_CODE: {
            int p = values::toInt16(a[1].number);
            const ValueText& t = a[0].text;
            r.number = p >= 1 && p <= t.length() ? double(t.at(p)) : 0.0;
            break;
        }
        case FN_CHAR: {
            // Only the low 8 bits count: 321 gives character 65, and -1 gives 255.
            char c = char(uint16_t(values::toInt16(a[0].number)) & 0xFF);
            r.text.assign(std::string_view(&c, 1));
            break;
        }
        case FN_SUBST: {
            int start = values::toInt16(a[1].number);
            int count = values::toInt16(a[2].number);
            std::string_view t = a[0].text.view();
            if (start < 1 || count < 0) {
                r.text = ERR;
                break;
            }
            // With 5 characters and start 4, room is 2, so a count of 10 becomes 2. Start 9 makes
            // room -3; the count then ends at 0 and substr, which throws on a start beyond the
            // end, is not called.
            int room = int(t.size()) - start + 1;
            if (count > room) count = room;
            if (count < 0) count = 0;
            std::string part(count > 0 ? t.substr(size_t(start - 1), size_t(count)) : std::string_view());
            r.text.assign(part);
            break;
        }
        case FN_INSRT: {
            std::string_view ins = a[0].text.view();
            std::string into(a[1].text.view());
            int p = values::toInt16(a[2].number);
            // p must name an existing character, which the inserted text goes in front of: "XY"
            // into "abc" at 2 gives "aXYbc".
            if (ins.size() + into.size() > size_t(TEXT_CAPACITY) || p < 1 || p > int(into.size())) {
                r.text = ERR;
                break;
            }
            into.insert(size_t(p - 1), ins);
            r.text.assign(into);
            break;
        }
        case FN_DELET: {
            std::string t(a[0].text.view());
            int start = values::toInt16(a[1].number);
            int count = values::toInt16(a[2].number);
            // Unlike FN_SUBST, the range is not cut to fit: with 5 characters and start 4, count 2
            // passes and count 3 gives ERR.
            if (start < 1 || count < 0 || int(t.size()) < start + count - 1) {
                r.text = ERR;
                break;
            }
            t.erase(size_t(start - 1), size_t(count));
            r.text.assign(t);
            break;
        }
        case FN_TRIM: {
            std::string t(trimmed(a[0].text.view()));
            r.text.assign(t);
            break;
        }
        case FN_CENTR:
        case FN_RIGHT: {
            std::string t(trimmed(a[0].text.view()));
            int w = sheet::columnWidth(evalCol());
            // A text of 5 in a width of 10 gets 2 blanks in front when centred and 5 when
            // right-aligned; one wider than the column gets none and is not cut.
            int blanks = w - int(t.size());
            indent(t, code == FN_CENTR ? blanks / 2 : blanks, r.text);
            break;
        }
        case FN_SCAN: {
            std::string_view what = a[0].text.view();
            std::string_view in = a[1].text.view();
            size_t at = in.find(what);
            // The test for empty matters because find reports an empty text at offset 0 even
            // inside an empty one, which would give 1.
            r.number = in.empty() || at == std::string_view::npos ? 0.0 : double(at + 1);
            break;
        }
        case FN_NUMBR: r.number = readNumbr(a[0].text.view()); break;
        case FN_STR: {
            ValueText t;
            fixedText(a[0].number, values::toInt16(a[1].number), values::toInt16(a[2].number), t);
            r.text = t;
            break;
        }
        default: return Outcome::UNKNOWN;
    }
    return Outcome::DONE;
}

}  // namespace formula::functions
