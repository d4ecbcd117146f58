/*
 * Builds and writes the menu of single pages. caricaMenu reads the project's menu rows, turning a
 * repository exception into a failed section. CreaMenuPagineSingole lays the page names out as
 * buttons in the columns given by site::menuColumns and renders them into a template.
 * MenuPagineSingole asks for and checks the name, and writes the page only when the text has no
 * problems and a destination is set. Once past the name checks, it opens the page's localhost
 * address whether or not the page was written.
 */
#include "menu_singole.h"

#include "run.h"

#include "core/procedure.h"
#include "core/program_folder.h"
#include "generator/common/escape.h"
#include "generator/common/sink.h"
#include "generator/common/template.h"
#include "generator/site/menu.h"
#include "generator/site/verifica_sfondo.h"

#include <QUrl>

namespace zolvent::single {

namespace {

// HTML text kept in ASCII: the page's bytes then read the same in any code page.
QString asciiHtml(const QString& text) {
    // After HTML escaping, each non-ASCII UTF-16 unit becomes a decimal reference, e.g. 'è'
    // (U+00E8) becomes &#232;.
    QString out;
    for (QChar c : gen::htmlText(text)) {
        if (c.unicode() < 128)
            out += c;
        else
            out += QStringLiteral("&#%1;").arg(c.unicode());
    }
    return out;
}

// One button: the page's name as the label, its address (percent-encoded, then a JavaScript
// string in an HTML attribute) as the link.
QString button(const QString& page) {
    // Percent-encoding leaves only ASCII, so fromLatin1 is exact. jsString then escapes for the
    // single-quoted script string, and htmlAttr wraps that for the double-quoted attribute. The
    // order matters because the browser decodes the attribute before it runs the script.
    const QString url = QString::fromLatin1(QUrl::toPercentEncoding(page));
    return QStringLiteral("<button class=\"btn\" onclick=\"location.href='") +
           gen::htmlAttr(gen::jsString(url)) + QStringLiteral("';\">") + asciiHtml(page) +
           QStringLiteral("</button>");
}

} // namespace

MenuSnapshot caricaMenu(repo::Repository& repo, int idProgetto, const QString& database) {
    MenuSnapshot m;
    m.database = database;
    try {
        QStringList pagine;
        // Names keep the repository's order; duplicates are not removed.
        for (const repo::MenuRow& r : repo.menu(idProgetto))
            pagine << r.NomeAsp.trimmed();
        m.pagine = gen::Section<QStringList>(std::move(pagine));
    } catch (const std::exception& e) {
        m.pagine = gen::Section<QStringList>::failed(core::describe(e));
    }
    return m;
}

Testo CreaMenuPagineSingole(const MenuSnapshot& m) {
    Testo t;
    // A failed read is reported, but the page is still built, with no buttons.
    if (!m.pagine.ok())
        t.problemi.push_back(
            {QStringLiteral("Errore"), QStringLiteral("Procedura CreaMenu - ") + m.pagine.error()});
    const QStringList pagine = m.pagine.ok() ? m.pagine.get() : QStringList();

    QString buttons = QStringLiteral("    <div class=\"container\">\n");
    qsizetype next = 0;
    // Each value is a column's button count. `next` walks pagine across the columns without a
    // bound check, so the counts must not add up to more than pagine.size().
    for (int k : site::menuColumns(static_cast<int>(pagine.size()))) {
        buttons += QStringLiteral("        <div class=\"colonna\">\n");
        for (int i = 0; i < k; ++i)
            buttons += QStringLiteral("            ") + button(pagine[next++]) + u'\n';
        buttons += QStringLiteral("        </div>\n");
    }
    buttons += QStringLiteral("    </div>\n");

    const QString text =
        gen::Template::load(QStringLiteral("single/MenuPagineSingole.asp"))
            .render({{QStringLiteral("titolo"), asciiHtml(m.database)},
                     {QStringLiteral("pulsanti"), buttons},
                     {QStringLiteral("function"),
                      site::verificaSfondoFunction(true, QStringLiteral("        "))}});
    t.lines = gen::splitLines(text);
    return t;
}

MenuRunResult MenuPagineSingole(core::Application& app, repo::Repository& repo, core::Ui& ui,
                                const QString& dest, const std::optional<QString>& menuName) {
    MenuRunResult result;
    // A given name skips the prompt. A cancelled or blank answer returns with started false.
    std::optional<QString> answer = menuName;
    if (!answer)
        answer = ui.input(QStringLiteral("Inserisci il nome del menu da creare"),
                          QStringLiteral("Nome del menu da creare"), QString());
    if (!answer || answer->trimmed().isEmpty()) {
        ui.message(QStringLiteral("Nessun nome di menu, esco dalla procedura"),
                   core::Icon::Information, QStringLiteral("KO"));
        return result;
    }
    const QString problem = problemaNome(*answer);
    if (!problem.isEmpty()) {
        ui.message(QStringLiteral("Nome di menu non valido: ") + problem, core::Icon::Exclamation,
                   QStringLiteral("KO"));
        return result;
    }
    result.started = true;
    // Adds ".asp" unless the name already contains it.
    const QString name = nomeConEstensione(*answer);

    const core::AppState& state = app.state;
    const Testo t =
        CreaMenuPagineSingole(caricaMenu(repo, state.myStruct.ID, state.DatabaseCorrente));
    for (const Problema& p : t.problemi)
        ui.message(p.testo, p.icona, p.titolo);
    core::Procedure proc(ui, QStringLiteral("Procedura CreaMenu - "));
    gen::FolderSink sink(dest);
    result.file = sink.path(name);
    // With any problem reported, the step is not run and written stays false. An empty destination
    // throws inside the step and is reported through it.
    result.written = t.problemi.empty() && proc.step([&] {
        if (dest.trimmed().isEmpty())
            throw core::IoError(QStringLiteral("nessuna cartella di destinazione"));
        sink.write(name, t.lines);
    });
    // The address uses the project's CartellaSito and the file name, each percent-encoded, e.g. a
    // space becomes %20.
    ui.open(QStringLiteral("http://localhost/") +
            QString::fromLatin1(QUrl::toPercentEncoding(state.myStruct.CartellaSito)) + u'/' +
            QString::fromLatin1(QUrl::toPercentEncoding(name)));
    return result;
}

} // namespace zolvent::single
