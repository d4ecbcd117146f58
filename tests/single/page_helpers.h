#pragma once

// The single page as a visitor meets it: written by the run into a folder, its form token, the
// login on its own form.

#include "asp_runner.h"

#include "core/text_file.h"
#include "generator/common/sink.h"
#include "generator/single/run.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace zolvent::single::testing {

// The form token of a page.
inline QString token(const QString& html) {
    static const QRegularExpression re(u"name=\"token\" value=\"([^\"]*)\""_qs);
    return re.match(html).captured(1);
}

// Writes the page of `s` into `folder` as the run does: include, the site's Common.inc, the
// cipher key, web.config; with `extra` lines added at the include's end.
inline void writeSinglePage(const core::ProgramFolder& program, const SingleSnapshot& s,
                            const QString& folder, const QStringList& extra = {}) {
    gen::FolderSink sink(folder);
    const SingleRunResult r = GeneraPaginaSingola(program, s, sink);
    ASSERT_TRUE(r.pageWritten) << r.failures.join(u"\n"_qs).toStdString();
    if (!extra.isEmpty()) {
        QStringList lines = core::readTextLines(sink.path(percorsoInclude(s)));
        lines << u"<%"_qs << extra << u"%>"_qs;
        sink.write(percorsoInclude(s), lines);
    }
}

// Logs the visitor in on the page's own form, as a browser does: the form's token, then the
// initial user.
inline void logIn(asptest::AspSite& site, const QString& page, const QString& user = u"admin"_qs,
                  const QString& password = u"tavol589"_qs) {
    const asptest::AspResponse form = site.get(page);
    ASSERT_TRUE(form.ok()) << form.error.toStdString();
    ASSERT_TRUE(form.text().contains(u"name=\"accesso\""_qs)) << form.text().toStdString();
    const asptest::AspResponse r = site.post(page, {{u"accesso"_qs, u"1"_qs},
                                                    {u"token"_qs, token(form.text())},
                                                    {u"utente"_qs, user},
                                                    {u"password"_qs, password}});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.status, 302) << r.text().toStdString();
}

} // namespace zolvent::single::testing
