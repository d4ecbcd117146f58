#pragma once

// The writers of the multi-page site, one per generated file. Each is a function of the
// snapshot; the run's writer table says where its text goes and under which label a
// failure is reported.

#include "site_context.h"

namespace zolvent::site {

QStringList VerificaIsNew(const Site& site, QStringList& problems);   // js/VerificaSfondo.js
QStringList CreaCNFTemplate(const Site& site, QStringList& problems); // Include/CNF_Template.inc
QStringList CreaConfig(const Site& site, QStringList& problems);      // Include/Config.inc
QStringList CreaCOMMON(const Site& site, QStringList& problems);      // Include/Common.inc
QStringList CreaChiaveSito(const Site& site, QStringList& problems);  // App_Data/Chiave.txt
QStringList CreaTableTemplate(const Site& site,
                              QStringList& problems);               // Include/Table_template.inc
QStringList CreaDefault(const Site& site, QStringList& problems);   // Default.asp, Index.asp
QStringList CreaLogin(const Site& site, QStringList& problems);     // Login.asp
QStringList CreaLogout(const Site& site, QStringList& problems);    // Logout.asp
QStringList CreaMenu(const Site& site, QStringList& problems);      // Menu.asp
QStringList RegistraMy(const Site& site, QStringList& problems);    // Registra.asp
QStringList CreaWebConfig(const Site& site, QStringList& problems); // web.config
// The two pages of one selected table or query: <pagina>.asp and <pagina>Cnf.asp, where the
// page name is the table's own unless the run chose another (pageNames); empty: the table's.
QStringList CreaTabella(const Site& site, const QString& nomeTabella, const QString& pagina = {});
QStringList CreaTabellaCnf(const Site& site, const QString& nomeTabella,
                           const QString& pagina = {});

} // namespace zolvent::site
