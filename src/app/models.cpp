/*
 * Backs the project window and main window grids with four Qt table models over the repository and
 * a source database. ProgettiModel keeps two copies of every row: rows_ takes the user's edits
 * through setData, and read_ holds each row as last read or saved, so save can compare read_ with
 * the stored row to detect changes made elsewhere. TabelleModel loads one project's tables a page
 * at a time through canFetchMore and fetchMore. TabelleModel and CampiModel write each check or
 * query edit to the repository before changing their own row. LeggiRighe turns source rows into
 * text, which SourceRowsModel shows read-only.
 */
#include "models.h"

#include "access/reader.h"

#include <QDateTime>

#include "core/error.h"

namespace zolvent::app {

namespace {

// Maps a flag to the check-state value that the check-box columns return for CheckStateRole.
QVariant check(bool b) {
    return b ? Qt::Checked : Qt::Unchecked;
}

// Shows the exception's description as a critical message titled "Errore". The models that write
// on each edit use it so that a failed write is reported and setData returns false instead of
// throwing.
void reportError(core::Ui& ui, const std::exception& e) {
    ui.message(core::describe(e), core::Icon::Critical, QStringLiteral("Errore"));
}

} // namespace

// --- ProgettiModel

ProgettiModel::ProgettiModel(repo::Repository& repo, QObject* parent)
    : QAbstractTableModel(parent), repo_(repo) {}

namespace {
// True when the nine fields shown as columns all match; save uses it to tell whether the stored
// row differs from the copy in read_.
bool sameRow(const repo::Progetto& a, const repo::Progetto& b) {
    return a.ID == b.ID && a.Nomeprogetto == b.Nomeprogetto && a.Database == b.Database &&
           a.DirDBLocale == b.DirDBLocale && a.ServerMaphPath == b.ServerMaphPath &&
           a.DirDestinazioneAsp == b.DirDestinazioneAsp && a.Autore == b.Autore &&
           a.GridNRow == b.GridNRow && a.GridLarg == b.GridLarg;
}
} // namespace

// The rows are read before beginResetModel, so when progetti() throws, the model and its views
// keep the old rows. read_ is reset to the same rows, so no row counts as edited after a reload.
void ProgettiModel::reload() {
    std::vector<repo::Progetto> rows = repo_.progetti();
    beginResetModel();
    rows_ = std::move(rows);
    read_ = rows_;
    endResetModel();
}

// An unsaved row (ID 0) has nothing to reread and returns false without being touched. Both rows_
// and read_ take the stored row, so the user's edits are dropped and a later save compares against
// this fresh copy.
bool ProgettiModel::reread(int row) {
    repo::Progetto& p = rows_.at(static_cast<size_t>(row));
    if (p.ID == 0)
        return false;
    const std::optional<repo::Progetto> now = repo_.progetto(p.ID);
    if (!now)
        return false;
    p = *now;
    read_.at(static_cast<size_t>(row)) = *now;
    // The whole row is signalled, since any column may have changed.
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return true;
}

// The new row has ID 0, which data shows as an empty cell, and grid defaults of 20 rows and width
// 100. read_ gets the same values, and since the ID is 0, save inserts it without the conflict
// check.
int ProgettiModel::appendNew() {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    repo::Progetto p;
    p.GridNRow = 20;
    p.GridLarg = 100;
    rows_.push_back(p);
    read_.push_back(p);
    endInsertRows();
    return row;
}

// A row with ID 0 is inserted without any check and receives the ID returned by addProgetto.
void ProgettiModel::save(int row, bool overwrite) {
    repo::Progetto& p = rows_.at(static_cast<size_t>(row));
    if (p.ID == 0) {
        p.ID = repo_.addProgetto(p);
    } else {
        // The check and the write in one transaction, as an optimistic lock does.
        repo::Transaction t(repo_);
        const std::optional<repo::Progetto> now = repo_.progetto(p.ID);
        // When overwrite is off, this throw guarantees that now holds a value before it is
        // dereferenced in the next check.
        if (!overwrite && !now)
            throw WriteConflict(
                QStringLiteral("Il progetto %1 è stato cancellato da un altro programma").arg(p.ID),
                true);
        // Example: the window read Autore "A" and another program stored "B"; sameRow fails and
        // WriteConflict(deleted=false) is thrown before anything is written, leaving rows_ as
        // edited.
        if (!overwrite && !sameRow(*now, read_.at(static_cast<size_t>(row))))
            throw WriteConflict(
                QStringLiteral(
                    "Il progetto %1 è stato modificato da un altro programma dopo la lettura")
                    .arg(p.ID),
                false);
        if (now) {
            repo_.updateProgetto(p);
        } else {
            // Deleted meanwhile and written again on request: a new row, with a new ID.
            p.ID = repo_.addProgetto(p);
        }
        // commit is reached only when both the read and the write succeeded; a throw above leaves
        // the transaction uncommitted.
        t.commit();
    }
    // read_ takes the saved row, so the next save compares against what was just written. The ID
    // cell may have changed, hence the full-row signal.
    read_.at(static_cast<size_t>(row)) = p;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// The repository delete comes before beginRemoveRows: if it throws, the row stays in both vectors
// and the view is told of no removal.
void ProgettiModel::remove(int row) {
    const repo::Progetto& p = rows_.at(static_cast<size_t>(row));
    if (p.ID != 0)
        repo_.deleteProgetto(p.ID);
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    read_.erase(read_.begin() + row);
    endRemoveRows();
}

// Linear scan that returns the first match; rowOf(0) finds the first unsaved row.
int ProgettiModel::rowOf(int id) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].ID == id)
            return static_cast<int>(i);
    }
    return -1;
}

int ProgettiModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ProgettiModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Every cell, numbers included, is given as text for both the display and the edit role.
QVariant ProgettiModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const repo::Progetto& p = at(index.row());
    switch (index.column()) {
    case ID:
        return p.ID == 0 ? QString() : QString::number(p.ID);
    case Nomeprogetto:
        return p.Nomeprogetto;
    case Database:
        return p.Database;
    case DirDBLocale:
        return p.DirDBLocale;
    case ServerMaphPath:
        return p.ServerMaphPath;
    case DirDestinazioneAsp:
        return p.DirDestinazioneAsp;
    case Autore:
        return p.Autore;
    case GridNRow:
        return QString::number(p.GridNRow);
    case GridLarg:
        return QString::number(p.GridLarg);
    default:
        return {};
    }
}

// Only rows_ changes. read_ keeps the last read copy, and nothing reaches the repository until
// save. The ID column falls to the default branch and is never written.
bool ProgettiModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    repo::Progetto& p = rows_.at(static_cast<size_t>(index.row()));
    const QString s = value.toString();
    switch (index.column()) {
    case Nomeprogetto:
        p.Nomeprogetto = s;
        break;
    case Database:
        p.Database = s;
        break;
    case DirDBLocale:
        p.DirDBLocale = s;
        break;
    case ServerMaphPath:
        p.ServerMaphPath = s;
        break;
    case DirDestinazioneAsp:
        p.DirDestinazioneAsp = s;
        break;
    case Autore:
        p.Autore = s;
        break;
    case GridNRow:
    case GridLarg: {
        bool ok = false;
        // Example: " 30 " becomes 30, while "3a" fails toInt, so false is returned and the field
        // keeps its old value.
        const int n = s.trimmed().toInt(&ok);
        if (!ok)
            return false;
        (index.column() == GridNRow ? p.GridNRow : p.GridLarg) = n;
        break;
    }
    default:
        return false;
    }
    Q_EMIT dataChanged(index, index);
    return true;
}

// Every column except ID can be edited in place.
Qt::ItemFlags ProgettiModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() != ID)
        f |= Qt::ItemIsEditable;
    return f;
}

// --- TabelleModel

TabelleModel::TabelleModel(repo::Repository& repo, core::Ui& ui, QObject* parent)
    : QAbstractTableModel(parent), repo_(repo), ui_(ui) {}

// Here beginResetModel comes first, so on failure the catch must clear the rows and call
// endResetModel before rethrowing, to keep the reset pair balanced; the model is then empty with
// total 0. Only the first kPage rows are read; the rest come through fetchMore.
void TabelleModel::load(int idProgetto) {
    beginResetModel();
    rows_.clear();
    idProgetto_ = idProgetto;
    total_ = 0;
    try {
        if (idProgetto != 0) {
            total_ = repo::contaTabelle(repo_, idProgetto);
            rows_ = repo::tabellePagina(repo_, idProgetto, 0, kPage);
        }
    } catch (...) {
        total_ = 0;
        rows_.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

// Returns nullptr for a row outside the loaded rows, and data then answers nothing.
const repo::Tabella* TabelleModel::at(int row) const {
    if (row < 0 || row >= rowCount())
        return nullptr;
    return &rows_[static_cast<size_t>(row)];
}

int TabelleModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TabelleModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TabelleModel::data(const QModelIndex& index, int role) const {
    const repo::Tabella* t = index.isValid() ? at(index.row()) : nullptr;
    if (!t)
        return {};
    // The Stampa column shows only a centred check box, with no text for the display or edit
    // roles.
    if (role == Qt::TextAlignmentRole && index.column() == Stampa)
        return Qt::AlignCenter;
    if (index.column() == Stampa)
        return role == Qt::CheckStateRole ? check(t->Seleziona) : QVariant();
    // Long names and query texts are cut in the grid: the tooltip shows them whole.
    if (role == Qt::ToolTipRole && (index.column() == NomeTabella || index.column() == Query))
        return index.column() == NomeTabella ? t->NomeTabella : t->MyQuery;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case ID:
        // The ID is returned as stored, not converted to text as in ProgettiModel.
        return t->ID;
    case NomeTabella:
        return t->NomeTabella;
    case Query:
        return t->MyQuery;
    default:
        return {};
    }
}

// The heads array follows the Column order, so a section index picks its caption directly.
QVariant TabelleModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const heads[] = {"ID", "Nome Tabella", "Stampa", "Query"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(heads[section]) : QVariant();
}

// The repository is written first and the cached row only after that succeeds, so a failed write
// leaves the grid showing the stored value. Any other column or role returns false without
// writing.
bool TabelleModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    repo::Tabella& t = rows_[static_cast<size_t>(index.row())];
    try {
        if (index.column() == Stampa && role == Qt::CheckStateRole) {
            // Only Qt::Checked counts as on; a partially checked value is stored as off.
            const bool on = value.toInt() == Qt::Checked;
            repo_.setSeleziona(t.ID, on);
            t.Seleziona = on;
        } else if (index.column() == Query && role == Qt::EditRole) {
            repo_.setMyQuery(t.ID, value.toString());
            t.MyQuery = value.toString();
        } else {
            return false;
        }
    } catch (const std::exception& e) {
        reportError(ui_, e);
        return false;
    }
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags TabelleModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Stampa)
        f |= Qt::ItemIsUserCheckable;
    if (index.column() == Query)
        f |= Qt::ItemIsEditable;
    return f;
}

