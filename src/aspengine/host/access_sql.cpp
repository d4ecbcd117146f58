#include "access_sql.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace zolvent::accesssql {

namespace {

// ---- text as code points ----

std::u32string decode(const unsigned char* s, int n) {
    // Turns UTF-8 bytes into code points without validating them: the lead byte alone decides how
    // many continuation bytes follow (below 0x80 none, below 0xE0 one, below 0xF0 two, else
    // three), and a sequence cut short by the end keeps the bits it has. A null pointer gives an
    // empty string; a negative n means the text runs to its first zero byte.
    std::u32string out;
    if (!s)
        return out;
    if (n < 0)
        n = static_cast<int>(std::strlen(reinterpret_cast<const char*>(s)));
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n;) {
        unsigned c = s[i];
        // Example: for the bytes C3 A8, extra is 1 and cp starts as 0x03; the loop shifts it by
        // six and adds 0x28, giving 0xE8.
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0   ? c
                      : extra == 1 ? (c & 0x1F)
                      : extra == 2 ? (c & 0x0F)
                                   : (c & 0x07);
        ++i;
        for (int k = 0; k < extra && i < n; ++k, ++i)
            cp = (cp << 6) | (s[i] & 0x3F);
        out.push_back(cp);
    }
    return out;
}

// Same decoding for a std::string, using its size, so embedded zero bytes are kept.
std::u32string decode(const std::string& s) {
    return decode(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
}

// Inverse of decode: each code point is written as one to four UTF-8 bytes, chosen only by its
// magnitude, with no range check on the value.
std::string encode(const std::u32string& s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Lower case for the Latin, Greek and Cyrillic letters; other characters unchanged.
char32_t fold(char32_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // Latin-1 capitals lie 32 below their small letters, across the whole row except the
    // multiplication sign at 0xD7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    // In most of Latin Extended-A the capital sits on the even code point, so setting bit 0 gives
    // the small letter; in 0x139–0x148 and 0x179–0x17E the capital is odd, so it moves up by one.
    if (c >= 0x100 && c <= 0x137)
        return c | 1;
    if (c >= 0x139 && c <= 0x148)
        return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177)
        return c | 1;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x179 && c <= 0x17E)
        return (c & 1) ? c + 1 : c;
    // Greek capitals lie 32 below their small letters; 0x3A2 is skipped because it has no letter.
    // The accented capitals from 0x386 to 0x38F are mapped one by one below.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 32;
    if (c == 0x386)
        return 0x3AC;
    if (c >= 0x388 && c <= 0x38A)
        return c + 37;
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return c + 63;
    // Basic Cyrillic capitals lie 32 below their small letters, and the 0x400–0x40F row lies 80
    // below.
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

// Inverse of fold over the same ranges, used by UCase, Upper and Format's '>' mask. Letters that
// have no entry here, such as the accented Greek small letters, final sigma and 0xDF, come back
// unchanged.
char32_t upper(char32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c & ~char32_t(1);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : c - 1;
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return c - 32;
    if (c >= 0x430 && c <= 0x44F)
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}

// The code point that starts at s[i] (decoded as decode() does); i moves past it.
char32_t nextCodePoint(const unsigned char* s, int n, int& i) {
    // Reads one code point by the same rule as decode, so collateNoCase can compare without
    // building a buffer; i must be below n on entry.
    unsigned c = s[i++];
    if (c < 0x80)
        return c;
    int extra = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 0; k < extra && i < n; ++k, ++i)
        cp = (cp << 6) | (s[i] & 0x3F);
    return cp;
}

// Sorting compares a text with many others: it walks both in place, without copies.
int collateNoCase(void*, int n1, const void* p1, int n2, const void* p2) {
    // Registered as SQLite's NOCASE, so every COLLATE NOCASE column or clause compares through
    // here. When both current bytes are ASCII it folds A–Z in place and advances one byte;
    // otherwise it decodes one code point on each side and compares their folded values.
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    int i = 0, j = 0;
    while (i < n1 && j < n2) {
        const unsigned ca = a[i], cb = b[j];
        if ((ca | cb) < 0x80) {
            // ca - 'A' < 26u relies on unsigned wrap-around: bytes below 'A' become huge and fail
            // the test, so only A–Z gain 32.
            const unsigned x = ca - 'A' < 26u ? ca + 32 : ca, y = cb - 'A' < 26u ? cb + 32 : cb;
            if (x != y)
                return x < y ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        const char32_t x = fold(nextCodePoint(a, n1, i)), y = fold(nextCodePoint(b, n2, j));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Returns 0 only when both texts ran out together; otherwise the one that ended first is less,
    // so "ab" sorts before "abc".
    return i >= n1 && j >= n2 ? 0 : (i >= n1 ? -1 : 1);
}

// ---- LIKE: % and _ (and Jet's character lists [a-c], [!x]); case does not matter ----

bool likeMatch(const std::u32string& p, size_t pi, const std::u32string& s, size_t si,
               char32_t esc) {
    // Matches pattern p from pi against text s from si, folding case on both sides, and is true
    // only when pattern and text end together. A run of % is collapsed, then each later start
    // position in s is tried recursively. Example: "a%c" against "ABC": 'a' matches 'A', % tries
    // positions 1 and 2, and 'c' matches 'C' at 2 with the text then used up.
    while (pi < p.size()) {
        char32_t c = p[pi];
        // An escape character makes the next pattern character literal; an escape that is the last
        // pattern character has nothing to quote and falls through to be matched as itself.
        if (esc && c == esc && pi + 1 < p.size()) {
            if (si >= s.size() || fold(s[si]) != fold(p[pi + 1]))
                return false;
            pi += 2;
            ++si;
            continue;
        }
        if (c == '%') {
            while (pi < p.size() && p[pi] == '%')
                ++pi;
            if (pi == p.size())
                return true;
            // k goes up to s.size() so that % can also match an empty remainder.
            for (size_t k = si; k <= s.size(); ++k)
                if (likeMatch(p, pi, s, k, esc))
                    return true;
            return false;
        }
        // Every case below consumes one text character, so an exhausted text fails here.
        if (si >= s.size())
            return false;
        if (c == '_') {
            ++pi;
            ++si;
            continue;
        }
        if (c == '[') {
            // The search for ']' starts two past '[' so that a ']' right after '[' is a member, as
            // in "[]]". When none is found that far, the nearer ']' closes an empty list, which
            // matches nothing. A '[' with no ']' at all is compared as a plain character.
            size_t close = p.find(']', pi + 2);
            if (close == std::u32string::npos)
                close = p.find(']', pi + 1);
            if (close != std::u32string::npos) {
                size_t k = pi + 1;
                bool negate = false;
                // '!' negates only when something follows it inside the list, so "[!]" matches a
                // literal '!'.
                if (k < close && p[k] == '!' && close > k + 1) {
                    negate = true;
                    ++k;
                }
                bool hit = false;
                const char32_t ch = fold(s[si]);
                for (; k < close; ++k) {
                    // Ranges such as a-c compare folded code points, so [A-C] also takes 'b'.
                    if (k + 2 < close && p[k + 1] == '-') {
                        if (ch >= fold(p[k]) && ch <= fold(p[k + 2]))
                            hit = true;
                        k += 2;
                    } else if (fold(p[k]) == ch) {
                        hit = true;
                    }
                }
                // hit == negate covers both failures: a plain list that missed, or a negated list
                // that hit.
                if (hit == negate)
                    return false;
                pi = close + 1;
                ++si;
                continue;
            }
        }
        if (fold(c) != fold(s[si]))
            return false;
        ++pi;
        ++si;
    }
    return si == s.size();
}

// ---- values ----

std::string textOf(sqlite3_value* v) {
    // Copies the text with the byte count from sqlite3_value_bytes. That count is read after
    // sqlite3_value_text, which SQLite requires for it to measure the text form. NULL gives an
    // empty string.
    const unsigned char* t = sqlite3_value_text(v);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<size_t>(sqlite3_value_bytes(v)))
             : std::string();
}

bool isNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// A number from a value: numbers as they are, text when the whole of it is a number.
bool numberOf(sqlite3_value* v, double& out) {
    // Integers and reals are taken as they are. Text is trimmed of spaces and tabs and must be
    // consumed entirely by strtod: " 12.5 " gives 12.5, while "12a" and "" fail. Blobs and NULL
    // fail, which callers turn into a type mismatch or a false condition.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out = static_cast<double>(sqlite3_value_int64(v));
        return true;
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT: {
        std::string t = textOf(v);
        size_t a = t.find_first_not_of(" \t");
        size_t b = t.find_last_not_of(" \t");
        if (a == std::string::npos)
            return false;
        t = t.substr(a, b - a + 1);
        char* end = nullptr;
        out = std::strtod(t.c_str(), &end);
        return end && *end == '\0';
    }
    default:
        return false;
    }
}

// Number as Access shows it in text: no ".0" on whole numbers.
std::string numberText(double d) {
    // Whole values below 1e15 in magnitude print with %.0f, so 3.0 gives "3". Everything else uses
    // 15 significant digits, so 2.5 gives "2.5" and 0.1 gives "0.1" rather than a long binary
    // expansion.
    char buf[64];
    if (std::fabs(d) < 1e15 && d == std::floor(d))
        std::snprintf(buf, sizeof buf, "%.0f", d);
    else
        std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

// The text a value shows when it is joined or measured: integers exactly, reals through
// numberText, NULL as empty, and text or blobs as their bytes. &, Len, Mid, Left, Right and InStr
// all work on this form, so Len(12.0) is 2.
std::string displayText(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return numberText(sqlite3_value_double(v));
    case SQLITE_NULL:
        return {};
    default:
        return textOf(v);
    }
}

// Jet's type-mismatch text with the function name appended in parentheses, so a failing statement
// tells which call refused its argument.
void mismatch(sqlite3_context* ctx, const char* function) {
    std::string m = std::string("Data type mismatch in criteria expression. (") + function + ")";
    sqlite3_result_error(ctx, m.c_str(), -1);
}

