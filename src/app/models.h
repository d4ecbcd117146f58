#pragma once

#include "core/error.h"
#include "core/ui.h"
#include "repository/repository.h"

#include <QAbstractTableModel>

#include <vector>

namespace zolvent::app {

// The Progetti rows, in ID order, for the project window's fields. A row appended by
// "New Progetto" lives only here (ID 0) until it is saved.
class ProgettiModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ID,
        Nomeprogetto,
        Database,
        DirDBLocale,
        ServerMaphPath,
        DirDestinazioneAsp,
        Autore,
        GridNRow,
        GridLarg,
        ColumnCount
    };

    explicit ProgettiModel(repo::Repository& repo, QObject* parent = nullptr);

    // Reads the rows again; raises RepositoryError.
    void reload();
    // Appends an unsaved row; returns its position.
    int appendNew();
    // Writes a row to the repository (insert for a new row, which then gets its ID). A row
    // that another program changed or deleted since it was read raises WriteConflict, unless
    // `overwrite` is set (a deleted row is then written again).
    void save(int row, bool overwrite = false);
    // Reads one row again from the repository, dropping what the window changed; false when
    // the row is no longer there.
    bool reread(int row);
    // Deletes a row (from the repository when it was saved).
    void remove(int row);
    const repo::Progetto& at(int row) const { return rows_.at(static_cast<size_t>(row)); }
    // The position of the row with the given ID, or -1.
    int rowOf(int id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    repo::Repository& repo_;
    std::vector<repo::Progetto> rows_;
    std::vector<repo::Progetto> read_; // each row as it was read or last saved
};

// A row changed (or deleted) by another program since this one read it.
class WriteConflict : public core::Error {
public:
    WriteConflict(const QString& what, bool deleted) : core::Error(what), deleted_(deleted) {}
    bool deleted() const { return deleted_; }

private:
    bool deleted_;
};

// The Tabelle rows of one project, fetched a page at a time as the grid scrolls.
// Columns ID, "Nome Tabella", "Stampa" (check, saved at once), "Query" (saved at once).
class TabelleModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ID, NomeTabella, Stampa, Query, ColumnCount };
    static constexpr int kPage = 256;

    TabelleModel(repo::Repository& repo, core::Ui& ui, QObject* parent = nullptr);

    // Shows the project's rows (raises RepositoryError); idProgetto 0 empties the model.
    void load(int idProgetto);
    int idProgetto() const { return idProgetto_; }
    // Number of rows of the project, fetched or not.
    int total() const { return total_; }
    const repo::Tabella* at(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    repo::Repository& repo_;
    core::Ui& ui_;
    int idProgetto_ = 0;
    int total_ = 0;
    std::vector<repo::Tabella> rows_;
};

// The Campi rows of the picked table. Columns "Campo", "Tipo", "Size", "Index", "Seleziona";
// the two checks are saved at once.
class CampiModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Campo, Tipo, Size, Index, Seleziona, ColumnCount };

    CampiModel(repo::Repository& repo, core::Ui& ui, QObject* parent = nullptr);

    // idTabella 0 empties the list. Raises RepositoryError.
    void load(int idTabella);
    void clear() { load(0); }
    const repo::Campo& at(int row) const { return rows_.at(static_cast<size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    repo::Repository& repo_;
    core::Ui& ui_;
    std::vector<repo::Campo> rows_;
};

// Rows of one table of a source database, as text, for the data tab of the main window.
struct SourceRows {
    QStringList columns;
    std::vector<QStringList> rows;
};
// Raises access::AccessError when the file or table cannot be read.
SourceRows LeggiRighe(const QString& databasePath, const QString& table, int maxRows);

// Rows read from the source database, read-only.
class SourceRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(SourceRows rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    SourceRows rows_;
};

} // namespace zolvent::app
