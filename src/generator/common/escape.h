#pragma once

// Escapers for putting names and texts from the user's database into generated files.
// Every value goes into a template hole through the escaper of the place it lands.

#include <QString>

namespace zolvent::gen {

// A VBScript string literal, quotes included: "a""b"; line breaks become "..." & vbCrLf & "...";
// "%>", which would end the server script block, is split into "%" & ">".
QString vbString(const QString& s);
// Text inside a VBScript comment: line breaks become blanks and "%>" becomes "% >", so the
// comment cannot end early.
QString vbComment(const QString& s);
// HTML text: & < > escaped.
QString htmlText(const QString& s);
// An HTML attribute value (inside double or single quotes): & < > " ' escaped.
QString htmlAttr(const QString& s);
// The inside of a JavaScript string literal in either quote, safe inside an HTML attribute
// and inside a <script> element: \ ' " escaped, line breaks as \n \r, < > & as \x3C \x3E \x26.
QString jsString(const QString& s);
// An Access SQL identifier in brackets: [name] (a ']' is doubled).
QString sqlIdent(const QString& s);

} // namespace zolvent::gen
