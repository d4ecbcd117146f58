#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

class QProcess;

namespace zolvent::app {

// Whether a web server (IIS) answers at the address "LocalHost ..." opens; when none does, the
// command starts the preview (zolvent preview) instead. The window tests replace it.
extern std::function<bool(const QUrl&)> localWebServerAnswers;
// The program that serves the preview; empty: zolvent beside the windows' program.
extern QString previewProgram;

class MainWindow;

// What the menus, buttons and controls of the main window do. One slot per command,
// connected by the window with member-function pointers.
class MainCommands : public QObject {
    Q_OBJECT
public:
    explicit MainCommands(MainWindow& window);
    ~MainCommands() override; // ends the preview it started

public Q_SLOTS:
    void selezionaTutte();       // Command5
    void backupToggled(bool on); // Check8
    // chkMetadati: the project's use of the database's own properties, recorded at once.
    void metadataToggled(bool on);
    void pictureDoubleClicked(); // Image1, Image2
    void scegliDestinazione();   // Command2 "Scegli"
    void creaDestinazione();     // double click on Text3
    void apriCopiaDatabase();    // double click on Text4
    void localHost();            // Command3
    void aruba();                // Command4
    void creaNuovaDirectory();
    void guidaIIS();
    void manualeAsp();
    void manuale();
    void erroriIIS();
    void aiuto();
    void creaLogStruttura(); // "Crea Log di struttura Database"
    void elabora();          // MNUeLABORA
    void analisiDatabase();  // hidden
    void paginaUnica();
    void generaSito();     // mnuNuovoGenera
    void scritturaCampi(); // hidden
    void menuPagineSingole();
    void visualizzaLista(); // "Visualizza Lista Tabelle e query"
    void esci();

private:
    // The site folder name: the text after the last separator of DirDestinazioneAsp.
    QString siteFolder() const;
    // Serves the site with zolvent preview and opens `page` on it.
    void anteprima(const QString& page);

    MainWindow& w_;
    QProcess* preview_ = nullptr;
    QString previewAddress_;
};

} // namespace zolvent::app
