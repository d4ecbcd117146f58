#pragma once

// Saved queries as Jet stores them: rows of the system table MSysQueries, one query a
// group of rows sharing an ObjectId. Each row has an Attribute saying what it holds:
//
//   0    start of the definition
//   1    kind of query (Flag: 1 select, 2 make-table, 3 append, 4 update, 5 delete,
//        6 crosstab, 7 data-definition, 8 pass-through, 9 union); Name1 the target
//        table of INTO; Expression the text of pass-through and data-definition queries
//   2    a parameter: Name1 its name, Flag its DAO type
//   3    options (Flag bits: 1 all fields "*", 2 DISTINCT, 4 owner access, 8 DISTINCTROW,
//        16 TOP, 32 PERCENT); Name1 the number of TOP; for a union, bit 2 clear is ALL
//   4    external database: Name1 the database, Name2 its connect string
//   5    a table: Name1 its name, Name2 its alias, Expression a sub-query (the parts of
//        a union)
//   6    an output column: Expression, Name1 its alias, Name2 the target column of an
//        append or update; Flag in a crosstab: 0 value, 1 column heading, 2 row heading
//   7    a join: Name1 and Name2 the two tables, Expression the ON condition,
//        Flag 1 inner, 2 left, 3 right
//   8    WHERE condition          9    GROUP BY expression (Flag 1: the crosstab pivot)
//   10   HAVING condition         11   ORDER BY expression, Name1 "D" for descending
//   255  end of the definition

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zolvent::access {

// One row of MSysQueries; a null Name1, Name2 or Expression is an empty string.
struct QueryRow {
    int attribute = 0;
    QString name1;
    QString name2;
    QString expression;
    std::optional<int> flag;
    std::optional<int> extra; // LvExtra: the size of a Text parameter
};

// Attribute codes of MSysQueries rows.
enum QueryAttribute {
    kQueryStart = 0,
    kQueryType = 1,
    kQueryParameter = 2,
    kQueryFlags = 3,
    kQueryRemoteDb = 4,
    kQueryTable = 5,
    kQueryColumn = 6,
    kQueryJoin = 7,
    kQueryWhere = 8,
    kQueryGroupBy = 9,
    kQueryHaving = 10,
    kQueryOrderBy = 11,
    kQueryEnd = 255,
};

// Query kinds in the Flag of the attribute-1 row.
enum StoredQueryKind {
    kStoredSelect = 1,
    kStoredMakeTable = 2,
    kStoredAppend = 3,
    kStoredUpdate = 4,
    kStoredDelete = 5,
    kStoredCrosstab = 6,
    kStoredDataDefinition = 7,
    kStoredPassThrough = 8,
    kStoredUnion = 9,
};

// Bits of the Flag of the attribute-3 row.
enum SelectFlags {
    kSelectStar = 0x01,
    kSelectDistinct = 0x02,
    kSelectOwnerAccess = 0x04,
    kSelectDistinctRow = 0x08,
    kSelectTop = 0x10,
    kSelectPercent = 0x20,
};

// The rows of one query, grouped by what they describe, in stored order.
struct QueryDefinition {
    struct Parameter {
        QString name;
        int type = 0; // DAO type
        int size = 0; // characters of a Text parameter; 0 when none is declared
    };
    struct TableRef {
        QString name;
        QString alias;
        QString expression; // sub-query text, for the parts of a union
    };
    struct Column {
        QString expression;
        QString alias;
        QString target; // append/update target column
        int flag = 0;
    };
    struct Join {
        QString left;
        QString right;
        QString condition;
        int kind = 1; // 1 inner, 2 left, 3 right
    };
    struct Order {
        QString expression;
        bool descending = false;
    };

    int kind = 1;    // Attribute 1 Flag
    int options = 0; // Attribute 3 Flag
    QString top;     // Attribute 3 Name1
    QString into;    // Attribute 1 Name1
    QString text;    // Attribute 1 Expression
    QString externalDatabase;
    QString externalConnect;
    std::vector<Parameter> parameters;
    std::vector<TableRef> tables;
    std::vector<Column> columns;
    std::vector<Join> joins;
    QString where;
    std::vector<Column> groupBy;
    QString having;
    std::vector<Order> orderBy;

    static QueryDefinition fromRows(const std::vector<QueryRow>& rows);
    // The DAO type code (dbQSelect ... dbQSetOperation), of this query or of a stored kind.
    int daoType() const { return daoTypeOf(kind); }
    static int daoTypeOf(int kind);
    // The SQL text as the engine rebuilds it: clauses on lines joined by CR LF, a final
    // ";" and CR LF. Union, pass-through and data-definition queries give their stored text.
    QString sql() const;
};

// A name as Jet SQL writes it: in brackets unless it is a plain identifier.
QString sqlName(const QString& name);
// The name of a DAO type in a PARAMETERS clause ("Text", "DateTime", ...).
QString parameterTypeName(int daoType);

} // namespace zolvent::access