// Banker's rounding, as CLng and CInt do.
double roundEven(double d) {
    // floor(d + 0.5) rounds halves up; when d was exactly halfway and the result is odd, it steps
    // down one. So 2.5 goes to 3 and then 2, 3.5 gives 4, and -2.5 gives -2 (floor of -2.0 is
    // already even).
    double r = std::floor(d + 0.5);
    if (r - d == 0.5 && std::fmod(r, 2.0) != 0)
        r -= 1;
    return r;
}

// ---- dates ----

long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Counts days from 1970-01-01 to a proleptic Gregorian date using whole 400-year eras, so
    // results before that day come out negative and still correct. Years are counted from March,
    // which puts the leap day at the end of its year.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
    // Inverse of daysFromCivil: splits a day count into year, month (1–12) and day, so
    // civilFromDays(daysFromCivil(y, m, d)) gives back y, m and d for any real date.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// The form every date function here works in. textOfDate carries whole days out of seconds, so a
// seconds value outside one day still prints correctly.
struct DateTime {
    long long days = 0; // since 1970-01-01
    int seconds = 0;    // of the day
};

// Reads only the stored forms "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS" through parseDateText.
bool parseParts(const std::string& t, DateTime& out) {
    int y, mo, d, h, mi, s;
    if (!parseDateText(t, y, mo, d, h, mi, s))
        return false;
    out.days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    out.seconds = h * 3600 + mi * 60 + s;
    return true;
}

// Also m/d/yyyy [h:mm[:ss] [AM|PM]], as Access reads a date written in its SQL.
bool parseLooseDate(const std::string& raw, DateTime& out) {
    // The stored form is tried first. Otherwise '-' and '.' become '/', so m-d-yyyy and m.d.yyyy
    // read like m/d/yyyy.
    if (parseParts(raw, out))
        return true;
    int a = 0, b = 0, c = 0, h = 0, mi = 0, s = 0;
    char ampm[3] = {0, 0, 0};
    std::string t = raw;
    for (auto& ch : t)
        if (ch == '-' || ch == '.')
            ch = '/';
    // sscanf stops at the first field it cannot read, so n tells how much is present: 3 is a date
    // alone, 5 or 6 adds a time, and 7 adds AM or PM.
    int n = std::sscanf(t.c_str(), "%d/%d/%d %d:%d:%d %2s", &a, &b, &c, &h, &mi, &s, ampm);
    // With fewer than three date numbers the text is read as a time alone and placed on Access's
    // day zero; a lone number, such as "12", fails both reads.
    if (n < 3) {
        n = std::sscanf(t.c_str(), "%d:%d:%d %2s", &h, &mi, &s, ampm);
        if (n < 2)
            return false;
        a = 12;
        b = 30;
        c = 1899;
    }
    int y, m, d;
    // A first number above 31 cannot be a month or a day, so the order is year/month/day;
    // otherwise it is the US month/day/year. Two-digit years below 30 land in the 2000s and the
    // rest in the 1900s: 29 gives 2029, 30 gives 1930.
    if (a > 31) { // yyyy/m/d
        y = a;
        m = b;
        d = c;
    } else {
        m = a;
        d = b;
        y = c < 100 ? (c < 30 ? 2000 + c : 1900 + c) : c;
    }
    // A PM hour below 12 gains 12 and 12 AM becomes 0, so 12 PM stays 12.
    if ((ampm[0] == 'P' || ampm[0] == 'p') && h < 12)
        h += 12;
    if ((ampm[0] == 'A' || ampm[0] == 'a') && h == 12)
        h = 0;
    // Parts out of range refuse the text; callers then report a date that cannot be read.
    if (m < 1 || m > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return false;
    out.days = daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
    out.seconds = h * 3600 + mi * 60 + s;
    return true;
}

std::string textOfDate(const DateTime& dt) {
    // Whole days are carried out of seconds first, and a negative remainder borrows from the
    // previous day, so seconds of -1800 print as 23:30 of the day before.
    long long days = dt.days + dt.seconds / 86400;
    int secs = dt.seconds % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    int y, m, d;
    civilFromDays(days, y, m, d);
    return dateText(y, m, d, secs / 3600, secs / 60 % 60, secs % 60);
}

bool dateArg(sqlite3_value* v, DateTime& out) {
    // Text is read only as a date, never as a number: the text '1.5' turns into "1/5", which
    // neither read accepts. Numbers are Access date numbers whose fraction is the time of day, so
    // 1.5 is day 1 at 43200 seconds, which is noon. NULL and blobs fail.
    if (sqlite3_value_type(v) == SQLITE_TEXT)
        return parseLooseDate(textOf(v), out);
    double d;
    if (numberOf(v, d)) { // an Access date number: days since 1899-12-30
        const double whole = std::floor(d);
        out.days = static_cast<long long>(whole) + daysFromCivil(1899, 12, 30);
        out.seconds = static_cast<int>(std::lround((d - whole) * 86400.0));
        return true;
    }
    return false;
}

void resultDate(sqlite3_context* ctx, const DateTime& dt) {
    // Every date function returns its result in the stored fixed-width text form, which compares
    // as text in date order and is what dateArg reads back.
    const std::string t = textOfDate(dt);
    sqlite3_result_text(ctx, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

DateTime now() {
    // Reads the local time of the machine running the host, using the thread-safe localtime
    // variant of each platform.
    std::time_t t = std::time(nullptr);
    std::tm lt{};
#ifdef _WIN32
    localtime_s(&lt, &t);
#else
    localtime_r(&t, &lt);
#endif
    DateTime dt;
    dt.days = daysFromCivil(lt.tm_year + 1900, static_cast<unsigned>(lt.tm_mon + 1),
                            static_cast<unsigned>(lt.tm_mday));
    dt.seconds = lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec;
    return dt;
}

// Assumes seconds already lies within one day; hour, minute and second come straight from it.
void partsOf(const DateTime& dt, int& y, int& m, int& d, int& h, int& mi, int& s) {
    civilFromDays(dt.days, y, m, d);
    h = dt.seconds / 3600;
    mi = dt.seconds / 60 % 60;
    s = dt.seconds % 60;
}

int weekdayOf(const DateTime& dt) {  // 1 = Sunday
    // (days + 4) % 7 is 0 on Sundays. C++ keeps the sign of a negative dividend, hence the
    // correction for days before 1970.
    long long w = (dt.days + 4) % 7; // 1970-01-01 was a Thursday
    if (w < 0)
        w += 7;
    return static_cast<int>(w) + 1;
}

// English names, as Format and MonthName give them, indexed by month - 1.
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
// Indexed by weekdayOf - 1, Sunday first.
const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};

std::string lowerAscii(std::string s) {
    // Used with mask words and interval codes so they match whatever case the SQL wrote them in.
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// ---- Format ----

std::string groupThousands(const std::string& digits) {
    // Inserts a comma after each digit whose remaining digit count is a multiple of three:
    // "1234567" gets commas after positions 0 and 3, giving "1,234,567". Expects digits only,
    // without a sign.
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out.push_back(digits[static_cast<size_t>(i)]);
        if ((n - i - 1) % 3 == 0 && i != n - 1)
            out.push_back(',');
    }
    return out;
}

// Prints |d| with the given decimals and pads the integer part with zeros to minInt digits. minInt
// 0 drops a lone "0", so 0.5 with mask "#.0" gives ".5". It then groups the integer part if asked
// and puts the sign back. The sign is dropped when the printed digits are all zero, so -0.001 with
// two decimals shows "0.00".
std::string formatNumber(double d, int decimals, bool thousands, int minInt = 1) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(d));
    std::string s = buf;
    std::string ip = s.substr(0, s.find('.'));
    std::string fp = s.find('.') == std::string::npos ? "" : s.substr(s.find('.'));
    if (minInt == 0 && ip == "0")
        ip.clear();
    while (static_cast<int>(ip.size()) < minInt)
        ip.insert(ip.begin(), '0');
    if (thousands)
        ip = groupThousands(ip);
    bool negative = d < 0 && std::strtod(buf, nullptr) != 0;
    return (negative ? "-" : "") + ip + fp;
}

// Handles masks built from 0, #, '.', ',' and '%'. Example: "#,##0.00" with 1234.5 asks for two
// decimals, thousands grouping and one required integer digit, so formatNumber gives "1,234.50".
// The mask ends in 0, so no zero is dropped, and there is no text around the digits.
std::string formatNumberMask(double d, const std::string& mask) {
    std::string m = mask;
    const size_t semi = m.find(';');
    // A second section is the format for negatives and receives the absolute value: "0;(0)" with
    // -3 gives "(3)". An empty second section leaves negatives to the first section, with the sign
    // from formatNumber. A third section is not used.
    if (semi != std::string::npos) {
        if (d < 0) {
            std::string neg = m.substr(semi + 1);
            const size_t semi2 = neg.find(';');
            if (semi2 != std::string::npos)
                neg = neg.substr(0, semi2);
            if (!neg.empty())
                return formatNumberMask(-d, neg);
        }
        m = m.substr(0, semi);
    }
    // A % anywhere in the mask scales the value by 100; the % itself stays as literal text after
    // the digits, so "0%" with 0.25 gives "25%".
    bool percent = m.find('%') != std::string::npos;
    if (percent)
        d *= 100;
    const size_t dot = m.find('.');
    // Decimals are the run of 0 and # right after the dot. minInt counts only the 0s before the
    // dot, since # there is an optional digit.
    int decimals = 0;
    if (dot != std::string::npos)
        for (size_t i = dot + 1; i < m.size() && (m[i] == '0' || m[i] == '#'); ++i)
            ++decimals;
    const bool thousands = m.find(',') != std::string::npos;
    const std::string intPart = m.substr(0, dot == std::string::npos ? m.size() : dot);
    const int minInt = static_cast<int>(std::count(intPart.begin(), intPart.end(), '0'));
    std::string num = formatNumber(d, decimals, thousands, minInt);
    // Trailing optional decimals (#) drop their zeros.
    if (dot != std::string::npos && num.find('.') != std::string::npos) {
        // Walking back from the end of the mask, each # before the first 0 lets one trailing zero
        // drop. "0.##" with 2.5 first prints "2.50" and loses one zero, giving "2.5". A dot left
        // last is removed too, so 2 gives "2".
        int optional = 0;
        for (size_t i = m.size(); i-- > dot + 1;)
            if (m[i] == '#')
                ++optional;
            else if (m[i] == '0')
                break;
        while (optional-- > 0 && !num.empty() && num.back() == '0')
            num.pop_back();
        if (!num.empty() && num.back() == '.')
            num.pop_back();
    }
    // Literal text around the digits stays.
    size_t first = m.find_first_of("0#");
    // Quote marks, backslashes and commas are removed from the kept text around the digits, so
    // "$#,##0" keeps "$".
    size_t last = m.find_last_of("0#");
    std::string prefix = first == std::string::npos ? "" : m.substr(0, first);
    std::string suffix = last == std::string::npos ? "" : m.substr(last + 1);
    auto clean = [](std::string s) {
        std::string out;
        for (char c : s)
            if (c != '"' && c != '\\' && c != ',')
                out.push_back(c);
        return out;
    };
    return clean(prefix) + num + clean(suffix);
}

