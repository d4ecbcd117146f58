#pragma once

// The structure of an Access database as plain values: what the reader produces, what the
// writer consumes, and the only thing the schema code and the generators see of a file.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace zolvent::access {

// Field types, numbered as the DAO object model numbers them.
enum DaoType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
    dbGUID = 15,
    dbBigInt = 16,
    dbDecimal = 20,
};

// ADO data type numbers.
enum AdoType : int {
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adDecimal = 14,
    adUnsignedTinyInt = 17,
    adBigInt = 20,
    adGUID = 72,
    adNumeric = 131,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

// Saved query kinds, numbered as DAO numbers them.
enum QueryType : int {
    dbQSelect = 0,
    dbQCrosstab = 16,
    dbQDelete = 32,
    dbQUpdate = 48,
    dbQAppend = 64,
    dbQMakeTable = 80,
    dbQDDL = 96,
    dbQSQLPassThrough = 112,
    dbQSetOperation = 128,
};

// Table attribute bits as DAO reports them.
inline constexpr std::uint32_t dbSystemObject = 0x80000002u;
inline constexpr std::uint32_t dbAttachedTable = 0x40000000u;
inline constexpr std::uint32_t dbAttachedODBC = 0x20000000u;

// How a field is shown in a form, as the Lookup tab of Access's table design keeps it.
inline constexpr int kDisplayTextBox = 109;
inline constexpr int kDisplayListBox = 110;
inline constexpr int kDisplayComboBox = 111;
inline constexpr int kDisplayCheckBox = 106;

struct Lookup {
    int displayControl = 0; // 0: the property is absent (a plain text box)
    QString rowSourceType;  // "Table/Query", "Value List" or "Field List"
    QString rowSource;      // a table or query name, a SELECT, or values ("1;uno;2;due")
    int boundColumn = 0;    // the column stored in the field, from 1
    int columnCount = 0;
    QString columnWidths; // twips per column, ";"-separated ("0;2880"); a 0 hides the column
    bool limitToList = false;

    bool isList() const {
        return displayControl == kDisplayListBox || displayControl == kDisplayComboBox;
    }
};

// DecimalPlaces as Access stores it when it is "Auto".
inline constexpr int kDecimalPlacesAuto = 255;

struct Field {
    QString name;
    int type = dbText;       // DaoType
    int size = 0;            // characters for Text, bytes for numbers, 0 for Memo and OLE
    bool autoNumber = false; // filled by the engine: a Long (AutoNumber), a GUID (Replication ID)
    // Properties of the field as Access keeps them.
    bool required = false;        // Required: every row gives a value
    bool allowZeroLength = false; // AllowZeroLength: "" is a value (Text and Memo)
    QString defaultValue;         // DefaultValue as Access shows it ("0", "=Now()"); empty: none
    QString caption;              // Caption: the label of the field in forms and grids
    QString description;          // Description: the help line of the field
    QString validationRule;       // ValidationRule as written in Access (">=0", "Is Not Null")
    QString validationText;       // ValidationText: the message when the rule fails
    QString format;               // Format ("Short Date", "Currency", "#,##0.00")
    QString inputMask;            // InputMask
    int decimalPlaces = kDecimalPlacesAuto;
    Lookup lookup;
    // Fields of later versions of Access that an Access 2000 file cannot hold, marked by the
    // reader so that the writer refuses them by name rather than make them plain fields: a
    // calculated field (Access 2010), whose values Access computes from `expression` (its
    // Expression property), and a Date/Time Extended field (Access 2019), `type` dbDate.
    bool calculated = false;
    QString expression;
    bool extendedDate = false;
};

struct Index {
    QString name;
    bool primary = false;
    bool unique = false;
    QStringList fields; // in key order
    // Per field in key order, true for a descending one; empty when all are ascending.
    std::vector<bool> descending;

    bool isDescending(qsizetype field) const {
        return field >= 0 && std::size_t(field) < descending.size() &&
               descending[std::size_t(field)];
    }
};

struct Table {
    QString name;
    std::uint32_t attributes = 0;
    std::vector<Field> fields; // in column order
    std::vector<Index> indexes;
    // Properties of the table as Access keeps them.
    QString description;
    QString validationRule; // the table's rule, across its fields ("[Fine]>=[Inizio]")
    QString validationText;

    bool isSystem() const { return (attributes & dbSystemObject) != 0; }
    bool isLinked() const { return (attributes & (dbAttachedTable | dbAttachedODBC)) != 0; }
    // The fields of the primary key in key order; empty when the table has none.
    QStringList primaryKey() const {
        for (const Index& i : indexes)
            if (i.primary)
                return i.fields;
        return {};
    }
};

// A result column of a select query, as the engine reports it when the query is opened.
struct QueryColumn {
    QString name;
    int type = dbText;
    int size = 0;
    QString sourceTable; // empty for a computed column
};

struct Query {
    QString name;
    int type = dbQSelect; // QueryType
    QString sql;          // clauses joined by CR LF, ending with ";" CR LF
    std::vector<QueryColumn> columns;
};

// Relation attribute bits as DAO reports them.
inline constexpr std::uint32_t dbRelationUnique = 0x1u;
inline constexpr std::uint32_t dbRelationDontEnforce = 0x2u;
inline constexpr std::uint32_t dbRelationUpdateCascade = 0x100u;
inline constexpr std::uint32_t dbRelationDeleteCascade = 0x1000u;
inline constexpr std::uint32_t dbRelationLeft = 0x1000000u;
inline constexpr std::uint32_t dbRelationRight = 0x2000000u;

// A relationship: `fields` of `table` refer to `referencedFields` of `referencedTable`, pair by
// pair in the same order.
struct Relationship {
    QString name;
    std::uint32_t attributes = 0;
    QString table;
    QStringList fields;
    QString referencedTable;
    QStringList referencedFields;
};

// Tables and queries in the order the database enumerates them.
struct Catalogue {
    std::vector<Table> tables;
    std::vector<Query> queries;
    std::vector<Relationship> relationships;
    // Damaged parts of system objects that the reading left out, one description each
    // ("proprietà dell'oggetto di sistema MSysNavPaneGroupToObjects"). Not empty means
    // the file is damaged, though every user table and query was read.
    QStringList skipped;
    // Parts of a sound file that this reading cannot read and left out or read only in part,
    // one description each ("campo Foto della tabella Clienti: tipo 18 non supportato"): what
    // the rest of the reading lacks. The rest is whole.
    QStringList unread;
};

} // namespace zolvent::access
