#pragma once
// Access (Jet) SQL on SQLite, for the test runner's database: the statement rewritten into
// SQLite's dialect, and the Access functions, LIKE and text collation SQLite lacks. Portable
// C++17 over sqlite3.h only: built into the Windows host (with the amalgamation) and into the
// Linux side of the runner (with the system library), so both agree on the stored file.
//
// Stored forms (the same on both sides):
//   Date/Time   text "YYYY-MM-DD HH:MM:SS" (sorts and compares as dates)
//   Yes/No      integer -1 / 0, as Jet stores it
//   text        compared without regard to case (the NOCASE collation, redefined beyond ASCII)

#include <string>

struct sqlite3;

namespace zolvent::accesssql {

struct Options {
    // Saved queries use Access's own wildcards in LIKE (* ? #); ADO pages use % and _.
    bool ansi89Wildcards = false;
};

// The statement in SQLite's dialect. Returns false with a message naming what is not
// supported (a crosstab query, TOP n PERCENT, a form reference...).
bool translate(const std::string& accessSql, std::string& sqliteSql, std::string& error,
               const Options& options = {});

// Registers the collation NOCASE (Unicode case folding), LIKE with Jet's wildcards and
// character lists, and the Access functions (IIf, Nz, Format, CLng, Year, DateSerial...).
void registerFunctions(sqlite3* db);

// "YYYY-MM-DD HH:MM:SS" of a date given as its parts; false when they are out of range.
std::string dateText(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// Parses the stored form (also "YYYY-MM-DD" alone). False when the text is not a date.
bool parseDateText(const std::string& text, int& year, int& month, int& day, int& hour, int& minute,
                   int& second);

} // namespace zolvent::accesssql