// Walks the mask once, matching codes on a lowered copy so that "YYYY" and "yyyy" agree; quoted
// text and other characters are copied from the original. The run length of a letter picks the
// form: y gives two digits and yyy or more four. m is always the month (minutes are n), with mmm
// and mmmm the short and full English names. d to dddd give the day, padded day, and short or full
// weekday. h, n and s pad to two digits from two letters.
std::string formatDateMask(const DateTime& dt, const std::string& mask) {
    int y, m, d, h, mi, s;
    partsOf(dt, y, m, d, h, mi, s);
    std::string out;
    const std::string lm = lowerAscii(mask);
    char buf[32];
    for (size_t i = 0; i < mask.size();) {
        auto run = [&](char c) {
            size_t k = i;
            while (k < lm.size() && lm[k] == c)
                ++k;
            return k - i;
        };
        const char c = lm[i];
        if (c == 'y') {
            size_t n = run('y');
            if (n >= 3)
                std::snprintf(buf, sizeof buf, "%04d", y);
            else
                std::snprintf(buf, sizeof buf, "%02d", y % 100);
            out += buf;
            i += n;
        } else if (c == 'm') {
            size_t n = run('m');
            if (n >= 4)
                out += kMonths[m - 1];
            else if (n == 3)
                out += std::string(kMonths[m - 1]).substr(0, 3);
            else {
                std::snprintf(buf, sizeof buf, n == 2 ? "%02d" : "%d", m);
                out += buf;
            }
            i += n;
        } else if (c == 'd') {
            size_t n = run('d');
            if (n >= 4)
                out += kDays[weekdayOf(dt) - 1];
            else if (n == 3)
                out += std::string(kDays[weekdayOf(dt) - 1]).substr(0, 3);
            else {
                std::snprintf(buf, sizeof buf, n == 2 ? "%02d" : "%d", d);
                out += buf;
            }
            i += n;
        } else if (c == 'h' || c == 'n' || c == 's') {
            size_t n = run(c);
            int v = c == 'h' ? h : c == 'n' ? mi : s;
            std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", v);
            out += buf;
            i += n;
        } else if (c == 'q') {
            // q is the quarter: months 1–3 give 1, 10–12 give 4.
            out += std::to_string((m - 1) / 3 + 1);
            ++i;
        } else if (c == 'w') {
            // A single w gives the weekday with Sunday as 1. ww gives the week of the year, with
            // weeks starting on Sunday and week 1 the one holding January 1. It adds the day's
            // offset in the year to January 1's weekday index and divides by seven.
            size_t n = run('w');
            out += std::to_string(
                n >= 2 ? (static_cast<int>((dt.days - daysFromCivil(y, 1, 1)) +
                                           weekdayOf(DateTime{daysFromCivil(y, 1, 1), 0}) - 1) /
                              7 +
                          1)
                       : weekdayOf(dt));
            i += n;
        } else if (mask[i] == '"') {
            // Double-quoted text is copied without its quotes, and an unclosed quote takes the
            // rest of the mask. A backslash copies the next character as it is.
            size_t close = mask.find('"', i + 1);
            if (close == std::string::npos)
                close = mask.size();
            out += mask.substr(i + 1, close - i - 1);
            i = close + 1;
        } else if (mask[i] == '\\' && i + 1 < mask.size()) {
            out.push_back(mask[i + 1]);
            i += 2;
        } else {
            out.push_back(mask[i]);
            ++i;
        }
    }
    return out;
}

// A mask counts as a date mask when it has a date or time letter and no 0 or # placeholder, so a
// number mask given with a date is refused.
bool looksLikeDateMask(const std::string& lm) {
    return lm.find_first_of("ymdhnsq") != std::string::npos &&
           lm.find_first_of("0#") == std::string::npos;
}

void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Picks the branch by the value rather than the mask. A NULL value stays NULL, and an empty or
    // NULL mask gives displayText. A value that is not a SQLite number and reads as a date takes
    // the date masks; anything numberOf accepts takes the number masks. Any other text knows only
    // > (upper case) and < (lower case), and other masks return it unchanged.
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string mask = argc > 1 && !isNull(argv[1]) ? textOf(argv[1]) : "";
    const std::string lm = lowerAscii(mask);
    std::string out;
    double d;
    DateTime dt;
    // Only integer and real values count as numbers here, so text such as "10:30" is tried as a
    // date first. Numeric text that is not a date still reaches the number masks through numberOf
    // below.
    const bool isNumber = sqlite3_value_type(argv[0]) != SQLITE_TEXT && numberOf(argv[0], d);
    if (mask.empty()) {
        out = displayText(argv[0]);
    } else if (!isNumber && dateArg(argv[0], dt)) {
        if (lm == "short date")
            out = formatDateMask(dt, "m/d/yyyy");
        else if (lm == "medium date")
            out = formatDateMask(dt, "dd-mmm-yy");
        else if (lm == "long date")
            out = formatDateMask(dt, "dddd, mmmm d, yyyy");
        else if (lm == "general date")
            out = formatDateMask(dt, dt.seconds ? "m/d/yyyy h:nn:ss" : "m/d/yyyy");
        else if (lm == "short time")
            out = formatDateMask(dt, "hh:nn");
        else if (lm == "long time")
            out = formatDateMask(dt, "h:nn:ss");
        else if (looksLikeDateMask(lm))
            out = formatDateMask(dt, mask);
        else {
            sqlite3_result_error(
                ctx, ("Format: the mask '" + mask + "' is not supported for a date").c_str(), -1);
            return;
        }
    } else if (numberOf(argv[0], d)) {
        // Named number formats, for example with 1234.5: 'Standard' gives "1,234.50", 'Currency'
        // gives "$1,234.50" (with "-$" for negatives) and 'Fixed' gives "1234.50". 'Percent' with
        // 0.256 gives "25.60%".
        if (lm == "currency")
            out = (d < 0 ? "-$" : "$") + formatNumber(std::fabs(d), 2, true);
        else if (lm == "fixed")
            out = formatNumber(d, 2, false);
        else if (lm == "standard")
            out = formatNumber(d, 2, true);
        else if (lm == "percent")
            out = formatNumber(d * 100, 2, false) + "%";
        else if (lm == "general number")
            out = numberText(d);
        else if (lm == "yes/no")
            out = d != 0 ? "Yes" : "No";
        else if (lm == "true/false")
            out = d != 0 ? "True" : "False";
        else if (lm == "on/off")
            out = d != 0 ? "On" : "Off";
        else if (lm.find_first_of("0#") != std::string::npos)
            out = formatNumberMask(d, mask);
        else {
            sqlite3_result_error(
                ctx, ("Format: the mask '" + mask + "' is not supported for a number").c_str(), -1);
            return;
        }
    } else {
        if (mask == ">")
            out = encode([&] {
                auto u = decode(textOf(argv[0]));
                for (auto& c : u)
                    c = upper(c);
                return u;
            }());
        else if (mask == "<")
            out = encode([&] {
                auto u = decode(textOf(argv[0]));
                for (auto& c : u)
                    c = fold(c);
                return u;
            }());
        else
            out = textOf(argv[0]);
    }
    sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// ---- the other functions ----

void resultText(sqlite3_context* ctx, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since the string is destroyed when the
    // function returns.
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void resultBool(sqlite3_context* ctx, bool b) {
    // Booleans come back as Jet's -1 and 0, the same values translate writes for True and Yes, so
    // comparisons with True in the pages' SQL hold.
    sqlite3_result_int(ctx, b ? -1 : 0);
}

// Gives every scalar function SQLite's callback signature; UNUSED_ARGS silences the unused
// argument count of functions registered with a fixed count.
#define FN(name) void name(sqlite3_context* ctx, int argc, sqlite3_value** argv)
#define UNUSED_ARGS (void)argc

FN(fnLike) {
    // SQLite calls like(pattern, text[, escape]) for "text LIKE pattern", so argv[0] is the
    // pattern and argv[1] the text. NULL on either side gives NULL, which WHERE treats as false.
    // Only the first character of the escape text counts.
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    char32_t esc = 0;
    if (argc > 2 && !isNull(argv[2])) {
        const auto e = decode(textOf(argv[2]));
        if (!e.empty())
            esc = e[0];
    }
    resultBool(ctx, likeMatch(decode(textOf(argv[0])), 0, decode(textOf(argv[1])), 0, esc) ? true
                                                                                           : false);
    // LIKE gives 1/0 in SQLite; Jet's True is -1, which SQLite also treats as true.
}

// Target of every & chain that translate rewrites. NULL operands are skipped and only all-NULL
// operands give NULL, so 'a' & Null is "a". Numbers join in their display text, so 1.50 joins as
// "1.5".
FN(fnConcat) {
    std::string out;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i]))
            continue;
        any = true;
        out += displayText(argv[i]);
    }
    if (!any)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, out);
}

// Gives the value itself when it is not NULL; otherwise the second argument, or empty text when
// there is none.
FN(fnNz) {
    if (!isNull(argv[0]))
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        resultText(ctx, "");
}