// Only the top level fetches, and only while fewer rows are loaded than contaTabelle counted.
bool TabelleModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && static_cast<int>(rows_.size()) < total_;
}

// Reads the next kPage rows, starting at the offset of the rows already loaded. Example: with a
// total of 600, load gives 256, then fetches at offsets 256 and 512 give 256 and 88 rows, and
// canFetchMore turns false at 600.
void TabelleModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    std::vector<repo::Tabella> more;
    try {
        more = repo::tabellePagina(repo_, idProgetto_, static_cast<int>(rows_.size()), kPage);
    } catch (const std::exception& e) {
        // Lowering total_ to the loaded count makes canFetchMore return false, so the view does
        // not retry the failing read.
        total_ = static_cast<int>(rows_.size());
        reportError(ui_, e);
        return;
    }
    if (more.empty()) {
        // An empty page means fewer rows exist than were counted, so total_ is lowered for the
        // same reason.
        total_ = static_cast<int>(rows_.size());
        return;
    }
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(more.begin()),
                 std::make_move_iterator(more.end()));
    endInsertRows();
}

// --- CampiModel

CampiModel::CampiModel(repo::Repository& repo, core::Ui& ui, QObject* parent)
    : QAbstractTableModel(parent), repo_(repo), ui_(ui) {}

// The rows are read before the reset, so a throw from campi leaves the previous rows shown.
void CampiModel::load(int idTabella) {
    std::vector<repo::Campo> rows;
    if (idTabella != 0)
        rows = repo_.campi(idTabella);
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int CampiModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CampiModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CampiModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const repo::Campo& c = at(index.row());
    // The Index and Seleziona columns give only a check state, never text.
    const bool isCheck = index.column() == Index || index.column() == Seleziona;
    if (isCheck) {
        if (role == Qt::CheckStateRole)
            return check(index.column() == Index ? c.Index : c.Seleziona);
        return {};
    }
    if (role == Qt::ToolTipRole && index.column() == Campo)
        return c.Campo;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Campo:
        return c.Campo;
    case Tipo:
        return c.Tipo;
    case Size:
        return c.Size;
    default:
        return {};
    }
}

QVariant CampiModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const heads[] = {"Campo", "Tipo", "Size", "Index", "Seleziona"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(heads[section]) : QVariant();
}

bool CampiModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole ||
        (index.column() != Index && index.column() != Seleziona))
        return false;
    // The change is made on a copy, and the whole row is written with updateCampo. rows_ takes the
    // copy only after the write succeeds, so a failure leaves the cached row and its check as they
    // were.
    repo::Campo c = at(index.row());
    const bool on = value.toInt() == Qt::Checked;
    (index.column() == Index ? c.Index : c.Seleziona) = on;
    try {
        repo_.updateCampo(c);
    } catch (const std::exception& e) {
        reportError(ui_, e);
        return false;
    }
    rows_[static_cast<size_t>(index.row())] = c;
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags CampiModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Index || index.column() == Seleziona)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// --- SourceRowsModel

SourceRows LeggiRighe(const QString& databasePath, const QString& table, int maxRows) {
    // Reads from offset 0 up to maxRows rows; the column captions are the field names of the page.
    const access::RowPage page = access::readRows(databasePath, table, 0, maxRows);
    SourceRows out;
    for (const access::Field& f : page.columns)
        out.columns << f.name;
    for (const auto& row : page.rows) {
        QStringList cells;
        for (const QVariant& v : row) {
            // Conversions for display: null gives an empty cell, dates use day/month/year with
            // seconds, binary values show only their length (a 1024-byte value reads "(binario,
            // 1024 byte)"), and booleans read Vero or Falso.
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

void SourceRowsModel::setRows(SourceRows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int SourceRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.rows.size());
}

int SourceRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.columns.size());
}

QVariant SourceRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const QStringList& r = rows_.rows.at(static_cast<size_t>(index.row()));
    // A row shorter than the column list shows empty cells for the missing columns.
    return index.column() < r.size() ? r.at(index.column()) : QString();
}

// Sections past the column names fall back to the base class header.
QVariant SourceRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < rows_.columns.size())
        return rows_.columns.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace zolvent::app
