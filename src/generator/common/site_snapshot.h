#pragma once

// Everything a generation run writes from, read once before the first file is written: the
// project, the run's options, the settings, the date and the project's catalogue. Writers are
// functions of this snapshot; none of them reads the repository or the program's state.
//
// A catalogue section that could not be read keeps the reason instead of its value: the
// writer that owns the section reports it under its own label and leaves its old file.

#include "core/app_state.h"
#include "core/error.h"
#include "core/settings.h"
#include "repository/metadata.h"
#include "repository/repository.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace zolvent::gen {

// The main window's options that a run records in the settings log, and the Aruba answer.
// A check box state is 0 (clear), 1 (checked) or 2 (grey). Only `check7` changes what the
// run does (open the site folder at the end).
struct RunOptions {
    int check1 = 0;                          // login frame, "Crea"
    QString text1 = QStringLiteral("admin"); // user name
    QString text3;                           // destination folder shown in the window
    int check2 = 0;                          // general-menu frame, "Crea"
    int check5 = 0;                          // "Su 1 colonna"
    int check6 = 0;                          // "Su 2 colonne"
    bool check5Enabled = false;
    bool check6Enabled = false;
    int check3 = 0;  // page-menu frame, "Crea"
    int check9 = 0;  // "Tutte le pagine"
    int check10 = 0; // "Pagine selezionate"
    int check7 = 0;  // "Visualizza Editor a fine creazione Progetto": open the site folder
    int check11 = 0; // "Creazione Progetto per ARUBA"
    int check12 = 0; // "Inserisci  Controllo LoginOK e IdUtente"
    QString text5;   // author shown in the window

    // The site is for the hosted server (Aruba) rather than a local IIS: the answer to
    // "Vuoi generare i file per il SERVER ARUBA?", asked by the window, given by the command line.
    bool aruba = false;

    // The options of a freshly opened main window for the project: destination and author
    // from the project, every box clear.
    static RunOptions forProject(const core::MyStruct& project);
};

// One section of the catalogue: its value, or why it could not be read.
template <class T> class Section {
public:
    Section() = default;
    explicit Section(T value) : value_(std::move(value)) {}
    static Section failed(QString error) {
        Section s;
        s.error_ = std::move(error);
        return s;
    }

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    // The value; throws core::Error with the read's failure when the section was not read.
    const T& get() const {
        if (!ok())
            throw core::Error(error_);
        return value_;
    }

private:
    T value_{};
    QString error_;
};

// A site as one run writes it.
struct Site {
    // The project: one ID for the whole run.
    int projectId = 0;
    QString database; // the Access file's name, as the project records it
    QString author;
    QString dest;     // destination folder, as the project records it
    int gridNRow = 0; // rows per grid page

    RunOptions options;
    core::Settings settings;
    QDate today;
    // The cipher key of a site generated before into the destination (App_Data/Chiave.txt);
    // empty for a new site.
    QString existingKey;

    // The selected tables and queries, in name order (one pair of pages each) ...
    Section<QStringList> selected;
    // ... and in the order they were recorded (menu, catalogue's table list).
    Section<QStringList> selectedInOrder;
    // Every table and query of the project, in name order, selected or not.
    Section<QStringList> tableNames;
    // Their fields in recorded order, by upper-case table name (tables of one name share).
    Section<std::map<QString, std::vector<repo::Campo>>> fields;
    // The selected rows with a stored query, in name order.
    Section<std::vector<repo::QueryPubblicata>> queries;
    // The properties Access keeps for the tables and fields, the relationships and the parts of
    // the database the reading left out. Read whether or not the project uses them; when it
    // does not, metaOf gives nothing and the pages are built from names, types and sizes alone.
    // When it does and they could not be read, the pages that use them are not written: built
    // without them, a page would drop its checks and lists over the good one of the last run.
    Section<repo::ProjectMeta> metadata;
    bool useMetadata = true; // the project's option

    // The recorded properties of `table` when the project uses them; nullptr otherwise. Throws
    // like Section::get when the project uses them and they were not read.
    const repo::TableMeta* metaOf(const QString& table) const {
        if (!useMetadata)
            return nullptr;
        return metadata.get().table(table);
    }

    // The fields of `table` (any case); empty for a name without fields. Throws like
    // Section::get when the fields were not read.
    const std::vector<repo::Campo>& fieldsOf(const QString& table) const;
};

// Reads the snapshot of `project` (its ID, database, author, destination and rows per page
// are taken as given; its use of the database's properties is the one its row records, or
// the given one when it has no row). Never throws: a failing read is recorded in
// its section.
Site loadSite(repo::Repository& repo, const core::MyStruct& project, const core::Settings& settings,
              const RunOptions& options, QDate today = QDate::currentDate());

// The cipher key of a site generated before into `dest` (the first line of
// App_Data/Chiave.txt), or "" when there is none. A key file that exists but cannot be read
// raises core::IoError: taken for "no key", a new one would be written over it and every
// password of the site's users would stop working.
QString chiaveEsistente(const QString& dest);

} // namespace zolvent::gen
