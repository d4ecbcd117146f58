#pragma once

// The properties Access keeps for a table and its fields (Required, DefaultValue, Caption,
// ValidationRule, the Lookup tab, ...) between the maps of a property block (jet4_properties.h)
// and the catalogue's members (catalogue.h): read by the reader, written by the writer.

#include "access/catalogue.h"
#include "access/jet4_properties.h"

#include <QStringList>

#include <vector>

namespace zolvent::access {

// Fills the properties of `table` and of its fields from the maps of the table's block: the
// table's own map (kind 0) and one map per field, found by name. A property of the right name
// whose value cannot be read (a type Access does not give it, a value of the wrong size) is left
// at its default and named in the result ("proprietà Caption del campo X della tabella T: ..."),
// the others are read.
QStringList readAccessProperties(const std::vector<jet4::PropertyMap>& maps, Table& table);

// A multi-value field (Access 2007) keeps its lookup and most of its properties on the "Value"
// column of its hidden table ("f_<32 hex digits>_<field>", which has a column
// "<table>_<field>"). Fills each property of such a field that its own map leaves at its
// default from that column, as Access shows them: as the field's own.
void addMultiValueProperties(std::vector<Table>& tables);

// The maps a written file gives `table`: its own (kind 0, when it has a property) and one per
// field, with the properties that are set (those left at their defaults are not written).
std::vector<jet4::PropertyMap> accessPropertyMaps(const Table& table);

} // namespace zolvent::access
