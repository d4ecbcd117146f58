#include "escape.h"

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
// & < > always; the quotes too inside attribute values.
QString htmlEscape(const QString& s, bool quotes) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += quotes ? QStringLiteral("&quot;") : QStringLiteral("\"");
            break;
        case u'\'':
            out += quotes ? QStringLiteral("&#39;") : QStringLiteral("'");
            break;
        default:
            out += c;
        }
    }
    return out;
}
} // namespace

QString htmlText(const QString& s) {
    return htmlEscape(s, false);
}

QString htmlAttr(const QString& s) {
    return htmlEscape(s, true);
}

QString jsString(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\'':
            out += QStringLiteral("\\'");
            break;
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'<':
            out += QStringLiteral("\\x3C");
            break;
        case u'>':
            out += QStringLiteral("\\x3E");
            break;
        case u'&':
            out += QStringLiteral("\\x26");
            break;
        case 0x2028:
            out += QStringLiteral("\\u2028");
            break;
        case 0x2029:
            out += QStringLiteral("\\u2029");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString sqlIdent(const QString& s) {
    QString inner = s;
    inner.replace(u']', QStringLiteral("]]"));
    return u'[' + inner + u']';
}

} // namespace zolvent::gen
