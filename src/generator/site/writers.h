#pragma once

// The writers of the multi-page site, one per generated file (or pair of files). Each
// writes through ctx.sink and reports its own failures with its own label; none throws.

#include "site_context.h"

#include <QString>

namespace zolvent::site {

void VerificaIsNew(SiteContext& ctx); // js/VerificaSfondo.js
void CreaConfig(SiteContext& ctx);    // Include/Config.inc
void CreaCOMMON(SiteContext& ctx);    // Include/Common.inc
void CreaDefault(SiteContext& ctx);   // Default.asp, Index.asp
void CreaLogin(SiteContext& ctx);     // Login.asp, Logout.asp
void CreaMenu(SiteContext& ctx);      // Menu.asp
void RegistraMy(SiteContext& ctx);    // Registra.asp
// <Table>.asp and <Table>Cnf.asp of one selected table.
void CreaTabella(SiteContext& ctx, const QString& nomeTabella);

} // namespace zolvent::site
