/*
 * Translates the expressions Access keeps for a field or table (validation rules and default
 * values) into postfix token lists. tokenize splits the text into typed tokens, normalises #date#
 * literals through dateLiteral, and ends the list with an End token. Parser walks those tokens by
 * recursive descent, one method per precedence level. Each method appends its operands' tokens
 * before its operator's token to out_, which yields postfix order. jetRuleTokens chains the two
 * steps and gives nullopt if either step fails anywhere. jetDefaultToken keeps only a one-token
 * result that is not a field, and ruleFields lists the fields a token list reads.
 */
#include "jet_rule.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <vector>

namespace zolvent::site {

namespace {

// End is also the kind of the default Token that tokenize appends last; peek returns that sentinel
// for any position past the end.
enum class Kind { End, Number, Text, Date, Field, Word, Op, Open, Close, Comma };

struct Token {
    Kind kind = Kind::End;
    QString text; // number, text, date token, field name, upper-case word, operator
};

// A Jet date literal (#m/d/yyyy#, #yyyy-mm-dd#, with an optional time) as "yyyy-MM-dd hh:mm:ss".
std::optional<QString> dateLiteral(const QString& inside) {
    // In both patterns, captures 4 to 6 are hour, minute and second, so the time code after the
    // branch reads the same groups whichever pattern matched.
    static const QRegularExpression us(
        QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{2,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    static const QRegularExpression iso(
        QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    int y = 0, m = 0, d = 0;
    QRegularExpressionMatch match = us.match(inside.trimmed());
    if (match.hasMatch()) {
        m = match.captured(1).toInt();
        d = match.captured(2).toInt();
        y = match.captured(3).toInt();
        // A two-digit year pivots at 30: "5/1/29" gives 2029 and "5/1/30" gives 1930; a three- or
        // four-digit year is kept as written.
        if (match.captured(3).size() == 2)
            y += y < 30 ? 2000 : 1900;
    } else if ((match = iso.match(inside.trimmed())).hasMatch()) {
        y = match.captured(1).toInt();
        m = match.captured(2).toInt();
        d = match.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    // QDate rejects impossible days such as 2/30/2024.
    const QDate date(y, m, d);
    // An absent time leaves captures 4 to 6 empty, which toInt reads as 0, giving 00:00:00; an
    // hour of 25 makes the QTime invalid.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // For example, #1/31/2024 8:00# becomes "2024-01-31 08:00:00", the form the "t" token carries.
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
           time.toString(QStringLiteral("hh:mm:ss"));
}

// Splits an expression into tokens; nullopt on text it does not know.
std::optional<std::vector<Token>> tokenize(const QString& s) {
    std::vector<Token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'[') {
            // The field name runs to the first ']' with no escape, so "[]" gives an empty name; a
            // missing ']' fails the whole rule.
            const qsizetype end = s.indexOf(u']', i);
            if (end < 0)
                return std::nullopt;
            out.push_back({Kind::Field, s.mid(i + 1, end - i - 1)});
            i = end + 1;
            continue;
        }
        // Text may be quoted either way and ends at the same quote; a doubled quote stands for
        // one, so 'O''Brien' gives O'Brien; an unclosed quote fails.
        if (c == u'"' || c == u'\'') {
            QString text;
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt;
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s[i++];
            }
            out.push_back({Kind::Text, text});
            continue;
        }
        if (c == u'#') {
            // A date between # signs that dateLiteral cannot read fails the whole rule rather than
            // becoming text.
            const qsizetype end = s.indexOf(u'#', i + 1);
            if (end < 0)
                return std::nullopt;
            const auto date = dateLiteral(s.mid(i + 1, end - i - 1));
            if (!date)
                return std::nullopt;
            out.push_back({Kind::Date, *date});
            i = end + 1;
            continue;
        }
        // A number is digits with an optional fraction, or a '.' followed by a digit; ".5" becomes
        // "0.5". There is no exponent, so "1e5" reads as Number "1" then Word "e5".
        if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < n && s[j].isDigit())
                ++j;
            if (j < n && s[j] == u'.') {
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            QString number = s.mid(i, j - i);
            if (number.startsWith(u'.'))
                number.prepend(u'0');
            out.push_back({Kind::Number, number});
            i = j;
            continue;
        }
        // Words keep their case here; the parser compares keywords case-insensitively.
        if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_'))
                ++j;
            out.push_back({Kind::Word, s.mid(i, j - i)});
            i = j;
            continue;
        }
        // Two-character operators are tried before single characters, so "<=" is not split into
        // "<" and "=".
        const QString two = s.mid(i, 2);
        if (two == u"<=" || two == u">=" || two == u"<>") {
            out.push_back({Kind::Op, two});
            i += 2;
            continue;
        }
        if (QStringView(u"=<>+-*/&").contains(c)) {
            out.push_back({Kind::Op, QString(c)});
            ++i;
            continue;
        }
        if (c == u'(' || c == u')' || c == u',') {
            out.push_back({c == u'(' ? Kind::Open : c == u')' ? Kind::Close : Kind::Comma, {}});
            ++i;
            continue;
        }
        return std::nullopt;
    }
    // This End sentinel lets peek return tokens_.back() for any lookahead past the end.
    out.push_back({});
    return out;
}

// Recursive descent over Jet's precedence: Or, And, Not, comparison, & + -, * /, unary -.
class Parser {
public:
    Parser(std::vector<Token> tokens, bool fieldRule)
        : tokens_(std::move(tokens)), fieldRule_(fieldRule) {}