FN(fnIIf) {
    UNUSED_ARGS;
    double d = 0;
    // The condition is true only for a non-zero number or numeric text; NULL, other text and zero
    // pick the third argument. SQLite evaluates both branches before the call, so an error in the
    // unused one still fails the statement.
    const bool cond = !isNull(argv[0]) && numberOf(argv[0], d) && d != 0;
    sqlite3_result_value(ctx, cond ? argv[1] : argv[2]);
}

FN(fnIsNull) {
    UNUSED_ARGS;
    resultBool(ctx, isNull(argv[0]));
}

template <int Kind> // 0 CLng, 1 CInt, 2 CByte, 3 CDbl, 4 CCur, 5 CSng
void fnConvert(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // One template serves every conversion. CLng, CInt and CByte round to even, then check their
    // range and report Overflow outside it. CCur rounds to four decimals, CSng passes through
    // float precision, and CDbl returns the value unchanged. NULL is an invalid use of Null, and
    // non-numeric text a type mismatch. CLng(2.5) is 2; CByte(255.5) rounds to 256 and overflows.
    static const char* const names[] = {"CLng", "CInt", "CByte", "CDbl", "CCur", "CSng"};
    if (isNull(argv[0])) {
        sqlite3_result_error(
            ctx, (std::string("Invalid use of Null (") + names[Kind] + ")").c_str(), -1);
        return;
    }
    double d;
    if (!numberOf(argv[0], d)) {
        mismatch(ctx, names[Kind]);
        return;
    }
    if (Kind <= 2) {
        const double r = roundEven(d);
        const double lo = Kind == 0 ? -2147483648.0 : Kind == 1 ? -32768.0 : 0.0;
        const double hi = Kind == 0 ? 2147483647.0 : Kind == 1 ? 32767.0 : 255.0;
        if (r < lo || r > hi) {
            sqlite3_result_error(ctx, (std::string("Overflow (") + names[Kind] + ")").c_str(), -1);
            return;
        }
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
    } else if (Kind == 4) {
        sqlite3_result_double(ctx, roundEven(d * 10000.0) / 10000.0);
    } else if (Kind == 5) {
        sqlite3_result_double(ctx, static_cast<double>(static_cast<float>(d)));
    } else {
        sqlite3_result_double(ctx, d);
    }
}

FN(fnCStr) {
    UNUSED_ARGS;
    // CStr goes through displayText, so CStr(3.0) is "3"; NULL is refused with an error.
    if (isNull(argv[0])) {
        sqlite3_result_error(ctx, "Invalid use of Null (CStr)", -1);
        return;
    }
    resultText(ctx, displayText(argv[0]));
}

FN(fnCBool) {
    UNUSED_ARGS;
    // Accepts numbers and numeric text only: 0 gives 0 (False) and anything else -1. NULL and
    // other text are a type mismatch.
    double d;
    if (isNull(argv[0]) || !numberOf(argv[0], d)) {
        mismatch(ctx, "CBool");
        return;
    }
    resultBool(ctx, d != 0);
}

FN(fnCDate) {
    UNUSED_ARGS;
    // A number becomes a date through its date number, and text through any form parseLooseDate
    // reads; the result is in the stored text form.
    DateTime dt;
    if (isNull(argv[0]) || !dateArg(argv[0], dt)) {
        mismatch(ctx, "CDate");
        return;
    }
    resultDate(ctx, dt);
}

template <int Part> // 0 year 1 month 2 day 3 hour 4 minute 5 second 6 weekday
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Year, Month, Day, Hour, Minute, Second and Weekday share this template, indexed by Part.
    // NULL gives NULL; a value that is not a date is a mismatch that names no single function.
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    DateTime dt;
    if (!dateArg(argv[0], dt)) {
        mismatch(ctx, "a date function");
        return;
    }
    int y, m, d, h, mi, s;
    partsOf(dt, y, m, d, h, mi, s);
    const int v[] = {y, m, d, h, mi, s, weekdayOf(dt)};
    sqlite3_result_int(ctx, v[Part]);
}

FN(fnDateSerial) {
    UNUSED_ARGS;
    double y, m, d;
    if (!numberOf(argv[0], y) || !numberOf(argv[1], m) || !numberOf(argv[2], d)) {
        mismatch(ctx, "DateSerial");
        return;
    }
    // Years 0–29 become 2000–2029 and 30–99 become 1930–1999. Month overflow carries into the
    // year, and the day counts from day 1 of the resulting month, so day 0 is the last day of the
    // month before. Example: (23, 14, 0) gives months = 2023*12 + 13, so fy is 2024 and fm 2, and
    // day 0 lands on the last day of January 2024.
    long long yy = static_cast<long long>(y);
    if (yy >= 0 && yy < 30)
        yy += 2000;
    else if (yy >= 30 && yy < 100)
        yy += 1900;
    long long months = yy * 12 + static_cast<long long>(m) - 1;
    // (months - 11) / 12 gives floor division for negative totals, where C++ division alone would
    // truncate toward zero.
    long long fy = months >= 0 ? months / 12 : (months - 11) / 12;
    int fm = static_cast<int>(months - fy * 12) + 1;
    DateTime dt;
    dt.days = daysFromCivil(fy, static_cast<unsigned>(fm), 1) + static_cast<long long>(d) - 1;
    resultDate(ctx, dt);
}

FN(fnNow) {
    UNUSED_ARGS;
    (void)argv;
    resultDate(ctx, now());
}

FN(fnDate) {
    UNUSED_ARGS;
    (void)argv;
    // Date is the current moment with its time cleared.
    DateTime dt = now();
    dt.seconds = 0;
    resultDate(ctx, dt);
}

FN(fnTime) {
    UNUSED_ARGS;
    (void)argv;
    DateTime dt = now();
    // Time keeps the current time of day on Access's day zero, so it still prints in the full
    // stored form.
    dt.days = daysFromCivil(1899, 12, 30);
    resultDate(ctx, dt);
}

// Counts month boundaries only, ignoring the days: from the last day of one month to the first of
// the next is 1.
int monthsBetween(const DateTime& a, const DateTime& b) {
    int y1, m1, d1, y2, m2, d2;
    civilFromDays(a.days, y1, m1, d1);
    civilFromDays(b.days, y2, m2, d2);
    return (y2 - y1) * 12 + (m2 - m1);
}

FN(fnDateDiff) {
    UNUSED_ARGS;
    DateTime a, b;
    // Counts boundaries crossed between a and b rather than elapsed units, and is negative when b
    // is before a. So yyyy from December 31 to January 1 is 1, and h from 10:59 to 11:01 is 1. d
    // and y count whole days, w counts whole weeks of days truncated toward zero, and ww counts
    // Sunday-started weeks.
    if (isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!dateArg(argv[1], a) || !dateArg(argv[2], b)) {
        mismatch(ctx, "DateDiff");
        return;
    }
    const std::string unit = lowerAscii(textOf(argv[0]));
    const long long secs = (b.days - a.days) * 86400 + (b.seconds - a.seconds);
    long long r;
    if (unit == "yyyy")
        r = [&] {
            int y1, y2, m, d;
            civilFromDays(a.days, y1, m, d);
            civilFromDays(b.days, y2, m, d);
            return static_cast<long long>(y2 - y1);
        }();
    else if (unit == "q")
        r = [&] {
            int y1, m1, d, y2, m2;
            civilFromDays(a.days, y1, m1, d);
            civilFromDays(b.days, y2, m2, d);
            return static_cast<long long>((y2 * 4 + (m2 - 1) / 3) - (y1 * 4 + (m1 - 1) / 3));
        }();
    else if (unit == "m")
        r = monthsBetween(a, b);
    else if (unit == "d" || unit == "y")
        r = b.days - a.days;
    else if (unit == "w")
        r = (b.days - a.days) / 7;
    else if (unit == "ww")
        r = ((b.days + 4) / 7) - ((a.days + 4) / 7);
    else if (unit == "h")
        r = (b.days * 24 + b.seconds / 3600) - (a.days * 24 + a.seconds / 3600);
    else if (unit == "n")
        r = (b.days * 1440 + b.seconds / 60) - (a.days * 1440 + a.seconds / 60);
    else if (unit == "s")
        r = secs;
    else {
        sqlite3_result_error(ctx, ("DateDiff: unknown interval '" + unit + "'").c_str(), -1);
        return;
    }
    sqlite3_result_int64(ctx, r);
}

FN(fnDateAdd) {
    UNUSED_ARGS;
    DateTime dt;
    double n;
    // Adds k whole units, with n truncated toward zero. yyyy, q and m go through month arithmetic;
    // d, y and w add days; ww adds weeks. h, n and s add to seconds, which are then carried into
    // days. A NULL date gives NULL; a non-numeric count or an unreadable date is a mismatch.
    if (isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!numberOf(argv[1], n) || !dateArg(argv[2], dt)) {
        mismatch(ctx, "DateAdd");
        return;
    }
    const std::string unit = lowerAscii(textOf(argv[0]));
    const long long k = static_cast<long long>(n);
    // Moves by whole months and clamps the day to the target month's length, leap years included,
    // so one month after January 31 is the last day of February.
    auto addMonths = [&](long long months) {
        int y, m, d;
        civilFromDays(dt.days, y, m, d);
        long long total = static_cast<long long>(y) * 12 + (m - 1) + months;
        long long ny = total >= 0 ? total / 12 : (total - 11) / 12;
        int nm = static_cast<int>(total - ny * 12) + 1;
        static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        int maxd =
            len[nm - 1] + ((nm == 2 && ((ny % 4 == 0 && ny % 100 != 0) || ny % 400 == 0)) ? 1 : 0);
        dt.days =
            daysFromCivil(ny, static_cast<unsigned>(nm), static_cast<unsigned>(std::min(d, maxd)));
    };
    if (unit == "yyyy")
        addMonths(k * 12);
    else if (unit == "q")
        addMonths(k * 3);
    else if (unit == "m")
        addMonths(k);
    else if (unit == "d" || unit == "y" || unit == "w")
        dt.days += k;
    else if (unit == "ww")
        dt.days += 7 * k;
    else if (unit == "h")
        dt.seconds += static_cast<int>(k * 3600);
    else if (unit == "n")
        dt.seconds += static_cast<int>(k * 60);
    else if (unit == "s")
        dt.seconds += static_cast<int>(k);
    else {
        sqlite3_result_error(ctx, ("DateAdd: unknown interval '" + unit + "'").c_str(), -1);
        return;
    }
    dt.days += dt.seconds / 86400;
    dt.seconds %= 86400;
    if (dt.seconds < 0) {
        dt.seconds += 86400;
        --dt.days;
    }
    resultDate(ctx, dt);
}

