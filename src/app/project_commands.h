#pragma once

#include <QObject>

namespace zolvent::app {

class ProjectWindow;

// What the menus, buttons and fields of the project window do. One slot per command,
// connected by the window with member-function pointers.
class ProjectCommands : public QObject {
    Q_OBJECT
public:
    explicit ProjectCommands(ProjectWindow& window);

    // The check that a project can be opened: a saved row with tables, or a new project.
    bool Verifica();

public Q_SLOTS:
    void cmdFirst();
    void cmdPrevious();
    void cmdNext();
    void cmdLast();
    void apriProgetto();        // mnuSeleziona, Label2
    void nuovoProgetto();       // mnuNew
    void salvaModifiche();      // mnuSalva
    void cancellaProgetto();    // MnuCancella
    void scegliDatabase();      // Command5
    void scegliSorgente();      // Command2
    void scegliServer();        // Command3
    void scegliDestinazione();  // Command4
    void lasciaDestinazione();  // leaving Text6
    void apriSorgente();        // double click on Text4
    void generaNuovoProgetto(); // mnuNewprogetto
    void visualizzaLog();       // mnuScriviTabelleCampiQuery
    void creaMdbVuoto();        // Command6
    void compattaDatabase();    // mnuCompatta
    void aiuto();               // mnuHElp, F1
    void esci();                // mnuEsci

private:
    enum class Move { First, Previous, Next, Last };
    void navigate(Move move);

    ProjectWindow& w_;
    bool leaving_ = false;
};

} // namespace zolvent::app
