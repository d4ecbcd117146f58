#pragma once

// A small generated site for the behaviour tests: the real writers (Config.inc, Common.inc,
// the two templates, the per-table pages) run over a repository with a few tables, plus a
// page that logs the visitor in. The stand-in tables for the pages are declared by the tests.

#include <QString>

namespace zolvent::tabletpl {

// Fields of the sample catalogue (name, repository type word, key flag) per table:
//   Clienti  ID Long (key), Nome Testo, Attivo Boolean, Eta Long, Note Memo
//   Codici   Codice Testo (key), Descrizione Testo, Immagine LongBinary
//   Appunti  Testo Testo, Valore Long              (no primary key)
//   Numeri   ID Long (key), Valore Long
//   L'ordine & co   Cod Long (key), Prezzo (euro) Long, Nome "breve" Testo, a<b> Testo
//   Order Details   OrderID Long (key), ProductID Long (key), UnitPrice Currency, Quantity Integer
//   Ordini   OrderID Long (key), EmployeeID Long, OrderDate Date/Time, Freight Currency, Città Testo
// The project's GridNRow is 10 and its author "Anna Verdi".
// Writes the site into `folder` (created when missing); returns the messages the writers
// showed, empty when all went well.
QString buildSampleSite(const QString& folder);

} // namespace zolvent::tabletpl