FN(fnDatePartNamed) {
    UNUSED_ARGS;
    DateTime dt;
    // DatePart by interval code: y is the day of the year (1 on January 1) and w the weekday with
    // Sunday as 1. ww is the week of the year counted as Format's ww counts it.
    if (isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!dateArg(argv[1], dt)) {
        mismatch(ctx, "DatePart");
        return;
    }
    int y, m, d, h, mi, s;
    partsOf(dt, y, m, d, h, mi, s);
    const std::string unit = lowerAscii(textOf(argv[0]));
    long long r;
    if (unit == "yyyy")
        r = y;
    else if (unit == "q")
        r = (m - 1) / 3 + 1;
    else if (unit == "m")
        r = m;
    else if (unit == "y")
        r = dt.days - daysFromCivil(y, 1, 1) + 1;
    else if (unit == "d")
        r = d;
    else if (unit == "w")
        r = weekdayOf(dt);
    else if (unit == "ww")
        r = (dt.days - daysFromCivil(y, 1, 1) + weekdayOf(DateTime{daysFromCivil(y, 1, 1), 0}) -
             1) /
                7 +
            1;
    else if (unit == "h")
        r = h;
    else if (unit == "n")
        r = mi;
    else if (unit == "s")
        r = s;
    else {
        sqlite3_result_error(ctx, ("DatePart: unknown interval '" + unit + "'").c_str(), -1);
        return;
    }
    sqlite3_result_int64(ctx, r);
}

FN(fnMonthName) {
    double m;
    // Accepts month numbers 1–12 only, with fractions truncated; a non-zero second argument
    // shortens the name to three letters.
    if (!numberOf(argv[0], m) || m < 1 || m > 12) {
        mismatch(ctx, "MonthName");
        return;
    }
    std::string name = kMonths[static_cast<int>(m) - 1];
    double abbr = 0;
    if (argc > 1 && numberOf(argv[1], abbr) && abbr != 0)
        name = name.substr(0, 3);
    resultText(ctx, name);
}

FN(fnLen) {
    UNUSED_ARGS;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Counts code points of the display text rather than bytes, so an accented letter counts once.
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(decode(displayText(argv[0])).size()));
}

FN(fnMid) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Start is 1-based and must be at least 1, and a given length must not be negative. A start
    // past the end gives empty text, and a length beyond the end is cut to what remains:
    // Mid('abcdef', 2, 3) is "bcd".
    const std::u32string s = decode(displayText(argv[0]));
    double start, len = -1;
    if (!numberOf(argv[1], start) || start < 1 ||
        (argc > 2 && (!numberOf(argv[2], len) || len < 0))) {
        sqlite3_result_error(ctx, "Invalid procedure call or argument (Mid)", -1);
        return;
    }
    const size_t from = static_cast<size_t>(start) - 1;
    if (from >= s.size()) {
        resultText(ctx, "");
        return;
    }
    const size_t count = len < 0 ? s.size() : static_cast<size_t>(len);
    resultText(ctx, encode(s.substr(from, count)));
}

template <bool FromLeft> void fnSide(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Registered as zx_left and zx_right, because translate renames Left( and Right( calls, which
    // SQLite would read as join words. A count beyond the length gives the whole text.
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::u32string s = decode(displayText(argv[0]));
    double n;
    if (!numberOf(argv[1], n) || n < 0) {
        sqlite3_result_error(ctx,
                             FromLeft ? "Invalid procedure call or argument (Left)"
                                      : "Invalid procedure call or argument (Right)",
                             -1);
        return;
    }
    const size_t k = std::min(s.size(), static_cast<size_t>(n));
    resultText(ctx, encode(FromLeft ? s.substr(0, k) : s.substr(s.size() - k)));
}

template <bool Up> void fnCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Serves UCase/Upper and LCase/Lower over the same letter ranges as upper and fold; NULL stays
    // NULL.
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    std::u32string s = decode(displayText(argv[0]));
    for (auto& c : s)
        c = Up ? upper(c) : fold(c);
    resultText(ctx, encode(s));
}

// InStr([start,] string, sought): 1-based, 0 when absent; text compared without regard to case.
FN(fnInStr) {
    // With three arguments the first is the 1-based start, and the search folds case on both
    // texts. Example: InStr(3, 'abcABC', 'a') has start 2, and the folded text 'abcabc' holds 'a'
    // at index 3, so the result is 4. A start beyond the text gives 0, and an empty sought text
    // gives the start itself.
    int at = 0;
    size_t start = 0;
    if (argc >= 3) {
        double d;
        if (!numberOf(argv[0], d) || d < 1) {
            sqlite3_result_error(ctx, "Invalid procedure call or argument (InStr)", -1);
            return;
        }
        start = static_cast<size_t>(d) - 1;
        at = 1;
    }
    if (isNull(argv[at]) || isNull(argv[at + 1])) {
        sqlite3_result_null(ctx);
        return;
    }
    std::u32string s = decode(displayText(argv[at])), t = decode(displayText(argv[at + 1]));
    for (auto& c : s)
        c = fold(c);
    for (auto& c : t)
        c = fold(c);
    if (start > s.size()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const size_t p = s.find(t, start);
    sqlite3_result_int64(ctx, p == std::u32string::npos ? 0 : static_cast<sqlite3_int64>(p + 1));
}

template <int Kind> // 0 Int, 1 Fix, 2 Sgn
void fnIntFix(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Int rounds down and Fix toward zero, so Int(-2.5) is -3 and Fix(-2.5) is -2; both return
    // reals. Sgn gives -1, 0 or 1.
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    double d;
    if (!numberOf(argv[0], d)) {
        mismatch(ctx, Kind == 0 ? "Int" : Kind == 1 ? "Fix" : "Sgn");
        return;
    }
    if (Kind == 2)
        sqlite3_result_int(ctx, d > 0 ? 1 : d < 0 ? -1 : 0);
    else
        sqlite3_result_double(ctx, Kind == 0 ? std::floor(d) : std::trunc(d));
}

FN(fnVal) {
    UNUSED_ARGS;
    // Reads the leading number of the display text with strtod and ignores the rest: '12abc' gives
    // 12, and text without a number, NULL included, gives 0.
    const std::string t = displayText(argv[0]);
    sqlite3_result_double(ctx, std::strtod(t.c_str(), nullptr));
}

FN(fnIntDiv) {
    UNUSED_ARGS;
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    double a, b;
    if (!numberOf(argv[0], a) || !numberOf(argv[1], b)) {
        mismatch(ctx, "\\");
        return;
    }
    a = roundEven(a);
    b = roundEven(b);
    if (b == 0) {
        sqlite3_result_error(ctx, "Division by zero", -1);
        return;
    }
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::trunc(a / b)));
}

FN(fnSpace) {
    UNUSED_ARGS;
    // Fractional counts truncate; a negative or non-numeric count is a mismatch.
    double n;
    if (!numberOf(argv[0], n) || n < 0) {
        mismatch(ctx, "Space");
        return;
    }
    resultText(ctx, std::string(static_cast<size_t>(n), ' '));
}

FN(fnStrComp) {
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Mode 0, the default, compares the bytes of the display texts; any other mode goes through
    // the NOCASE comparison. The result is clamped to -1, 0 or 1.
    const std::string a = displayText(argv[0]), b = displayText(argv[1]);
    double mode = 0;
    if (argc > 2)
        numberOf(argv[2], mode);
    int r = mode == 0 ? a.compare(b)
                      : collateNoCase(nullptr, static_cast<int>(a.size()), a.data(),
                                      static_cast<int>(b.size()), b.data());
    sqlite3_result_int(ctx, r < 0 ? -1 : r > 0 ? 1 : 0);
}

FN(fnSwitch) {
    // Takes (condition, value) pairs in order and returns the value of the first condition that is
    // a non-zero number. An odd trailing argument is never used, and no match gives NULL.
    for (int i = 0; i + 1 < argc; i += 2) {
        double d;
        if (!isNull(argv[i]) && numberOf(argv[i], d) && d != 0) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    sqlite3_result_null(ctx);
}

FN(fnChoose) {
    // argv[0] is the index, so argv[i] is the i-th choice and fractions truncate. An index below 1
    // or past the last choice gives NULL.
    double d;
    if (!numberOf(argv[0], d) || d < 1 || static_cast<int>(d) >= argc) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_value(ctx, argv[static_cast<int>(d)]);
}

FN(fnAsc) {
    UNUSED_ARGS;
    // Gives the code point of the first character, for AscW as well; empty text, NULL included, is
    // an invalid call.
    const std::u32string s = decode(displayText(argv[0]));
    if (s.empty()) {
        sqlite3_result_error(ctx, "Invalid procedure call or argument (Asc)", -1);
        return;
    }
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(s[0]));
}

FN(fnChr) {
    UNUSED_ARGS;
    double d;
    if (!numberOf(argv[0], d) || d < 0) {
        mismatch(ctx, "Chr");
        return;
    }
    // Encodes one code point; Chr and ChrW behave the same here.
    resultText(ctx, encode(std::u32string(1, static_cast<char32_t>(d))));
}

FN(fnStr) {
    UNUSED_ARGS;
    double d;
    if (!numberOf(argv[0], d)) {
        mismatch(ctx, "Str");
        return;
    }
    // A non-negative number gets a leading space where its sign would go: Str(5) is " 5" and
    // Str(-5) is "-5".
    resultText(ctx, (d >= 0 ? " " : "") + numberText(d));
}

// First and Last: the value of the first / last row of the group.
struct FirstLast {
    // Per-group state kept in SQLite's aggregate context, which SQLite zero-fills when it is first
    // requested, so value starts null and seen false.
    sqlite3_value* value;
    bool seen;
};

