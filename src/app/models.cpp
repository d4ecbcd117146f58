#include "models.h"

#include "core/error.h"

namespace zolvent::app {

namespace {

QVariant check(bool b) {
    return b ? Qt::Checked : Qt::Unchecked;
}

void reportError(core::Ui& ui, const std::exception& e) {
    ui.message(core::describe(e), core::Icon::Critical, QStringLiteral("Errore"));
}

} // namespace

// --- ProgettiModel

ProgettiModel::ProgettiModel(repo::Repository& repo, QObject* parent)
    : QAbstractTableModel(parent), repo_(repo) {}

void ProgettiModel::reload() {
    std::vector<repo::Progetto> rows = repo_.progetti();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ProgettiModel::appendNew() {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    repo::Progetto p;
    p.GridNRow = 20;
    p.GridLarg = 100;
    rows_.push_back(p);
    endInsertRows();
    return row;
}

void ProgettiModel::save(int row) {
    repo::Progetto& p = rows_.at(static_cast<size_t>(row));
    if (p.ID == 0)
        p.ID = repo_.addProgetto(p);
    else
        repo_.updateProgetto(p);
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void ProgettiModel::remove(int row) {
    const repo::Progetto& p = rows_.at(static_cast<size_t>(row));
    if (p.ID != 0)
        repo_.deleteProgetto(p.ID);
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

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

Qt::ItemFlags ProgettiModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() != ID)
        f |= Qt::ItemIsEditable;
    return f;
}

// --- TabelleModel

TabelleModel::TabelleModel(repo::Repository& repo, core::Ui& ui, QObject* parent)
    : QAbstractTableModel(parent), repo_(repo), ui_(ui) {}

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
    if (role == Qt::TextAlignmentRole && index.column() == Stampa)
        return Qt::AlignCenter;
    if (index.column() == Stampa)
        return role == Qt::CheckStateRole ? check(t->Seleziona) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case ID:
        return t->ID;
    case NomeTabella:
        return t->NomeTabella;
    case Query:
        return t->MyQuery;
    default:
        return {};
    }
}

QVariant TabelleModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const heads[] = {"ID", "Nome Tabella", "Stampa", "Query"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(heads[section]) : QVariant();
}

bool TabelleModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    repo::Tabella& t = rows_[static_cast<size_t>(index.row())];
    try {
        if (index.column() == Stampa && role == Qt::CheckStateRole) {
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

bool TabelleModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && static_cast<int>(rows_.size()) < total_;
}

void TabelleModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    std::vector<repo::Tabella> more;
    try {
        more = repo::tabellePagina(repo_, idProgetto_, static_cast<int>(rows_.size()), kPage);
    } catch (const std::exception& e) {
        total_ = static_cast<int>(rows_.size());
        reportError(ui_, e);
        return;
    }
    if (more.empty()) {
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
    const bool isCheck = index.column() == Index || index.column() == Seleziona;
    if (isCheck) {
        if (role == Qt::CheckStateRole)
            return check(index.column() == Index ? c.Index : c.Seleziona);
        return {};
    }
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
    return index.column() < r.size() ? r.at(index.column()) : QString();
}

QVariant SourceRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < rows_.columns.size())
        return rows_.columns.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace zolvent::app
