// The bank-client dBase tables of a sent rouble order: dbfnotes.dbf (type "2"), sber.dbf (type "5") and
// work.dbf (type "6"), one row appended per sending.
#pragma once

#include "orders/bank_client_texts.h"

namespace orders {

// True for the types written into a dBase table.
bool writesBankClientTable(const QString& type);

// Appends the order to the table of `type` in `folder`, as one transaction (a savepoint of the running one), the
// folder's lock held to its end; a missing table is first made from its template in the database folder (dbfnotes,
// ettab3, work), once the template is found to take the order (refused otherwise, naming the template and what it
// lacks, before anything is made in `folder`), and a table so made goes again when the transaction does not commit.
// A code (KBK, account, BIC, INN, KPP, OKTMO) longer than its field, or an amount too large for its field, in the
// table actually there, or a tax document date that is no date, is refused before anything is written into it,
// naming the value, the field and the table (or, for a table made now, the template) to widen:
// platform::MessageError. A table there of another program (no table, its memo file missing, a field the order goes
// into missing or of another type) is refused as such: files::Error. Returns the table's path.
QString appendBankClientRow(const OrderValues& o, const QString& type, const QString& folder, const QString& dbPath);

} // namespace orders