    std::optional<QStringList> run() {
        // The whole input must be consumed: "1 2" or a chained "a = b = c" leaves tokens before
        // End and yields nullopt.
        if (!orExpr() || peek().kind != Kind::End)
            return std::nullopt;
        return out_;
    }

private:
    // Past the end this returns the last token, the End sentinel, so lookahead never indexes out
    // of range.
    const Token& peek(int ahead = 0) const {
        const std::size_t at = pos_ + static_cast<std::size_t>(ahead);
        return at < tokens_.size() ? tokens_[at] : tokens_.back();
    }
    bool isWord(const char16_t* word, int ahead = 0) const {
        return peek(ahead).kind == Kind::Word &&
               peek(ahead).text.compare(QString::fromUtf16(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char16_t* op) const {
        return peek().kind == Kind::Op && peek().text == QString::fromUtf16(op);
    }
    bool isComparison() const {
        return isOp(u"=") || isOp(u"<>") || isOp(u"<") || isOp(u">") || isOp(u"<=") || isOp(u">=");
    }
    // A comparison that needs a left side: what a field rule may start with.
    bool startsComparison() const {
        return isComparison() || isWord(u"Between") || isWord(u"In") || isWord(u"Like") ||
               isWord(u"Is") ||
               (isWord(u"Not") &&
                (isWord(u"In", 1) || isWord(u"Like", 1) || isWord(u"Between", 1)));
    }

    // Operators are left-associative: "a Or b Or c" gives a b oor c oor.
    bool orExpr() {
        if (!andExpr())
            return false;
        while (isWord(u"Or")) {
            ++pos_;
            if (!andExpr())
                return false;
            out_ << QStringLiteral("oor");
        }
        return true;
    }
    bool andExpr() {
        if (!notExpr())
            return false;
        while (isWord(u"And")) {
            ++pos_;
            if (!notExpr())
                return false;
            out_ << QStringLiteral("oand");
        }
        return true;
    }
    bool notExpr() {
        // In a field rule, "Not In", "Not Like" and "Not Between" are left to comparison() as
        // negated comparisons of the field. Otherwise Not binds looser than comparison: "Not a =
        // b" gives a b o= onot.
        if (isWord(u"Not") && !(fieldRule_ && startsComparison())) {
            ++pos_;
            if (!notExpr())
                return false;
            out_ << QStringLiteral("onot");
            return true;
        }
        return comparison();
    }
    bool comparison() {
        bool implicit = false;
        // Here the rule's own field, the bare "c", becomes the left operand, and one of the
        // operator branches below must then match.
        if (fieldRule_ && startsComparison()) {
            out_ << QStringLiteral("c");
            implicit = true;
        } else {
            // before and literal let the check below tell a single literal operand from a longer
            // expression.
            const qsizetype before = out_.size();
            const bool literal = peek().kind == Kind::Number || peek().kind == Kind::Text ||
                                 peek().kind == Kind::Date;
            if (!addExpr())
                return false;
            // A bare value in a field rule ("'M' Or 'F'") is the field's value.
            if (fieldRule_ && literal && !startsComparison() && out_.size() == before + 1) {
                out_.insert(before, QStringLiteral("c"));
                out_ << QStringLiteral("o=");
                return true;
            }
        }
        bool negate = false;
        // The Not is consumed here, and its "onot" is appended after the operator's own token.
        // "Not =" is rejected because the comparison branch requires !negate.
        if (isWord(u"Not") && (isWord(u"In", 1) || isWord(u"Like", 1) || isWord(u"Between", 1))) {
            negate = true;
            ++pos_;
        }
        if (isComparison() && !negate) {
            const QString op = peek().text;
            ++pos_;
            if (!addExpr())
                return false;
            out_ << QStringLiteral("o") + op;
        } else if (isWord(u"Between")) {
            ++pos_;
            if (!addExpr() || !isWord(u"And"))
                return false;
            ++pos_;
            if (!addExpr())
                return false;
            out_ << QStringLiteral("obetween");
        } else if (isWord(u"In")) {
            ++pos_;
            if (peek().kind != Kind::Open)
                return false;
            ++pos_;
            // The item count goes into the token: "In ('a','b','c')" ends with oin3. An empty "In
            // ()" fails because addExpr cannot start at ')'.
            int items = 0;
            for (;;) {
                if (!addExpr())
                    return false;
                ++items;
                if (peek().kind == Kind::Comma) {
                    ++pos_;
                    continue;
                }
                if (peek().kind != Kind::Close)
                    return false;
                ++pos_;
                break;
            }
            out_ << QStringLiteral("oin") + QString::number(items);
        } else if (isWord(u"Like")) {
            ++pos_;
            if (!addExpr())
                return false;
            out_ << QStringLiteral("olike");
        } else if (isWord(u"Is") && !negate) {
            ++pos_;
            bool isNot = false;
            if (isWord(u"Not")) {
                isNot = true;
                ++pos_;
            }
            if (!isWord(u"Null"))
                return false;
            ++pos_;
            out_ << QStringLiteral("oisnull");
            if (isNot)
                out_ << QStringLiteral("onot");
        } else if (implicit || negate) {
            return false;
        }
        if (negate)
            out_ << QStringLiteral("onot");
        return true;
    }
    bool addExpr() {
        if (!mulExpr())
            return false;
        // The & concatenation shares the precedence of + and -.
        while (isOp(u"+") || isOp(u"-") || isOp(u"&")) {
            const QString op = peek().text;
            ++pos_;
            if (!mulExpr())
                return false;
            out_ << QStringLiteral("o") + op;
        }
        return true;
    }
    bool mulExpr() {
        if (!unary())
            return false;
        while (isOp(u"*") || isOp(u"/")) {
            const QString op = peek().text;
            ++pos_;
            if (!unary())
                return false;
            out_ << QStringLiteral("o") + op;
        }
        return true;
    }
    bool unary() {
        if (isOp(u"-")) {
            ++pos_;
            if (!unary())
                return false;
            // A negative number stays one literal.
            if (out_.last().startsWith(u'n') && !out_.last().startsWith(u"n-"))
                out_.last().insert(1, u'-');
            else
                out_ << QStringLiteral("oneg");
            return true;
        }
        // A unary plus emits nothing.
        if (isOp(u"+")) {
            ++pos_;
            return unary();
        }
        return primary();
    }
    bool primary() {
        const Token t = peek();
        switch (t.kind) {
        case Kind::Number:
            ++pos_;
            out_ << QStringLiteral("n") + t.text;
            return true;
        case Kind::Text:
            ++pos_;
            out_ << QStringLiteral("s") + t.text;
            return true;
        case Kind::Date:
            ++pos_;
            out_ << QStringLiteral("t") + t.text;
            return true;
        case Kind::Field:
            ++pos_;
            out_ << QStringLiteral("c") + t.text;
            return true;
        case Kind::Open:
            ++pos_;
            // Parentheses emit no token; the grouping survives only in the postfix order.
            if (!orExpr() || peek().kind != Kind::Close)
                return false;
            ++pos_;
            return true;
        case Kind::Word: {
            const QString w = t.text.toUpper();
            ++pos_;
            // Only Date(), Now() and Time() with empty argument lists are accepted; "DATE" becomes
            // "fDate".
            if (peek().kind == Kind::Open) {
                if (w != u"DATE" && w != u"NOW" && w != u"TIME")
                    return false;
                if (peek(1).kind != Kind::Close)
                    return false;
                pos_ += 2;
                out_ << QStringLiteral("f") + w.left(1) + w.mid(1).toLower();
                return true;
            }
            // Yes, True and On become -1 and the false words become 0. Reserved words in operand
            // position fail the rule; any other word is a field name.
            if (w == u"NULL")
                out_ << QStringLiteral("z");
            else if (w == u"TRUE" || w == u"YES" || w == u"ON")
                out_ << QStringLiteral("n-1");
            else if (w == u"FALSE" || w == u"NO" || w == u"OFF")
                out_ << QStringLiteral("n0");
            else if (w == u"AND" || w == u"OR" || w == u"NOT" || w == u"BETWEEN" || w == u"IN" ||
                     w == u"LIKE" || w == u"IS" || w == u"XOR" || w == u"EQV" || w == u"IMP" ||
                     w == u"MOD" || w == u"SELECT")
                return false;
            else
                out_ << QStringLiteral("c") + t.text; // a field named without brackets
            return true;
        }
        default:
            return false;
        }
    }

    std::vector<Token> tokens_;
    bool fieldRule_;
    // pos_ indexes tokens_ and only moves forward; out_ collects the postfix tokens.
    std::size_t pos_ = 0;
    QStringList out_;
};

} // namespace

std::optional<QStringList> jetRuleTokens(const QString& rule, bool fieldRule) {
    // A blank rule gives nullopt, not an empty list.
    if (rule.trimmed().isEmpty())
        return std::nullopt;
    auto tokens = tokenize(rule);
    if (!tokens)
        return std::nullopt;
    return Parser(std::move(*tokens), fieldRule).run();
}

std::optional<QString> jetDefaultToken(const QString& value) {
    QString v = value.trimmed();
    // The leading "=" that Access allows in a default value is dropped.
    if (v.startsWith(u'='))
        v = v.mid(1).trimmed();
    if (v.isEmpty())
        return std::nullopt;
    const auto tokens = jetRuleTokens(v, false);
    // Only a one-token result passes: "1+2" (n1 n2 o+) is rejected, while "-5" passes because
    // unary folds it into n-5, and "Date()" gives fDate.
    if (!tokens || tokens->size() != 1)
        return std::nullopt;
    const QString& t = tokens->first();
    // A field's name is no default the page can fill in.
    if (t.startsWith(u'c'))
        return std::nullopt;
    return t;
}

QStringList ruleFields(const QStringList& tokens) {
    QStringList out;
    for (const QString& t : tokens)
        if (t.size() > 1 && t.startsWith(u'c') && !out.contains(t.mid(1), Qt::CaseInsensitive))
            out << t.mid(1);
    return out;
}

} // namespace zolvent::site
