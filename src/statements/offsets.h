// Offsets: payment documents of doc settled by mutual claims (KVIT 'X'). Their
// receipt article is taken back out of the receipts budget, and an offset is
// executed: booked as paid, added as a receipt to docp and moved into the
// payments archive of its date.
#pragma once

#include "statements/reconciliation.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace statements {

inline const QString kOffsetDocuments = QStringLiteral("(kvit='X')");

// Where an offset of date D4 goes: the payments archive "doc<yymm>", the
// expenses quarter table "b20<yy><q>" and the month within the quarter.
struct OffsetPlace {
  QString archive;
  QString expenseTable;
  int month = 0;
};
OffsetPlace offsetPlace(const QDate &d4);

// The receipts quarter table of an offset: "bp" + year of D1 + its KV.
QString offsetReceiptsTable(const QDate &d1, const QString &kv);

// "---": the offset `rec` of doc gives its amount back to its receipt article's
// S2ZV and loses the article with its quarter (KABP, BNKPOL, BICBPOL), both
// written together. An article no longer in the table: the clerk is asked
// budget::noRowQuestion, and Yes clears the article alone. False after a
// message or a No.
bool takeReceiptArticleBack(const ui::WorkingState &st, ui::Dialogs &dialogs,
                            qint64 rec);

// What stops "Исполнить" before the question: the message, or nothing when the
// offset may be executed.
std::optional<QString> offsetRefusal(dbf::Table &doc);

inline constexpr char16_t kExecuteQuestion[] =
    u"Сбрасываем зачет в АРХИВ расходов и АРХИВ поступлений ?";
inline constexpr char16_t kExecuted[] =
    u"Зачет перенесен в архив исх. док и архив поступлений";

// Executes the offset `rec` of doc (after the user's Yes): books it as paid by
// offset into the expenses budget of its D4, appends the receipt to docp (which
// takes the offset's receipts booking over, budget::executedOffsetMark) and
// moves the document into the archive of its D4 as 'Z', the receipt and the
// archived document carrying one new identifier from DATA.R2, all in one
// transaction. A refused booking changes nothing. False after a message; the
// final message is the caller's. Throws dbf::Error when a record is held by
// another copy past the wait, with nothing written.
bool executeOffset(const Reconciler &r, qint64 rec);

} // namespace statements