template <bool Last> void stepFirstLast(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* st = static_cast<FirstLast*>(sqlite3_aggregate_context(ctx, sizeof(FirstLast)));
    if (!st)
        return;
    // First keeps the value of the first row only, while Last replaces it on every row. Each kept
    // value is a copy owned here and freed before it is replaced.
    if (!st->seen || Last) {
        if (st->value)
            sqlite3_value_free(st->value);
        st->value = sqlite3_value_dup(argv[0]);
        st->seen = true;
    }
}

void finalFirstLast(sqlite3_context* ctx) {
    // Asking with size 0 returns null when no row was stepped, so an empty group gives NULL. The
    // kept copy is freed after sqlite3_result_value has taken its own copy.
    auto* st = static_cast<FirstLast*>(sqlite3_aggregate_context(ctx, 0));
    if (st && st->value) {
        sqlite3_result_value(ctx, st->value);
        sqlite3_value_free(st->value);
    } else {
        sqlite3_result_null(ctx);
    }
}

void add(sqlite3* db, const char* name, int args, void (*f)(sqlite3_context*, int, sqlite3_value**),
         bool deterministic = true) {
    // Registers a scalar function for UTF-8 text. The deterministic flag tells SQLite the same
    // arguments always give the same result, so the clock functions now, date and time are
    // registered without it.
    sqlite3_create_function(db, name, args,
                            SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0), nullptr, f,
                            nullptr, nullptr);
}

// ---- the statement ----

enum class Tok { Space, Word, Name, String, Number, Op, Param, Other };

// One lexical piece of the statement. Its text is already in SQLite's form for strings, dates and
// backtick names, so join rebuilds a statement by concatenating the texts, spaces included.
struct Token {
    Tok kind;
    std::string text;
};

bool isWordChar(unsigned char c) {
    // Bytes from 0x80 up count as word characters, so UTF-8 names stay one word; '$' is included
    // as well.
    return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}

bool tokenize(const std::string& s, std::vector<Token>& out, std::string& error) {
    // Splits Access SQL into tokens in one pass, failing with a message on an unclosed [name],
    // `name`, quoted text or #date#. Bracketed names are kept as they are and backtick names
    // become bracketed. Both ' and " texts become apostrophe strings with inner apostrophes
    // doubled, so "it's" becomes 'it''s'. #dates# become text in the stored form.
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t j = i + 1;
        Tok kind = Tok::Other;
        std::string text;
        if (std::isspace(c)) {
            while (j < n && std::isspace(static_cast<unsigned char>(s[j])))
                ++j;
            kind = Tok::Space;
        } else if (c == '[') {
            j = s.find(']', i + 1);
            if (j == std::string::npos) {
                error = "a [name is not closed";
                return false;
            }
            ++j;
            kind = Tok::Name;
        } else if (c == '`') {
            j = s.find('`', i + 1);
            if (j == std::string::npos) {
                error = "a `name is not closed";
                return false;
            }
            ++j;
            kind = Tok::Name;
            text = "[" + s.substr(i + 1, j - i - 2) + "]";
        } else if (c == '\'' || c == '"') {
            // Both quotes delimit text in Access; SQLite's text is in apostrophes.
            std::string value;
            for (;;) {
                if (j >= n) {
                    error = "a text in quotes is not closed";
                    return false;
                }
                if (static_cast<unsigned char>(s[j]) == c) {
                    // A doubled closing quote inside the text stands for one literal quote.
                    if (j + 1 < n && static_cast<unsigned char>(s[j + 1]) == c) {
                        value.push_back(static_cast<char>(c));
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value.push_back(s[j]);
                ++j;
            }
            std::string quoted = "'";
            for (char ch : value) {
                quoted.push_back(ch);
                if (ch == '\'')
                    quoted.push_back('\'');
            }
            quoted.push_back('\'');
            kind = Tok::String;
            text = quoted;
        } else if (c == '#') {
            j = s.find('#', i + 1);
            if (j == std::string::npos) {
                error = "a #date# is not closed";
                return false;
            }
            DateTime dt;
            const std::string inner = s.substr(i + 1, j - i - 1);
            if (!parseLooseDate(inner, dt)) {
                error = "the date #" + inner + "# cannot be read";
                return false;
            }
            ++j;
            kind = Tok::String;
            text = "'" + textOfDate(dt) + "'";
        } else if (std::isdigit(c) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            // After the first digit a number takes every letter, digit and dot, so 1e5 stays one
            // token.
            while (j < n && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '.'))
                ++j;
            kind = Tok::Number;
        } else if (isWordChar(c) || c == '@') {
            // '@' joins words so that @@IDENTITY is one token for translate.
            while (j < n && (isWordChar(static_cast<unsigned char>(s[j])) || s[j] == '@'))
                ++j;
            kind = Tok::Word;
        } else if (c == '?') {
            kind = Tok::Param;
        } else {
            // Two-character operators are matched first. Anything else, parentheses, dots and &
            // included, is a one-character Op.
            static const char* const two[] = {"<>", "<=", ">=", "!=", "||", "==", "<<", ">>"};
            for (const char* t : two)
                if (s.compare(i, 2, t) == 0)
                    j = i + 2;
            kind = Tok::Op;
        }
        if (text.empty())
            text = s.substr(i, j - i);
        out.push_back({kind, text});
        i = j;
    }
    return true;
}

std::string upperAscii(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool isWord(const Token& t, const char* w) {
    // Compares case-blind against an upper-case word; only Word tokens qualify, so a bracketed
    // [Select] never counts.
    return t.kind == Tok::Word && upperAscii(t.text) == w;
}

bool isOp(const Token& t, const char* o) {
    return t.kind == Tok::Op && t.text == o;
}

std::string join(const std::vector<Token>& toks, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < toks.size(); ++i)
        out += toks[i].text;
    return out;
}

size_t nextSolid(const std::vector<Token>& t, size_t i) {
    // Index of the first non-space token at or after i, or t.size() when there is none.
    while (i < t.size() && t[i].kind == Tok::Space)
        ++i;
    return i;
}

// Index of the previous non-space token, or npos.
size_t prevSolid(const std::vector<Token>& t, size_t i) {
    while (i > 0) {
        --i;
        if (t[i].kind != Tok::Space)
            return i;
    }
    return std::string::npos;
}

size_t matchClose(const std::vector<Token>& t, size_t open) {
    // Index of the ')' that closes the '(' at open, counting nesting, or npos when unbalanced;
    // matchOpen does the same backwards from a ')'.
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (isOp(t[i], "("))
            ++depth;
        else if (isOp(t[i], ")") && --depth == 0)
            return i;
    }
    return std::string::npos;
}

size_t matchOpen(const std::vector<Token>& t, size_t close) {
    int depth = 0;
    for (size_t i = close + 1; i-- > 0;) {
        if (isOp(t[i], ")"))
            ++depth;
        else if (isOp(t[i], "(") && --depth == 0)
            return i;
    }
    return std::string::npos;
}

// Words that cannot be a term. The operand searches of rewriteConcat and rewriteIntDiv stop at
// them.
const char* const kKeywords[] = {
    "SELECT", "FROM",  "WHERE", "ON",    "HAVING", "WHEN",    "THEN",   "ELSE", "CASE",  "END",
    "SET",    "BY",    "LIKE",  "IS",    "IN",     "BETWEEN", "AND",    "OR",   "NOT",   "DISTINCT",
    "VALUES", "AS",    "ORDER", "GROUP", "UNION",  "ASC",     "DESC",   "INTO", "JOIN",  "INNER",
    "LEFT",   "RIGHT", "OUTER", "LIMIT", "ALL",    "NULL",    "EXISTS", "TOP",  "ESCAPE"};

bool isKeyword(const Token& t) {
    // NULL is listed but reported as not a keyword, so it can serve as an operand.
    if (t.kind != Tok::Word)
        return false;
    const std::string u = upperAscii(t.text);
    for (const char* k : kKeywords)
        if (u == k)
            return u != "NULL";
    return false;
}

// A term ends here (a value, a name, a closing parenthesis).
bool endsTerm(const Token& t) {
    // END closes a CASE expression and NULL is a value, so both can end a term.
    return t.kind == Tok::Name || t.kind == Tok::String || t.kind == Tok::Number ||
           t.kind == Tok::Param || isOp(t, ")") ||
           (t.kind == Tok::Word && (!isKeyword(t) || isWord(t, "NULL") || isWord(t, "END")));
}

bool isArithmetic(const Token& t) {
    return isOp(t, "+") || isOp(t, "-") || isOp(t, "*") || isOp(t, "/") || isOp(t, "%") ||
           isOp(t, "\\") || isOp(t, "^");
}

// The first token of the term that ends at `last` (a dotted name, a call, a parenthesised group).
size_t termStart(const std::vector<Token>& t, size_t last) {
    // Walks left from the last token of a term. A ')' goes back to its '(' and takes a function
    // name before it, unless that word is a keyword such as IN. END goes back to its CASE.
    // Otherwise dotted names extend left, so for T.[Name] the start is T. An unmatched ')' leaves
    // the term as that one token.
    size_t i = last;
    if (isOp(t[i], ")")) {
        i = matchOpen(t, i);
        if (i == std::string::npos)
            return last;
        const size_t p = prevSolid(t, i);
        if (p != std::string::npos && t[p].kind == Tok::Word && !isKeyword(t[p]))
            i = p;
        return i;
    }
    if (isWord(t[i], "END")) { // CASE ... END
        int depth = 0;
        for (size_t k = i + 1; k-- > 0;) {
            if (isWord(t[k], "END"))
                ++depth;
            else if (isWord(t[k], "CASE") && --depth == 0)
                return k;
        }
        return i;
    }
    for (;;) {
        const size_t dot = prevSolid(t, i);
        if (dot == std::string::npos || !isOp(t[dot], "."))
            return i;
        const size_t owner = prevSolid(t, dot);
        if (owner == std::string::npos ||
            (t[owner].kind != Tok::Word && t[owner].kind != Tok::Name))
            return i;
        i = owner;
    }
}

