#include "site_builder.h"

#include "core/application.h"
#include "core/recording_ui.h"
#include "generator/common/sink.h"
#include "generator/site/cnf_template.h"
#include "generator/site/table_template.h"
#include "generator/site/writers.h"
#include "repository/repository.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zolvent::tabletpl {

namespace {

struct FieldDef {
    const char16_t* name;
    const char16_t* type;
    bool key;
};

void addTable(repo::Repository& repo, int project, const QString& name, std::initializer_list<FieldDef> fields) {
    repo::Tabella t;
    t.IdProgetto = project;
    t.NomeTabella = name;
    t.Seleziona = true;
    const int id = repo.addTabella(t);
    for (const FieldDef& f : fields) {
        repo::Campo c;
        c.IdTabella = id;
        c.IdProgetto = project;
        c.Campo = QString::fromUtf16(f.name);
        c.Tipo = QString::fromUtf16(f.type);
        c.Size = c.Tipo == u"Testo" ? 50 : 4;
        c.Index = f.key;
        repo.addCampo(c);
    }
}

} // namespace

QString buildSampleSite(const QString& folder) {
    QTemporaryDir home;
    QDir().mkpath(home.filePath(u"Database"_qs));
    const QString repoPath = home.filePath(u"Database/Zolvent.MDB"_qs);
    repo::Repository::create(repoPath);
    repo::Repository repo;
    repo.open(repoPath);

    repo::Progetto p;
    p.Nomeprogetto = u"Prova"_qs;
    p.Database = u"Prova.mdb"_qs;
    p.DirDestinazioneAsp = folder;
    p.Autore = u"Anna Verdi"_qs;
    p.GridNRow = 10;
    const int project = repo.addProgetto(p);
    addTable(repo, project, u"Clienti"_qs,
             {{u"ID", u"Long", true}, {u"Nome", u"Testo", false}, {u"Attivo", u"Boolean", false},
              {u"Eta", u"Long", false}, {u"Note", u"Memo", false}});
    addTable(repo, project, u"Codici"_qs,
             {{u"Codice", u"Testo", true}, {u"Descrizione", u"Testo", false}, {u"Immagine", u"LongBinary", false}});
    addTable(repo, project, u"Appunti"_qs, {{u"Testo", u"Testo", false}, {u"Valore", u"Long", false}});
    addTable(repo, project, u"Numeri"_qs, {{u"ID", u"Long", true}, {u"Valore", u"Long", false}});
    addTable(repo, project, u"L'ordine & co"_qs,
             {{u"Cod", u"Long", true}, {u"Prezzo (euro)", u"Long", false}, {u"Nome \"breve\"", u"Testo", false},
              {u"a<b>", u"Testo", false}});

    addTable(repo, project, u"Order Details"_qs,
             {{u"OrderID", u"Long", true}, {u"ProductID", u"Long", true}, {u"UnitPrice", u"Currency", false},
              {u"Quantity", u"Integer", false}});
    addTable(repo, project, u"Ordini"_qs,
             {{u"OrderID", u"Long", true}, {u"EmployeeID", u"Long", false}, {u"OrderDate", u"Date/Time", false},
              {u"Freight", u"Currency", false}, {u"Città", u"Testo", false}});

    core::Application app(home.path());
    app.state.IdProgettoCorrente = project;
    app.state.DatabaseCorrente = p.Database;
    app.state.AutoreCorrente = p.Autore;
    app.state.myStruct.ID = project;
    app.state.myStruct.Database = p.Database;
    app.state.myStruct.Autore = p.Autore;
    app.state.myStruct.DirDestinazioneAsp = folder;
    app.state.myStruct.GridNRow = p.GridNRow;

    QDir().mkpath(folder + u"/Include"_qs);
    QDir().mkpath(folder + u"/App_Data"_qs);
    core::RecordingUi ui;
    gen::FolderSink sink(folder);
    site::SiteContext ctx{app, repo, ui, sink, folder, QDate(2026, 12, 13)};
    site::CreaCNFTemplate(ctx);
    site::CreaConfig(ctx);
    site::CreaCOMMON(ctx);
    site::CreaTableTemplate(ctx);
    for (const QString& t : {u"Appunti"_qs, u"Clienti"_qs, u"Codici"_qs, u"L'ordine & co"_qs, u"Numeri"_qs,
                             u"Order Details"_qs, u"Ordini"_qs})
        site::CreaTabella(ctx, t);

    // The tests' way in: what a successful login does (session keys, access cookie, form token).
    QFile entra(folder + u"/Entra.asp"_qs);
    if (entra.open(QIODevice::WriteOnly))
        entra.write("<!--#include file=\"include/Config.inc\"-->\r\n<!--#include "
                    "file=\"include/Common.inc\"-->\r\n"
                    "<%\r\nCall AvviaSessioneUtente(\"admin\")\r\n%>\r\nok\r\n");
    return ui.texts().join(u'\n');
}

} // namespace zolvent::tabletpl
