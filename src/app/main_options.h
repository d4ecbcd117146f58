#pragma once

#include <QString>

namespace zolvent::app {

// The options of the main window that the settings log records (check states 0, 1, 2).
struct MainOptions {
    int Check1 = 0;              // login frame "Crea"
    QString Text1;               // user name
    QString Text2;               // password
    QString Text3;               // destination shown in the window
    int Check2 = 0;              // general menu "Crea"
    int Check5 = 0;              // "Su 1 colonna"
    int Check6 = 0;              // "Su 2 colonne"
    bool Check5Enabled = false;
    bool Check6Enabled = false;
    int Check3 = 0;              // page menu "Crea"
    int Check9 = 0;              // "Tutte le pagine"
    int Check10 = 0;             // "Pagine selezionate"
    int Check7 = 0;              // "Visualizza Editor a fine creazione Progetto"
    int Check11 = 0;             // "Creazione Progetto per ARUBA"
    int Check12 = 0;             // "Inserisci  Controllo LoginOK e IdUtente"
    QString Text5;               // author shown in the window
};

} // namespace zolvent::app