// The last token of the term that starts at `first`; npos when no term starts there.
size_t termEnd(const std::vector<Token>& t, size_t first) {
    // Mirror of termStart going right. A leading sign or NOT is skipped; '(' runs to its ')', CASE
    // to its END, and a function name to the ')' of its call. Names extend over dotted members and
    // .*. A keyword, another operator or the end of the tokens gives npos, which callers report as
    // a missing value.
    size_t i = first;
    if (i >= t.size())
        return std::string::npos;
    if (isOp(t[i], "-") || isOp(t[i], "+") || isWord(t[i], "NOT")) {
        const size_t next = nextSolid(t, i + 1);
        return termEnd(t, next);
    }
    if (isOp(t[i], "("))
        return matchClose(t, i);
    if (isWord(t[i], "CASE")) {
        int depth = 0;
        for (size_t k = i; k < t.size(); ++k) {
            if (isWord(t[k], "CASE"))
                ++depth;
            else if (isWord(t[k], "END") && --depth == 0)
                return k;
        }
        return std::string::npos;
    }
    if (t[i].kind == Tok::String || t[i].kind == Tok::Number || t[i].kind == Tok::Param ||
        isWord(t[i], "NULL"))
        return i;
    if (t[i].kind != Tok::Word && t[i].kind != Tok::Name)
        return std::string::npos;
    if (t[i].kind == Tok::Word && isKeyword(t[i]))
        return std::string::npos;
    size_t next = nextSolid(t, i + 1);
    if (t[i].kind == Tok::Word && next < t.size() && isOp(t[next], "("))
        return matchClose(t, next);
    while (next < t.size() && isOp(t[next], ".")) {
        const size_t member = nextSolid(t, next + 1);
        if (member >= t.size() ||
            (t[member].kind != Tok::Word && t[member].kind != Tok::Name && !isOp(t[member], "*")))
            break;
        i = member;
        next = nextSolid(t, i + 1);
    }
    return i;
}

// One operand of a binary operator of the given kind, going left from the operator at `op`.
size_t operandStart(const std::vector<Token>& t, size_t op, bool arithmeticToo) {
    size_t last = prevSolid(t, op);
    if (last == std::string::npos || !endsTerm(t[last]))
        return std::string::npos;
    size_t start = termStart(t, last);
    if (!arithmeticToo)
        return start;
    for (;;) {
        const size_t before = prevSolid(t, start);
        if (before == std::string::npos || !isArithmetic(t[before]))
            return start;
        const size_t prevEnd = prevSolid(t, before);
        if (prevEnd == std::string::npos || !endsTerm(t[prevEnd])) {
            if (isOp(t[before], "-") || isOp(t[before], "+"))
                return before; // unary sign
            return start;
        }
        start = termStart(t, prevEnd);
    }
}

size_t operandEnd(const std::vector<Token>& t, size_t op, bool arithmeticToo) {
    // Rightward counterpart of operandStart: the first term after the operator, plus further
    // arithmetic terms when arithmeticToo; npos when no term follows.
    size_t first = nextSolid(t, op + 1);
    size_t end = termEnd(t, first);
    if (end == std::string::npos || !arithmeticToo)
        return end;
    for (;;) {
        const size_t after = nextSolid(t, end + 1);
        if (after >= t.size() || !isArithmetic(t[after]))
            return end;
        const size_t more = termEnd(t, nextSolid(t, after + 1));
        if (more == std::string::npos)
            return end;
        end = more;
    }
}

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// a & b & c  ->  zx_concat(a, b, c), one chain at a time.
bool rewriteConcat(std::vector<Token>& t, std::string& error) {
    // Each & chain becomes one call: "a.x & ' ' & b + 1" becomes zx_concat(a.x, ' ', b + 1). After
    // each rewrite the whole statement is joined and tokenized again, so the new call's name and
    // parentheses become real tokens that later chains and rewriteIntDiv can take as operands.
    for (size_t i = 0; i < t.size(); ++i) {
        if (!isOp(t[i], "&"))
            continue;
        const size_t start = operandStart(t, i, true);
        if (start == std::string::npos) {
            error = "an & has no value on its left";
            return false;
        }
        std::vector<std::string> operands{trimmed(join(t, start, i))};
        size_t op = i, end = 0;
        for (;;) {
            end = operandEnd(t, op, true);
            if (end == std::string::npos) {
                error = "an & has no value on its right";
                return false;
            }
            operands.push_back(trimmed(join(t, op + 1, end + 1)));
            const size_t next = nextSolid(t, end + 1);
            if (next < t.size() && isOp(t[next], "&")) {
                op = next;
                continue;
            }
            break;
        }
        std::string call = "zx_concat(";
        for (size_t k = 0; k < operands.size(); ++k)
            call += (k ? ", " : "") + operands[k];
        call += ")";
        std::vector<Token> rebuilt(t.begin(), t.begin() + static_cast<long>(start));
        rebuilt.push_back({Tok::Other, call});
        rebuilt.insert(rebuilt.end(), t.begin() + static_cast<long>(end) + 1, t.end());
        const std::string again = join(rebuilt, 0, rebuilt.size());
        t.clear();
        if (!tokenize(again, t, error))
            return false;
        // size_t(-1) wraps to 0 at the loop's ++i, restarting the scan over the new tokens.
        i = static_cast<size_t>(-1);
    }
    return true;
}

// a \ b  ->  zx_intdiv(a, b)
bool rewriteIntDiv(std::vector<Token>& t, std::string& error) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!isOp(t[i], "\\"))
            continue;
        const size_t start = operandStart(t, i, false);
        const size_t end = operandEnd(t, i, false);
        if (start == std::string::npos || end == std::string::npos) {
            error = "a \\ (integer division) lacks a value";
            return false;
        }
        const std::string call = "zx_intdiv(" + trimmed(join(t, start, i)) + ", " +
                                 trimmed(join(t, i + 1, end + 1)) + ")";
        std::vector<Token> rebuilt(t.begin(), t.begin() + static_cast<long>(start));
        rebuilt.push_back({Tok::Other, call});
        rebuilt.insert(rebuilt.end(), t.begin() + static_cast<long>(end) + 1, t.end());
        const std::string again = join(rebuilt, 0, rebuilt.size());
        t.clear();
        if (!tokenize(again, t, error))
            return false;
        i = static_cast<size_t>(-1);
    }
    return true;
}

