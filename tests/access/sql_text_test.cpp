// Access SQL text walked outside its quoted parts, with the options its readers use.

#include "access/sql_text.h"

#include <gtest/gtest.h>

using namespace zolvent::access;

namespace {

// The top-level characters of `text` and how the walk ended.
struct Walk {
    QString top;
    SqlFault fault;
};

Walk walk(const QString& text, const SqlScanOptions& options) {
    Walk w{{}, SqlFault::None};
    w.fault = forEachTopLevel(text, options, [&](qsizetype i) {
                  w.top += text[i];
                  return true;
              }).fault;
    return w;
}

} // namespace

TEST(SqlText, QuotedPartsAndParenthesesHideWhatTheyHold) {
    const SqlScanOptions plain{};
    const SqlScanOptions noBrackets{.brackets = false};
    const SqlScanOptions dates{.dates = true};
    const SqlScanOptions strict{.strict = true};
    const struct {
        const char* what;
        const char* text;
        SqlScanOptions options;
        const char* top;
        SqlFault fault;
    } cases[] = {
        {"strings of both kinds", "a,'b,c',\"d,e\",f", plain, "a,,,f", SqlFault::None},
        {"brackets inside a string", "x='[a,b' , y", plain, "x= , y", SqlFault::None},
        {"quotes inside brackets", "[O'Hara],[Say \"hi\"],z", plain, ",,z", SqlFault::None},
        {"parentheses inside brackets", "[Costo (euro)],k", plain, ",k", SqlFault::None},
        {"doubled quotes stay one string", "\"a\"\"b,c\"\",d\",e", plain, ",e", SqlFault::None},
        {"doubled apostrophes", "'it''s, ok',e", plain, ",e", SqlFault::None},
        {"parentheses with strings in them", "f(\")\",g(1,2)),h", plain, "f,h", SqlFault::None},
        {"dates are text by default", "#1/2/2020#/3", plain, "#1/2/2020#/3", SqlFault::None},
        {"dates as literals", "#1/2/2020#/3", dates, "/3", SqlFault::None},
        {"dates with a quote in them", "#12:00'#,x", dates, ",x", SqlFault::None},
        {"brackets as plain characters", "[a,b]", noBrackets, "[a,b]", SqlFault::None},
        {"unclosed string ends the walk", "a,'b,c", plain, "a,", SqlFault::UnclosedString},
        {"unclosed bracket ends the walk", "a,[b,c", plain, "a,", SqlFault::UnclosedBracket},
        {"unclosed date ends the walk", "a,#1/2", dates, "a,", SqlFault::UnclosedDate},
        {"unclosed parenthesis", "a,(b", plain, "a,", SqlFault::UnclosedParenthesis},
        {"stray parenthesis passed over", "a),b", plain, "a,b", SqlFault::None},
        {"stray parenthesis refused", "a),b", strict, "a", SqlFault::ExtraParenthesis},
    };
    for (const auto& c : cases) {
        const Walk w = walk(QString::fromUtf8(c.text), c.options);
        EXPECT_EQ(w.top, QString::fromUtf8(c.top)) << c.what;
        EXPECT_EQ(w.fault, c.fault) << c.what;
    }
}

TEST(SqlText, SplitAndBalance) {
    EXPECT_EQ(splitTopLevel(u"Nome, Left([a,b], 2), 'x,y'", u','),
              (QStringList{"Nome", " Left([a,b], 2)", " 'x,y'"}));
    EXPECT_EQ(splitTopLevel(u"[Order Details].[Unit.Price]", u'.'),
              (QStringList{"[Order Details]", "[Unit.Price]"}));
    for (const char* whole : {"(a)", "(\")\")", "(a)(b)", "'('", "[(]"})
        EXPECT_TRUE(balancedSql(QString::fromUtf8(whole))) << whole;
    for (const char* broken : {"a)(b", "(a", "'a", "[a", "a)"})
        EXPECT_FALSE(balancedSql(QString::fromUtf8(broken))) << broken;
}
