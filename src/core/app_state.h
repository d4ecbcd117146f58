#pragma once

#include <QString>

namespace zolvent::core {

// The project shown in the project window, fields in the order the program keeps them.
struct MyStruct {
    int ID = 0;
    QString Nomeprogetto;
    QString Database;
    QString DirDBLocale;
    QString DirDestinazioneAsp;
    QString ServerMaphPath;
    QString CartellaSito;
    QString Autore;
    int GridLarg = 100;
    int GridNRow = 0;
    // The pages are built from the properties Access keeps for the database's tables and
    // fields (labels, help, checks, lookups) and from its relationships.
    bool useMetadata = true;
};

// The last element of a destination folder: the text after its last separator ('\\' or
// '/'), the whole text when it has none, empty when the text ends with one.
QString CartellaSito(const QString& dirDestinazioneAsp);

// The shared state of the running program, one object for every module.
struct AppState {
    MyStruct myStruct; // its ID is the project the main window shows
    QString DatabaseCorrente;
    // The Aruba answer of the last single-page run (the multi-page run keeps its own in
    // LogoZolvent).
    bool FlagAruba = false;
    bool FlagBackupFatto = false;
};

// Fills `s` from a project's values; GridLarg is always 100.
void SettaVariabili(MyStruct& s, int id, const QString& nomeprogetto, const QString& database,
                    const QString& dirDBLocale, const QString& dirDestinazioneAsp,
                    const QString& serverMaphPath, const QString& autore, int gridNRow);

// Clears the project: ID 0 and the six texts empty; CartellaSito, GridLarg and GridNRow stay.
void NoSettaVariabili(MyStruct& s);

} // namespace zolvent::core
