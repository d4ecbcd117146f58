#include "schema/rebuild.h"

#include "access/writer.h"
#include "core/procedure.h"

#include <QDir>
#include <QRegularExpression>

namespace zolvent::schema {

namespace {

// DAO types the writer can create.
bool writerSupports(int dao) {
    switch (dao) {
    case access::dbBoolean:
    case access::dbByte:
    case access::dbInteger:
    case access::dbLong:
    case access::dbCurrency:
    case access::dbSingle:
    case access::dbDouble:
    case access::dbDate:
    case access::dbBinary:
    case access::dbText:
    case access::dbLongBinary:
    case access::dbMemo:
    case access::dbGUID:
    case access::dbDecimal:
        return true;
    default:
        return false;
    }
}

const QString kLabel = QStringLiteral("Procedura CreaDataAssess - ");

} // namespace

QString TipoDao(const QString& parola) {
    static const std::pair<const char*, int> words[] = {
        {"Long", access::dbLong},
        {"Double", access::dbDouble},
        {"Date/Time", access::dbDate},
        {"Boolean", access::dbBoolean},
        {"Testo", access::dbText},
        {"Memo", access::dbMemo},
        {"Integer", access::dbInteger},
        {"Byte", access::dbByte},
        {"Currency", access::dbCurrency},
        {"Single", access::dbSingle},
        {"LongBinary", access::dbLongBinary},
        {"GUID", access::dbGUID},
    };
    for (const auto& [word, number] : words)
        if (parola == QLatin1String(word))
            return QString::number(number);
    static const QRegularExpression tipo(QStringLiteral("^Tipo (\\d{1,3})$"));
    if (const auto m = tipo.match(parola); m.hasMatch() && writerSupports(m.captured(1).toInt()))
        return m.captured(1);
    return {};
}

access::Field campoDaRicreare(const QString& nome, const QString& tipo, int size) {
    const QString number = TipoDao(tipo);
    access::Field f{nome, number.isEmpty() ? int(access::dbText) : number.toInt(), size};
    if (f.type == access::dbText || f.type == access::dbBinary)
        f.size = size >= 1 && size <= 255 ? size : 255;
    return f;
}

int tipoQuery(const QString& sql) {
    const QString s = sql.trimmed();
    auto starts = [&](const char* word) {
        return QRegularExpression(QStringLiteral("^%1\\b").arg(QLatin1String(word)),
                                  QRegularExpression::CaseInsensitiveOption)
            .match(s)
            .hasMatch();
    };
    // Past a PARAMETERS declaration, the statement itself decides.
    QString body = s;
    if (starts("PARAMETERS"))
        body = s.section(u';', 1).trimmed();
    auto bodyStarts = [&](const char* word) {
        return QRegularExpression(QStringLiteral("^\\(*\\s*%1\\b").arg(QLatin1String(word)),
                                  QRegularExpression::CaseInsensitiveOption)
            .match(body)
            .hasMatch();
    };
    if (bodyStarts("TRANSFORM"))
        return access::dbQCrosstab;
    if (bodyStarts("INSERT"))
        return access::dbQAppend;
    if (bodyStarts("UPDATE"))
        return access::dbQUpdate;
    if (bodyStarts("DELETE"))
        return access::dbQDelete;
    if (bodyStarts("CREATE") || bodyStarts("ALTER") || bodyStarts("DROP"))
        return access::dbQDDL;
    static const QRegularExpression unionWord(QStringLiteral("\\bUNION\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression intoWord(QStringLiteral("\\bINTO\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Words inside quotes or brackets do not count.
    QString bare = body;
    bare.replace(QRegularExpression(QStringLiteral("\"[^\"]*\"|'[^']*'|\\[[^\\]]*\\]")),
                 QStringLiteral("x"));
    if (unionWord.match(bare).hasMatch())
        return access::dbQSetOperation;
    if (bodyStarts("SELECT") &&
        intoWord
            .match(bare.section(QRegularExpression(QStringLiteral("\\bFROM\\b"),
                                                   QRegularExpression::CaseInsensitiveOption),
                                0, 0))
            .hasMatch())
        return access::dbQMakeTable;
    return access::dbQSelect;
}

access::Catalogue catalogoDaRicreare(repo::Repository& repo, int idProgetto) {
    access::Catalogue c;
    for (const repo::Tabella& t : repo.tabelleDaRicreare(idProgetto, false)) {
        access::Table table;
        table.name = t.NomeTabella;
        for (const repo::Campo& f : repo.campi(t.ID))
            table.fields.push_back(campoDaRicreare(f.Campo, f.Tipo, f.Size));
        c.tables.push_back(std::move(table));
    }
    for (const repo::Tabella& q : repo.tabelleDaRicreare(idProgetto, true))
        c.queries.push_back(access::Query{q.NomeTabella, tipoQuery(q.MyQuery), q.MyQuery, {}});
    return c;
}

bool CreaDataAssess(const QString& percorso, int idProgetto, repo::Repository& repo, core::Ui& ui) {
    core::Procedure proc(ui, kLabel);
    access::Catalogue catalogue;
    if (!proc.step([&] { catalogue = catalogoDaRicreare(repo, idProgetto); }))
        return false;
    if (catalogue.tables.empty()) {
        ui.message(QStringLiteral("Record 0 - Tabelle Vuote Procedura CreaDataAssess chiude"),
                   core::Icon::Critical, QStringLiteral("KO!"));
        return false;
    }
    // The file is written beside its place and renamed over an earlier one only when complete.
    if (!proc.step([&] { access::writeDatabase(percorso, catalogue); }))
        return false;
    ui.message(QStringLiteral("Database creato correttamente!\nLo trovi in \n") +
                   QDir::toNativeSeparators(percorso),
               core::Icon::Information, QString());
    return true;
}

bool creaNewMdbVuoto(core::Application& app, repo::Repository& repo, core::Ui& ui, int idProgetto,
                     const QString& database) {
    core::Procedure proc(ui, kLabel);
    const QString name = database.trimmed();
    // Only a file name: folders or ".." would place the new database outside Database\LOG.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') ||
        name.contains(u'\\') || name.contains(u':')) {
        proc.report(
            QStringLiteral(
                "nome del database non valido: \"%1\" (serve un nome di file, senza cartelle)")
                .arg(database));
        return false;
    }
    const QString folder = app.folder.path(u"Database/Log");
    if (!proc.step([&] {
            if (!QDir().mkpath(folder))
                throw core::IoError(QStringLiteral("Impossibile creare la cartella %1")
                                        .arg(QDir::toNativeSeparators(folder)));
        }))
        return false;
    return CreaDataAssess(app.folder.path(QStringLiteral("Database/LOG/") + name), idProgetto, repo,
                          ui);
}

} // namespace zolvent::schema
