#include "features.h"

#include "access/reader.h"
#include "schema/rebuild.h"
#include "schema/structure_log.h"
#include "util/repository_lock.h"
#include "util/utilities.h"

#include <QDateTime>

namespace zolvent::app {

using core::Icon;

bool CreaDirectory(core::Ui& ui, const QString& path) {
    return util::CreaDirectory(ui, path);
}

void ApriDocumento(core::Ui& ui, const QString& path) {
    util::ApriDocumento(ui, path);
}

bool FaiBackup(Context& ctx) {
    return util::FaiBackup(ctx.app);
}

void CreaLogStruttura(Context& ctx, const QString& dirDBLocale, bool mostra) {
    schema::StructureLog(ctx.app, ctx.repo, ctx.ui).CreaLogStruttura(dirDBLocale, mostra);
}

void ScriviTabelleCampiQuery(Context& ctx, const QString& dirDBLocale) {
    schema::StructureLog(ctx.app, ctx.repo, ctx.ui).ScriviTabelleCampiQuery(dirDBLocale, true);
}

bool MnuElabora(Context& ctx, schema::ElaboraHooks hooks) {
    return schema::ElaboraLog(ctx.app, ctx.repo, ctx.ui, std::move(hooks)).MnuElabora_Click();
}

bool ResetContatore(Context& ctx, bool report) {
    return util::ResetContatore(ctx.app, ctx.repo, ctx.ui, report);
}

bool repositoryInUse(Context& ctx) {
    return util::RepositoryLock::heldByOtherProcess(util::lockFilePath(ctx.app.folder));
}

bool CreaNewMdbVuoto(Context& ctx, int idProgetto, const QString& database) {
    return schema::creaNewMdbVuoto(ctx.app, ctx.repo, ctx.ui, idProgetto, database);
}

void MnuNuovoGenera(Context& ctx, const site::RunOptions& options) {
    core::AppState& state = ctx.app.state;
    gen::Site site = gen::loadSite(ctx.repo, state.myStruct, ctx.app.settings, options);
    if (site.selected.ok() && !site.selected.get().isEmpty()) {
        site.options.aruba = site::askAruba(ctx.ui);
        // The single-page run and the window read these after a multi-page run.
        state.FlagAruba = site.options.aruba;
        state.AutoreCorrente = state.myStruct.Autore;
        state.DatabaseCorrente = state.myStruct.Database;
    }
    site::MnuNuovoGenera(ctx.app.folder, site, ctx.ui);
}

SourceRows LeggiRighe(const QString& databasePath, const QString& table, int maxRows) {
    const access::RowPage page = access::readRows(databasePath, table, 0, maxRows);
    SourceRows out;
    for (const access::Field& f : page.columns)
        out.columns << f.name;
    for (const auto& row : page.rows) {
        QStringList cells;
        for (const QVariant& v : row) {
            if (v.isNull())
                cells << QString();
            else if (v.typeId() == QMetaType::QDateTime)
                cells << v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
            else if (v.typeId() == QMetaType::QByteArray)
                cells << QStringLiteral("(binario, %1 byte)").arg(v.toByteArray().size());
            else if (v.typeId() == QMetaType::Bool)
                cells << (v.toBool() ? QStringLiteral("Vero") : QStringLiteral("Falso"));
            else
                cells << v.toString();
        }
        out.rows.push_back(cells);
    }
    return out;
}

} // namespace zolvent::app
