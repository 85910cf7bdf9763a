// Offsets: the receipt article taken back, and the execution of an offset, each
// one transaction.
#include "statements/offsets.h"

#include "budget/document_booking.h"
#include "platform/dbf/error.h"
#include "platform/dbf/transaction.h"
#include "platform/dbf/table.h"
#include "platform/sql/expr.h"
#include "platform/text/dates.h"
#include "shell/settings_record.h"
#include "tables/archive_names.h"
#include "tables/record_move.h"
#include "ui/dialogs.h"
#include "ui/window.h"
#include "ui/working_state.h"


namespace statements {

namespace {

const QString kOffsetDoc = QStringLiteral("doc");
const QString kReceipts = QStringLiteral("docp");
// Stands for the organisation's own side on both documents an execution leaves: payee account
// (ACCPOL) of the receipt and payer account (ACCPL) of the archived offset, each with kOffsetName
// as the bank.
const QString kOffsetAccount = QStringLiteral("00000810000000000111");
const QString kOffsetName = QStringLiteral("Зачет встречных требований");

// Thrown inside the transaction block of executeOffset and caught outside it, so the uncommitted
// transaction is already gone when the message waits for the user.
struct OffsetRefusal {
  QString message;
};
[[noreturn]] void refuseOffset(const QString &message) { throw OffsetRefusal{message}; }

QString offsetText(dbf::Table &t, const char *field) {
  return t.field(field).asString().trimmed();
}

// The receipt of the executed offset takes its booking over: R1 names the
// table the offset was booked in (budget::executedOffsetMark), so that "-" on
// the receipt takes back exactly what the offset's pick added.
void appendReceipt(const ui::WorkingState &st, dbf::Table &receipts,
                   dbf::Table &doc, qint64 id) {
  const QDate d4 = doc.field("D4").asDate();
  // Read from the offset while it still stands in doc with its budget key; the table found here
  // goes into R1 below.
  const budget::Booking booked = budget::bookingOf(
      st, budget::BookedDocument::Offset,
      [&doc](const char *field) { return doc.field(field).value(); });
  receipts.append();
  // The sides are swapped: the offset's payee (KV, NMPOL, NBAL) becomes the receipt's payer
  // (INNPL, NMPL, ACCPL). The budget key moves too: KABP to NBAL, BNKPOL to NMBAL, BICBPOL to KV.
  // Both dates are the offset's D4, not its D1.
  const std::pair<const char *, QVariant> values[] = {
      {"D1", d4},
      {"D2", d4},
      {"NP", offsetText(doc, "NP")},
      {"SUMZ", doc.field("SUM").asDouble()},
      {"VALZ", offsetText(doc, "VAL")},
      {"KURS", offsetText(doc, "KURSO")},
      {"GROUND", offsetText(doc, "OSN")},
      {"INNPL", offsetText(doc, "KV")},
      {"NMPL", offsetText(doc, "NMPOL")},
      {"ACCPL", offsetText(doc, "NBAL")},
      {"BNKPOL", kOffsetName},
      {"ACCPOL", kOffsetAccount},
      {"KV", offsetText(doc, "BICBPOL")},
      {"NBAL", offsetText(doc, "KABP")},
      {"NMBAL", offsetText(doc, "BNKPOL")},
      {"TO", 2},
      {"R1", budget::executedOffsetMark(booked.table)},
      {"ID", QString::number(id)},
  };
  for (const auto &[field, value] : values)
    receipts.field(field).set(value);
  receipts.post();
}

budget::Posting offsetPosting(dbf::Table &doc, const OffsetPlace &place,
                              double amount, double rate) {
  budget::Posting p = documentPosting(doc, place.month, place.expenseTable,
                                      budget::PostingKind::Paid, amount, rate);
  // Set after documentPosting has filled the posting, so these two values hold whatever it put
  // there.
  p.offset = 1;
  p.bills = 0;
  return p;
}

} // namespace

// Needs a valid date, since the quarter is dereferenced unchecked; executeOffset calls it only
// after offsetRefusal has passed D4.
OffsetPlace offsetPlace(const QDate &d4) {
  return {tables::archiveTableBase(tables::ArchiveKind::Payments, d4),
          expenseQuarterTable(d4), quarterOfMonth(d4.month())->month};
}

QString offsetReceiptsTable(const QDate &d1, const QString &kv) {
  // A D1 in 2024 with KV " 3 " gives "bp20243".
  return QStringLiteral("bp%1%2").arg(d1.year()).arg(kv.trimmed());
}

bool takeReceiptArticleBack(const ui::WorkingState &st, ui::Dialogs &dialogs,
                            qint64 rec) {
  dbf::Table doc = dbf::Table::open(st.db_path, kOffsetDoc);
  doc.go(rec);
  if (doc.isDeleted())
    return false;
  try {
    dbf::Transaction tx;
    doc.edit();
    // Must run before the fields are cleared: it reads the booking out of the record through this
    // callback. An Abort from it skips the commit, so the budget and the document both stay as
    // they were.
    budget::takeBackDocument(
        st, dialogs, budget::BookedDocument::Offset,
        [&doc](const char *field) { return doc.field(field).value(); });
    // The whole receipt side the pick wrote goes, its quarter too: taken back
    // to the requests ("Отм"), the document shows no budget key as a bank.
    for (const char *field : {"KABP", "BNKPOL", "BICBPOL"})
      doc.field(field).set(QVariant());
    doc.post();
    tx.commit();
  } catch (const ui::Abort &) {
    return false;
  }
  return true;
}

// Fields of blanks count as empty. executeOffset asks again under the record lock, because the
// document may have changed while the user was answering the question.
std::optional<QString> offsetRefusal(dbf::Table &doc) {
  if (offsetText(doc, "NP").isEmpty() || offsetText(doc, "KABP").isEmpty())
    return QStringLiteral(
        "Предварительно укажите номер зачета и статью бюджета доходов");
  if (!doc.field("D4").asDate().isValid())
    return QStringLiteral("Ошибка - в сквитованном документе нет даты ОПЛАТЫ. "
                          "Операция отменяется");
  return std::nullopt;
}

// One transaction: the receipt's identifier, the booking, the receipt and the document's move into the archive.
bool executeOffset(const Reconciler &r, qint64 rec) {
  const QString &db = r.st.db_path;
  dbf::Table doc = dbf::Table::open(db, kOffsetDoc);
  try {
    dbf::Transaction tx;
    // KVIT is read only once the record is locked, so of two copies executing the same offset the
    // later one is refused instead of booking it twice.
    if (!lockLive(doc, rec) || offsetText(doc, "KVIT") != u"X")
      refuseOffset(QStringLiteral("Зачет уже исполнен другим пользователем"));
    if (const auto refusal = offsetRefusal(doc))
      refuseOffset(*refusal);
    const OffsetPlace place = offsetPlace(doc.field("D4").asDate());
    // The tables it writes are there and open before anything is written.
    tables::ensureArchiveTable(
        db, tables::archiveTemplate(tables::ArchiveKind::Payments),
        place.archive);
    dbf::Table archive = dbf::Table::open(db, place.archive);
    dbf::Table receipts = dbf::Table::open(db, kReceipts);
    const auto a = bookedAmount(documentAmounts(doc));
    // Without an amount and rate to book there is no posting; refused before the counter is
    // raised.
    if (!a)
      refuseOffset(QStringLiteral("У зачета № %1 (заявка %2) не указан курс "
                            "заявки. Операция отменяется")
                 .arg(offsetText(doc, "NP"), offsetText(doc, "N")));
    // Raised within the transaction, so a refused booking below gives the number back. The same id
    // goes to the receipt and the archived document, which ties the two together.
    const qint64 id = shell::raiseCounter(db, QStringLiteral("R2"));
    if (!r.post(offsetPosting(doc, place, a->amount, a->rate)))
      return false;
    // Comes before the move, as it copies its values from the record still in doc.
    appendReceipt(r.st, receipts, doc, id);
    // Applied to the archived record: 'Z' replaces the 'X' that marks an open offset, and D3 takes
    // the payment date D4.
    const tables::FieldChanges changes{
        {QStringLiteral("KVIT"), QStringLiteral("Z")},
        {QStringLiteral("D3"), doc.field("D4").asDate()},
        {QStringLiteral("ACCPL"), kOffsetAccount},
        {QStringLiteral("NMPL"), kOffsetName},
        {QStringLiteral("BNKPL"), kOffsetName},
        {QStringLiteral("ID"), QString::number(id)}};
    tables::moveRecord(doc, archive, changes);
    tx.commit();
    return true;
  } catch (const OffsetRefusal &refusal) {
    r.dialogs.message(refusal.message, ui::MessageKind::Warning);
    return false;
  }
}

} // namespace statements
