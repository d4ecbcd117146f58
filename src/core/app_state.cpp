#include "app_state.h"

namespace zolvent::core {

QString CartellaSito(const QString& dir) {
    const qsizetype cut = std::max(dir.lastIndexOf(u'\\'), dir.lastIndexOf(u'/'));
    return cut < 0 ? dir : dir.mid(cut + 1);
}

void SettaVariabili(MyStruct& s, int id, const QString& nomeprogetto, const QString& database,
                    const QString& dirDBLocale, const QString& dirDestinazioneAsp,
                    const QString& serverMaphPath, const QString& autore, int gridNRow) {
    s.ID = id;
    s.Nomeprogetto = nomeprogetto;
    s.Database = database;
    s.DirDBLocale = dirDBLocale;
    s.DirDestinazioneAsp = dirDestinazioneAsp;
    s.ServerMaphPath = serverMaphPath;
    s.CartellaSito = CartellaSito(dirDestinazioneAsp);
    s.Autore = autore;
    s.GridLarg = 100;
    s.GridNRow = gridNRow;
}

void NoSettaVariabili(MyStruct& s) {
    s.ID = 0;
    s.Nomeprogetto.clear();
    s.Database.clear();
    s.DirDBLocale.clear();
    s.DirDestinazioneAsp.clear();
    s.ServerMaphPath.clear();
    s.Autore.clear();
}

} // namespace zolvent::core