std::string likeWildcards89(const std::string& quoted) {
    // '...' with Access's * ? # turned into % _ [0-9]; a % or _ of the text kept literal.
    std::string out;
    // Applied only to a quoted LIKE pattern under options.ansi89Wildcards. * becomes %, ? becomes
    // _ and # becomes [0-9]. A literal % or _ becomes the one-member list [%] or [_], which
    // likeMatch matches literally. Bracket lists are copied untouched, so '[*]' still means a
    // star, and the enclosing apostrophes pass through unchanged.
    for (size_t i = 0; i < quoted.size(); ++i) {
        const char c = quoted[i];
        if (c == '[') {
            size_t close = quoted.find(']', i + 1);
            if (close != std::string::npos) {
                std::string inner = quoted.substr(i, close - i + 1);
                out += inner;
                i = close;
                continue;
            }
        }
        if (c == '*')
            out += '%';
        else if (c == '?')
            out += '_';
        else if (c == '#')
            out += "[0-9]";
        else if (c == '%')
            out += "[%]";
        else if (c == '_')
            out += "[_]";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string dateText(int year, int month, int day, int hour, int minute, int second) {
    // Builds the stored form of every date, zero-padded to nineteen characters for four-digit
    // years: the length parseDateText accepts, and an order that text comparison keeps.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return buf;
}

bool parseDateText(const std::string& t, int& y, int& mo, int& d, int& h, int& mi, int& s) {
    // Accepts exactly "YYYY-MM-DD" (10 characters, with the time left at 00:00:00) or "YYYY-MM-DD
    // HH:MM:SS" (19); anything else fails, one-digit parts included. The day is checked against 31
    // only, and hours, minutes and seconds against 24, 60 and 60.
    h = mi = s = 0;
    if (t.size() != 10 && t.size() != 19)
        return false;
    auto digits = [&](size_t at, size_t n, int& out) {
        out = 0;
        for (size_t k = at; k < at + n; ++k) {
            if (!std::isdigit(static_cast<unsigned char>(t[k])))
                return false;
            out = out * 10 + (t[k] - '0');
        }
        return true;
    };
    if (!digits(0, 4, y) || t[4] != '-' || !digits(5, 2, mo) || t[7] != '-' || !digits(8, 2, d))
        return false;
    if (t.size() == 19 && (t[10] != ' ' || !digits(11, 2, h) || t[13] != ':' ||
                           !digits(14, 2, mi) || t[16] != ':' || !digits(17, 2, s)))
        return false;
    return mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h < 24 && mi < 60 && s < 60;
}

bool translate(const std::string& accessSql, std::string& out, std::string& error,
               const Options& options) {
    std::vector<Token> t;
    std::string sql = accessSql;
    // The declared parameters of a saved query: their names stay unknown, so Jet's message
    // ("No value given...") names them when the statement runs.
    {
        std::vector<Token> probe;
        if (!tokenize(sql, probe, error))
            return false;
        const size_t first = nextSolid(probe, 0);
        if (first < probe.size() && isWord(probe[first], "PARAMETERS")) {
            // Only the text after the first ';' is kept as the statement.
            size_t k = first;
            while (k < probe.size() && !isOp(probe[k], ";"))
                ++k;
            sql = join(probe, k + 1, probe.size());
        }
        if (first < probe.size() && isWord(probe[first], "TRANSFORM")) {
            error = "TRANSFORM ... PIVOT (a crosstab query) is not supported by the test engine";
            return false;
        }
    }
    if (!tokenize(sql, t, error))
        return false;
    // Trailing ";" and blanks.
    while (!t.empty() && (t.back().kind == Tok::Space || isOp(t.back(), ";")))
        t.pop_back();
    {
        const size_t first = nextSolid(t, 0);
        // Only statements that start with SELECT are checked, and only an INTO outside every
        // parenthesis counts.
        if (first < t.size() && isWord(t[first], "SELECT")) {
            int level = 0;
            for (const Token& x : t) {
                if (isOp(x, "("))
                    ++level;
                else if (isOp(x, ")"))
                    --level;
                else if (level == 0 && isWord(x, "INTO")) {
                    error =
                        "SELECT ... INTO (a make-table query) is not supported by the test engine";
                    return false;
                }
            }
        }
    }

    std::vector<Token> r;
    // A pending TOP: its count and the parenthesis depth of its SELECT. Its LIMIT is written when
    // that level ends: at the ')' that closes it, before a UNION at the same depth, or at the end
    // of the statement.
    struct TopAt {
        int depth;
        std::string count;
    };
    std::vector<TopAt> tops;
    int depth = 0;
    auto closeTops = [&](int atDepth) {
        while (!tops.empty() && tops.back().depth == atDepth) {
            r.push_back({Tok::Other, " LIMIT " + tops.back().count});
            tops.pop_back();
        }
    };
    // Example: "SELECT TOP 5 * FROM T ORDER BY x" gives "SELECT * FROM T ORDER BY x LIMIT 5". TOP
    // and its number are left out, and the LIMIT is added after the last token.
    for (size_t i = 0; i < t.size(); ++i) {
        Token tok = t[i];
        const size_t next = nextSolid(t, i + 1);
        if (isOp(tok, "(")) {
            ++depth;
        } else if (isOp(tok, ")")) {
            // The ')' token is pushed only after this step, so the LIMIT lands inside the
            // subquery's parentheses.
            closeTops(depth);
            --depth;
        } else if (isWord(tok, "UNION")) {
            closeTops(depth);
        }
        if (tok.kind == Tok::Word) {
            const std::string u = upperAscii(tok.text);
            // DISTINCTROW is dropped together with the blanks after it.
            if (u == "DISTINCTROW") {
                if (next < t.size())
                    i = next - 1;
                continue;
            }
            if (u == "TOP") {
                const size_t num = next;
                if (num >= t.size() || t[num].kind != Tok::Number) {
                    error = "TOP must be followed by a number";
                    return false;
                }
                const size_t after = nextSolid(t, num + 1);
                if (after < t.size() && isWord(t[after], "PERCENT")) {
                    error = "TOP n PERCENT is not supported by the test engine";
                    return false;
                }
                tops.push_back({depth, t[num].text});
                i = num;
                continue;
            }
            // True( or False( followed by a parenthesis would be a call and is kept; elsewhere the
            // words become -1 and 0.
            if ((u == "TRUE" || u == "FALSE") && !(next < t.size() && isOp(t[next], "("))) {
                r.push_back({Tok::Number, u == "TRUE" ? "-1" : "0"});
                continue;
            }
            if ((u == "YES" || u == "NO") &&
                !(next < t.size() && (isOp(t[next], "(") || isOp(t[next], ".")))) {
                // Access's constants for True and False (a field so called is written [Yes]).
                const size_t before = prevSolid(t, i);
                // After a dot (T.Yes) or after AS the word is a name and stays as written.
                if (before == std::string::npos ||
                    !(isOp(t[before], ".") || isWord(t[before], "AS"))) {
                    r.push_back({Tok::Number, u == "YES" ? "-1" : "0"});
                    continue;
                }
            }
            // Mod becomes SQLite's % operator.
            if (u == "MOD") {
                r.push_back({Tok::Op, "%"});
                continue;
            }
            if (u == "@@IDENTITY") {
                r.push_back({Tok::Other, "last_insert_rowid()"});
                continue;
            }
            if ((u == "ISNULL" || u == "NOTNULL") && next < t.size() && isOp(t[next], "(")) {
                // SQLite reads these words as its postfix operators.
                r.push_back({Tok::Word, u == "ISNULL" ? "zx_isnull" : "zx_notnull"});
                continue;
            }
            if ((u == "LEFT" || u == "RIGHT") && next < t.size() && isOp(t[next], "(")) {
                r.push_back({Tok::Word, u == "LEFT" ? "zx_left" : "zx_right"});
                continue;
            }
            if (u == "DELETE") {
                // DELETE * FROM / DELETE T.* FROM / DELETE T.* , ... FROM: SQLite's DELETE FROM.
                size_t k = next;
                while (k < t.size() && !isWord(t[k], "FROM"))
                    ++k;
                if (k < t.size()) {
                    r.push_back(tok);
                    r.push_back({Tok::Space, " "});
                    i = k - 1;
                    continue;
                }
            }
            // Blanks between LIKE and the pattern are copied before the converted pattern; a
            // pattern given as ? or as an expression is not converted.
            if (u == "LIKE" && options.ansi89Wildcards && next < t.size() &&
                t[next].kind == Tok::String) {
                r.push_back(tok);
                r.insert(r.end(), t.begin() + static_cast<long>(i) + 1,
                         t.begin() + static_cast<long>(next));
                r.push_back({Tok::String, likeWildcards89(t[next].text)});
                i = next;
                continue;
            }
        }
        // In Access a '!' refers to a form or control, which does not exist here, so the statement
        // is refused with Jet's missing-parameter text naming the reference. '!=' is a
        // two-character operator and is not affected.
        if (isOp(tok, "!")) {
            const size_t p = prevSolid(t, i);
            std::string ref = p != std::string::npos ? t[p].text : std::string();
            error = "No value given for one or more required parameters. (the reference " + ref +
                    "!" + (next < t.size() ? t[next].text : std::string()) +
                    " to a form or control: give its value as a ? parameter)";
            return false;
        }
        r.push_back(tok);
    }
    // closeTops(0) writes the LIMIT of the outer SELECT; the next call flushes a TOP left at
    // another depth when the parentheses were unbalanced.
    closeTops(0);
    if (!tops.empty())
        closeTops(tops.back().depth);
    if (!rewriteConcat(r, error) || !rewriteIntDiv(r, error))
        return false;
    out = join(r, 0, r.size());
    return true;
}

void registerFunctions(sqlite3* db) {
    // Must run on each connection before translated SQL is prepared there, since the zx_concat,
    // zx_intdiv, zx_left, zx_right and zx_isnull calls in translate's output exist only after
    // this. It also replaces SQLite's NOCASE collation and like(), so comparisons fold Latin,
    // Greek and Cyrillic letters and LIKE understands bracket lists. SQLite looks up function
    // names without regard to case, so IIf or NZ written by the pages find these.
    sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, collateNoCase);
    add(db, "like", 2, fnLike);
    add(db, "like", 3, fnLike);
    add(db, "zx_concat", -1, fnConcat);
    add(db, "zx_intdiv", 2, fnIntDiv);
    add(db, "zx_left", 2, fnSide<true>);
    add(db, "zx_right", 2, fnSide<false>);
    add(db, "nz", 1, fnNz);
    add(db, "nz", 2, fnNz);
    add(db, "iif", 3, fnIIf);
    add(db, "zx_isnull", 1, fnIsNull);
    add(db, "clng", 1, fnConvert<0>);
    add(db, "cint", 1, fnConvert<1>);
    add(db, "cbyte", 1, fnConvert<2>);
    add(db, "cdbl", 1, fnConvert<3>);
    add(db, "ccur", 1, fnConvert<4>);
    add(db, "csng", 1, fnConvert<5>);
    // CDec has no decimal type here and returns a double, as CDbl does.
    add(db, "cdec", 1, fnConvert<3>);
    add(db, "cstr", 1, fnCStr);
    add(db, "cbool", 1, fnCBool);
    add(db, "cdate", 1, fnCDate);
    // CVDate and DateValue share CDate's reading of the value.
    add(db, "cvdate", 1, fnCDate);
    add(db, "datevalue", 1, fnCDate);
    add(db, "year", 1, fnDatePart<0>);
    add(db, "month", 1, fnDatePart<1>);
    add(db, "day", 1, fnDatePart<2>);
    add(db, "hour", 1, fnDatePart<3>);
    add(db, "minute", 1, fnDatePart<4>);
    add(db, "second", 1, fnDatePart<5>);
    add(db, "weekday", 1, fnDatePart<6>);
    add(db, "dateserial", 3, fnDateSerial);
    add(db, "datediff", 3, fnDateDiff);
    add(db, "datediff", 4, fnDateDiff);
    add(db, "datediff", 5, fnDateDiff);
    add(db, "dateadd", 3, fnDateAdd);
    add(db, "datepart", 2, fnDatePartNamed);
    add(db, "datepart", 3, fnDatePartNamed);
    add(db, "datepart", 4, fnDatePartNamed);
    add(db, "monthname", 1, fnMonthName);
    add(db, "monthname", 2, fnMonthName);
    add(db, "now", 0, fnNow, false);
    add(db, "date", 0, fnDate, false);
    add(db, "time", 0, fnTime, false);
    add(db, "format", 1, fnFormat);
    add(db, "format", 2, fnFormat);
    add(db, "len", 1, fnLen);
    add(db, "mid", 2, fnMid);
    add(db, "mid", 3, fnMid);
    add(db, "ucase", 1, fnCase<true>);
    add(db, "lcase", 1, fnCase<false>);
    add(db, "upper", 1, fnCase<true>);
    add(db, "lower", 1, fnCase<false>);
    add(db, "instr", 2, fnInStr);
    add(db, "instr", 3, fnInStr);
    add(db, "int", 1, fnIntFix<0>);
    add(db, "fix", 1, fnIntFix<1>);
    add(db, "sgn", 1, fnIntFix<2>);
    add(db, "val", 1, fnVal);
    add(db, "space", 1, fnSpace);
    add(db, "strcomp", 2, fnStrComp);
    add(db, "strcomp", 3, fnStrComp);
    add(db, "switch", -1, fnSwitch);
    add(db, "choose", -1, fnChoose);
    add(db, "asc", 1, fnAsc);
    add(db, "ascw", 1, fnAsc);
    add(db, "chr", 1, fnChr);
    add(db, "chrw", 1, fnChr);
    add(db, "str", 1, fnStr);
    // First and Last are aggregates: the step function keeps a copy for each group, and the final
    // function returns it.
    sqlite3_create_function(db, "first", 1, SQLITE_UTF8, nullptr, nullptr, stepFirstLast<false>,
                            finalFirstLast);
    sqlite3_create_function(db, "last", 1, SQLITE_UTF8, nullptr, nullptr, stepFirstLast<true>,
                            finalFirstLast);
}

} // namespace zolvent::accesssql
