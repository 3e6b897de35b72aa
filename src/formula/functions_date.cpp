// Function library (EV): dates and time. A date text is "YY-MM-DD"; day numbers count from 1 January
// 1960 (day 0), and a two-digit year YY stands for 19YY from 60 on and for 20YY below.
#include <cstdio>
#include <ctime>
#include <string>

#include "base/values.h"
#include "formula/date_text.h"
#include "formula/eval_stack.h"
#include "formula/function_table.h"

namespace formula::functions {

namespace {

// Days before month M (1..13) in a year that is not a leap year.
constexpr int CUMULATIVE[14] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
// Three letters per month without separators: month 3 starts at offset 6, "MAR".
constexpr char MONTH_NAMES[] = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

// Two characters as a signed integer: an optional sign, then digits only.
bool twoDigits(std::string_view s, size_t at, int& v) {
    // Keeps both reads inside the text, so a date text that is too short fails instead of being
    // read past its end.
    if (at + 2 > s.size()) return false;
    char c0 = s[at], c1 = s[at + 1];
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (digit(c0) && digit(c1)) {
        v = (c0 - '0') * 10 + (c1 - '0');
        return true;
    }
    // A sign takes the place of the first digit, so "-5" gives -5.
    if ((c0 == '-' || c0 == '+') && digit(c1)) {
        v = c0 == '-' ? -(c1 - '0') : c1 - '0';
        return true;
    }
    return false;
}

// The numbers as written in the text: the year keeps its two digits and no part is range checked.
struct Date {
    int year, month, day;
};

// Characters 1-2, 4-5 and 7-8; the separators are not checked.
bool readDate(std::string_view s, Date& d) {
    // Stops at the first unreadable part and leaves the later ones unset, so d may be used only
    // after true.
    return twoDigits(s, 0, d.year) && twoDigits(s, 3, d.month) && twoDigits(s, 6, d.day);
}

// Years counted from 1960.
int yearsSince1960(int yy) { return yy < 60 ? yy + 40 : yy - 60; }

// A part of a date text: at least two digits, a leading zero where needed.
std::string part(int v) {
    std::string s = std::to_string(v);
    // 5 becomes "05"; longer numbers keep all their digits.
    if (s.size() < 2) s.insert(0, 1, '0');
    return s;
}

// The year may have any number of digits, 2024 and 24 both print "24"; month and day are printed
// as given.
void dateText(int year, int month, int day, ValueText& out) {
    int yy = year % 100;
    if (yy < 0) yy = -yy;
    out.assign(part(yy) + "-" + part(month) + "-" + part(day));
}

// The printed year of a count of years since 1960.
int printedYear(int y) {
    y += 60;
    // One subtraction is enough, though large counts still leave more than 99: 179 gives 139, and
    // dateText prints "39".
    if (y > 99) y -= 100;
    return y;
}

// Keeps the low 16 bits, so the result is 0 to 65535 and the divisions and remainders that follow
// never see a negative number: -1 becomes 65535.
int dayNumber(double v) { return int(uint16_t(uint32_t(values::toInt32(v)) & 0xFFFF)); }

// Works in groups of 1461 days, four years with the leap year first, as 1960 was one.
void dateOfDay(int n, ValueText& out) {
    int y = (n / 1461) * 4;
    int r = n % 1461;
    // Day 59 of a group is 29 February, which CUMULATIVE cannot express, so it is answered before
    // the table is used.
    if (r == 59) {
        dateText(printedYear(y), 2, 29, out);
        return;
    }
    // With the leap day taken out, all four years have 365 days. Day 366 becomes 365, which is
    // year 1, rest 0: "61-01-01".
    if (r > 59) --r;
    y += r / 365;
    r %= 365;
    int m = 1;
    while (m < 12 && CUMULATIVE[m + 1] <= r) ++m;
    dateText(printedYear(y), m, r - CUMULATIVE[m] + 1, out);
}

void now(std::tm& t) {
    std::time_t s = std::time(nullptr);
    localtime_r(&s, &t);
}

}  // namespace

// A date text that cannot be read is still DONE, with the undefined number or "***" as its result;
// UNKNOWN is for codes that have no case here.
Outcome dates(uint8_t code, const StackSlot* a, StackSlot& r) {
    switch (code) {
        case FN_TODAY: r.text.assign(todayText()); break;
        case FN_TIME: {
            std::tm t;
            now(t);
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02d:%02d", t.tm_hour, t.tm_min);
            r.text = buf;
            break;
        }
        case FN_DATES:
            dateText(values::toInt16(a[0].number), values::toInt16(a[1].number), values::toInt16(a[2].number),
                     r.text);
            break;
        case FN_YEAR:
        case FN_MONTH:
        case FN_DAY: {
            Date d;
            if (!readDate(a[0].text.view(), d))
                r.number = values::UNDEFINED;
            else
                r.number = code == FN_YEAR ? d.year : code == FN_MONTH ? d.month : d.day;
            break;
        }
        case FN_DAYNO: {
            Date d;
            // The month must be checked before it indexes CUMULATIVE; the day is not checked.
            if (!readDate(a[0].text.view(), d) || d.month < 1 || d.month > 12) {
                r.number = values::UNDEFINED;
                break;
            }
            int y = yearsSince1960(d.year);
            // (y + 3) / 4 counts the leap days of the earlier years. For "61-01-01" y is 1, giving
            // 1 + 365 + 0 + 1 - 1 = 366, which dateOfDay turns back into the same date.
            int n = (y + 3) / 4 + 365 * y + CUMULATIVE[d.month] + d.day - 1;
            // The leap day of the year itself counts from March on: "60-03-01" is 59 + 1 = 60.
            if (y % 4 == 0 && d.month > 2) ++n;
            r.number = n;
            break;
        }
        case FN_BDAYN: {
            Date d;
            if (!readDate(a[0].text.view(), d)) {
                r.number = values::UNDEFINED;
                break;
            }
            // A year of twelve 30-day months: "61-02-01" is 360 + 30 + 0 = 390. No table is
            // indexed, so the month needs no check.
            r.number = 360 * yearsSince1960(d.year) + 30 * (d.month - 1) + d.day - 1;
            break;
        }
        case FN_DATE: dateOfDay(dayNumber(a[0].number), r.text); break;
        case FN_BDATE: {
            int n = dayNumber(a[0].number);
            // Undoes the bdayn count: 390 gives year 1 and rest 30, so "61-02-01". Day 31 does not
            // survive the round trip: "60-01-31" is 30 and comes back as "60-02-01".
            int rest = n % 360;
            dateText(printedYear(n / 360), rest / 30 + 1, rest % 30 + 1, r.text);
            break;
        }
        case FN_YRS: {
            std::string first(a[0].text.view().substr(0, 2));
            // Compares characters, not numbers, and does not go through readDate.
            r.text.assign((first >= "60" ? "19" : "20") + first);
            break;
        }
        case FN_MOS: {
            Date d;
            if (!readDate(a[0].text.view(), d) || d.month < 1 || d.month > 12)
                r.text = "***";
            else
                r.text.assign(std::string_view(MONTH_NAMES + 3 * (d.month - 1), 3));
            break;
        }
        case FN_DYS: {
            std::string_view t = a[0].text.view();
            // substr throws when its start lies beyond the end, so shorter texts give an empty
            // result instead.
            std::string days(t.size() > 6 ? t.substr(6, 2) : std::string_view());
            r.text.assign(days);
            break;
        }
        default: return Outcome::UNKNOWN;
    }
    return Outcome::DONE;
}

}  // namespace formula::functions

namespace formula {

std::string todayText() {
    std::tm t;
    functions::now(t);
    ValueText text;
    // tm counts years from 1900 and months from 0, while dateText expects the real year and months
    // from 1.
    functions::dateText(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, text);
    return text.str();
}

}  // namespace formula
