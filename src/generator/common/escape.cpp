#include "escape.h"

#include <algorithm>
#include <iterator>

namespace zolvent::gen {

QString vbString(const QString& s) {
    QString out;
    out.reserve(s.size() + 2);
    out += u'"';
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'"') {
            out += QStringLiteral("\"\"");
        } else if (c == u'%' && i + 1 < s.size() && s[i + 1] == u'>') {
            // "%>" would end the server script block even inside a string.
            out += QStringLiteral("%\" & \"");
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("\" & vbCrLf & \"");
        } else {
            out += c;
        }
    }
    out += u'"';
    return out;
}

QString vbComment(const QString& s) {
    QString out = s;
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(u'\r', u' ');
    out.replace(u'\n', u' ');
    // "%>" would end the server script block even inside a comment.
    out.replace(QStringLiteral("%>"), QStringLiteral("% >"));
    return out;
}

namespace {

struct Replacement {
    char16_t from;
    const char16_t* to;
};

// `s` with every character that has a row in `table` replaced by the row's text.
template <std::size_t N> QString replaceEach(const QString& s, const Replacement (&table)[N]) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const auto row = std::find_if(std::begin(table), std::end(table),
                                      [c](const Replacement& r) { return r.from == c.unicode(); });
        if (row == std::end(table))
            out += c;
        else
            out += QStringView(row->to);
    }
    return out;
}

constexpr Replacement kHtmlText[] = {{u'&', u"&amp;"}, {u'<', u"&lt;"}, {u'>', u"&gt;"}};

constexpr Replacement kHtmlAttr[] = {
    {u'&', u"&amp;"}, {u'<', u"&lt;"}, {u'>', u"&gt;"}, {u'"', u"&quot;"}, {u'\'', u"&#39;"}};

constexpr Replacement kJsString[] = {
    {u'\\', u"\\\\"},        {u'\'', u"\\'"},        {u'"', u"\\\""},  {u'\n', u"\\n"},
    {u'\r', u"\\r"},         {u'<', u"\\x3C"},       {u'>', u"\\x3E"}, {u'&', u"\\x26"},
    {u'\u2028', u"\\u2028"}, {u'\u2029', u"\\u2029"}};

} // namespace

QString htmlText(const QString& s) {
    return replaceEach(s, kHtmlText);
}

QString htmlAttr(const QString& s) {
    return replaceEach(s, kHtmlAttr);
}

QString jsString(const QString& s) {
    return replaceEach(s, kJsString);
}

QString sqlIdent(const QString& s) {
    QString inner = s;
    inner.replace(u']', QStringLiteral("]]"));
    return u'[' + inner + u']';
}

} // namespace zolvent::gen
