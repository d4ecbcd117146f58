/*
 * Builds the small generated site the table-page tests run against. A project home gets its
 * project settings and seven tables, each declared through addTable, which turns the compact
 * FieldDef rows into the home's field specs. The generator then writes the whole site from
 * home.site() into the folder, a login page is added beside it, and the generator's failure
 * messages are returned joined by newlines.
 */
#include "site_builder.h"

#include "../site/site_fixture.h"

#include "generator/site/run.h"

#include <QFile>

namespace zolvent::tabletpl {

namespace {

// One field as written in the table lists below: UTF-16 literals for the name and the repository
// type word, and whether it belongs to the primary key.
struct FieldDef {
    const char16_t* name;
    const char16_t* type;
    bool key;
};

void addTable(site::testing::ProjectHome& home, const QString& name,
              std::initializer_list<FieldDef> fields) {
    std::vector<site::testing::FieldSpec> fieldDefs;
    for (const FieldDef& f : fields) {
        const QString type = QString::fromUtf16(f.type);
        // Testo fields get 50 as their size and every other type gets 4; the type word itself is
        // passed on unchanged.
        fieldDefs.emplace_back(QString::fromUtf16(f.name), type, type == u"Testo" ? 50 : 4, f.key);
    }
    home.addTable(name, true, fieldDefs);
}

} // namespace

QString buildSampleSite(const QString& folder) {
    site::testing::ProjectHome home(folder);
    home.changeProject([](repo::Progetto& p) {
        p.Database = u"Prova.mdb"_qs;
        p.Autore = u"Anna Verdi"_qs;
        p.GridNRow = 10;
    });
    addTable(home, u"Clienti"_qs,
             {{u"ID", u"Long", true},
              {u"Nome", u"Testo", false},
              {u"Attivo", u"Boolean", false},
              {u"Eta", u"Long", false},
              {u"Note", u"Memo", false}});
    addTable(home, u"Codici"_qs,
             {{u"Codice", u"Testo", true},
              {u"Descrizione", u"Testo", false},
              {u"Immagine", u"LongBinary", false}});
    addTable(home, u"Appunti"_qs, {{u"Testo", u"Testo", false}, {u"Valore", u"Long", false}});
    addTable(home, u"Numeri"_qs, {{u"ID", u"Long", true}, {u"Valore", u"Long", false}});
    addTable(home, u"L'ordine & co"_qs,
             {{u"Cod", u"Long", true},
              {u"Prezzo (euro)", u"Long", false},
              {u"Nome \"breve\"", u"Testo", false},
              {u"a<b>", u"Testo", false}});

    addTable(home, u"Order Details"_qs,
             {{u"OrderID", u"Long", true},
              {u"ProductID", u"Long", true},
              {u"UnitPrice", u"Currency", false},
              {u"Quantity", u"Integer", false}});
    addTable(home, u"Ordini"_qs,
             {{u"OrderID", u"Long", true},
              {u"EmployeeID", u"Long", false},
              {u"OrderDate", u"Date/Time", false},
              {u"Freight", u"Currency", false},
              {u"Città", u"Testo", false}});

    site::Site s = home.site();
    // Pinned to one fixed day so that anything the writers take from today is the same on every
    // run.
    s.today = QDate(2026, 12, 13);
    core::RecordingUi ui;
    const site::RunResult r = site::MnuNuovoGenera(home.app->folder, s, ui);

    // The tests' way in: what a successful login does (session keys, access cookie, form token).
    QFile entra(folder + u"/Entra.asp"_qs);
    // The page includes the generated Config.inc and Common.inc and calls
    // AvviaSessioneUtente("admin"), so one GET of it gives a test a logged-in session; a failed
    // open is silently ignored here.
    if (entra.open(QIODevice::WriteOnly))
        entra.write("<!--#include file=\"include/Config.inc\"-->\r\n<!--#include "
                    "file=\"include/Common.inc\"-->\r\n"
                    "<%\r\nCall AvviaSessioneUtente(\"admin\")\r\n%>\r\nok\r\n");
    return r.failures.join(u'\n');
}

} // namespace zolvent::tabletpl
