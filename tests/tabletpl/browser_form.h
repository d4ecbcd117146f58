#pragma once
// What a browser posts from a table page's form: the tests build their requests from the page
// as the runner returned it, the way a user's browser would.

#include "asp_runner.h"

#include <QRegularExpression>
#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace zolvent::tabletpl {

inline QString unescapeHtml(QString s) {
    s.replace(u"&lt;"_qs, u"<"_qs).replace(u"&gt;"_qs, u">"_qs).replace(u"&quot;"_qs, u"\""_qs);
    s.replace(u"&#39;"_qs, u"'"_qs).replace(u"&amp;"_qs, u"&"_qs);
    return s;
}

// The fields a browser posts with the form whose tag holds `anchor` (id="frmMain",
// action="Login.asp"): its inputs and those bound to its id with form="...", the first or the
// selected option of a select, text areas, ticked check boxes; not disabled ones.
inline aspengine::AspForm browserForm(const aspengine::AspResponse& r,
                                      const QString& anchor = u"id=\"frmMain\""_qs) {
    aspengine::AspForm f;
    const QString html = r.text();
    const qsizetype start = html.indexOf(anchor);
    static const QRegularExpression idAttr(u"id=\"([^\"]*)\""_qs);
    const QString formId = idAttr.match(anchor).captured(1);
    const qsizetype end = html.indexOf(u"</form>"_qs, start);
    static const QRegularExpression tag(u"<(input|select|textarea)\\b([^>]*)>"_qs);
    static const QRegularExpression attr(u"([\\w-]+)=\"([^\"]*)\""_qs);
    auto it = tag.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        std::map<QString, QString> a;
        auto at = attr.globalMatch(m.captured(2));
        while (at.hasNext()) {
            const auto am = at.next();
            a[am.captured(1)] = unescapeHtml(am.captured(2));
        }
        const bool inside = start >= 0 && m.capturedStart() > start && m.capturedStart() < end;
        if (!(inside || (!formId.isEmpty() && a[u"form"_qs] == formId)) ||
            a[u"name"_qs].isEmpty() || m.captured(2).contains(u" disabled"_qs))
            continue;
        const QString kind = m.captured(1);
        if (kind == u"input"_qs &&
            (a[u"type"_qs] == u"image"_qs ||
             (a[u"type"_qs] == u"checkbox"_qs && !m.captured(2).contains(u" checked"_qs))))
            continue;
        QString value = a[u"value"_qs];
        if (kind == u"textarea"_qs) {
            value = unescapeHtml(
                html.mid(m.capturedEnd(),
                         html.indexOf(u"</textarea>"_qs, m.capturedEnd()) - m.capturedEnd()));
        } else if (kind == u"select"_qs) {
            const qsizetype close = html.indexOf(u"</select>"_qs, m.capturedEnd());
            static const QRegularExpression opt(u"<option value=\"([^\"]*)\"( selected)?"_qs);
            auto ot = opt.globalMatch(html.mid(m.capturedEnd(), close - m.capturedEnd()));
            bool first = true;
            while (ot.hasNext()) {
                const auto om = ot.next();
                if (first || !om.captured(2).isEmpty())
                    value = unescapeHtml(om.captured(1));
                first = false;
                if (!om.captured(2).isEmpty())
                    break;
            }
        }
        f.emplace_back(a[u"name"_qs], value);
    }
    return f;
}

// `form` with the fields of `set` given those values (added when missing).
inline aspengine::AspForm with(aspengine::AspForm form,
                               const std::vector<std::pair<QString, QString>>& set) {
    for (const auto& [k, v] : set) {
        bool found = false;
        for (auto& kv : form)
            if (kv.first == k) {
                kv.second = v;
                found = true;
            }
        if (!found)
            form.emplace_back(k, v);
    }
    return form;
}

// The browser's post of a table page's action form after the user typed `typed` in the
// record's fields (names without "fld_"; a check box: "1" ticks it, "" clears it), set the
// fields `other` (by their own names), and pressed a button: "salva", "cancella" (confirmed),
// "new", or "" (Cerca).
inline aspengine::AspForm pressed(const aspengine::AspResponse& page, const QString& azione,
                                  const std::map<QString, QString>& typed = {},
                                  const std::map<QString, QString>& other = {}) {
    aspengine::AspForm f =
        with(browserForm(page), {{u"azione"_qs, azione},
                                 {u"nav"_qs, {}},
                                 {u"conferma"_qs, azione == u"cancella"_qs ? u"1"_qs : QString()}});
    const QString html = page.text();
    for (const auto& [k, v] : typed) {
        const QString name = u"fld_"_qs + k;
        const QRegularExpression box(u"<input type=\"checkbox\"[^>]*name=\""_qs +
                                     QRegularExpression::escape(name) + u'"');
        if (box.match(html).hasMatch() && v.isEmpty())
            std::erase_if(f, [&](const auto& kv) { return kv.first == name; });
        else
            f = with(f, {{name, v}});
    }
    for (const auto& [k, v] : other)
        f = with(f, {{k, v}});
    return f;
}

} // namespace zolvent::tabletpl
