// A consolidated payment spread over its member documents ("Сводное п.п."), and the move of reconciled documents
// into the monthly archives ("В архив").
#pragma once

#include "statements/reconciliation.h"

namespace statements {

// Spreads the reconciled head `headRec` ("-C" in N) over its members (KBK "SVV", OKATO the head's N): the sum
// check, the members' rate differences booked as prepared, the members and the head rewritten, the head renamed
// "-c", and head and members booked as paid. Nothing is written until every posting was made; a refusal books the
// postings made back, so head and members stay as they were. False after the refusal's message.
bool consolidate(const Reconciler& r, qint64 headRec);

// "В архив": every reconciled document with its article, payee, payment date and payer account (outside the
// central mode also its customer) moves into the archive of its payment month with a new identifier from DATA.R2.
// A consolidated head stops the run unless `consolidatedToo`, when it is spread first. Shows the messages of the
// run, the count at the end included.
struct ArchiveOutcome {
    int archived = 0;
    qint64 head = 0;   // the consolidated head that stopped the run
};
ArchiveOutcome archiveReconciled(const Reconciler& r, bool consolidatedToo);

// The filter of the documents "В архив" takes.
QString archiveFilter(bool central);

} // namespace statements
