// Offsets: the receipt article taken back, and the execution of an offset with
// its note for a stopped run.
#include "statements/offsets.h"

#include "platform/dbf/error.h"
#include "platform/dbf/record_batch.h"
#include "platform/dbf/table.h"
#include "platform/sql/expr.h"
#include "platform/text/dates.h"
#include "shell/settings_record.h"
#include "tables/archive_names.h"
#include "tables/record_move.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace statements {

namespace detail {
std::function<void(OffsetStep)> offsetHook;
}

namespace {

const QString kDoc = QStringLiteral("doc");
const QString kReceipts = QStringLiteral("docp");
const QString kOffsetAccount = QStringLiteral("00000810000000000111");
const QString kOffsetName = QStringLiteral("Зачет встречных требований");

struct Refusal {
  QString message;
};
[[noreturn]] void refuse(const QString &message) { throw Refusal{message}; }

QString text(dbf::Table &t, const char *field) {
  return t.field(field).asString().trimmed();
}

void reach(OffsetStep step) {
  if (detail::offsetHook)
    detail::offsetHook(step);
}

// What an execution under way has done, kept beside the database until it is
// finished.
struct OffsetNote {
  QString n, np; // the document the note belongs to, as it read when the note
                 // was written
  qint64 id = 0; // the identifier of the receipt and the archived document
  bool booked = false;
  double amount = 0, rate = 1;
};

QString notePath(const QString &db, qint64 rec) {
  return QDir(db).filePath(QStringLiteral("offsets/doc%1.json").arg(rec));
}

void writeNote(const QString &path, const OffsetNote &n) {
  const QJsonObject o{{QStringLiteral("N"), n.n},
                      {QStringLiteral("NP"), n.np},
                      {QStringLiteral("ID"), n.id},
                      {QStringLiteral("booked"), n.booked},
                      {QStringLiteral("amount"), n.amount},
                      {QStringLiteral("rate"), n.rate}};
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile f(path);
  const QByteArray bytes = QJsonDocument(o).toJson();
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() ||
      !f.commit())
    throw dbf::Error(
        QStringLiteral("Не удалось записать отметку исполнения зачета"), path);
}

// The note of the document the cursor stands on; a note of another document
// (the table was packed since) goes.
std::optional<OffsetNote> readNote(const QString &path, dbf::Table &doc) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return std::nullopt;
  const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
  f.close();
  OffsetNote n{o.value(QStringLiteral("N")).toString(),
               o.value(QStringLiteral("NP")).toString(),
               o.value(QStringLiteral("ID")).toInteger(),
               o.value(QStringLiteral("booked")).toBool(),
               o.value(QStringLiteral("amount")).toDouble(),
               o.value(QStringLiteral("rate")).toDouble(1)};
  if (n.id <= 0 || n.n != text(doc, "N") || n.np != text(doc, "NP")) {
    QFile::remove(path);
    return std::nullopt;
  }
  return n;
}

// The record of the receipt carrying the identifier, 0 when there is none.
qint64 receiptOf(dbf::Table &receipts, qint64 id) {
  const QString wanted = QString::number(id);
  for (receipts.first(); !receipts.eof(); receipts.next())
    if (text(receipts, "ID") == wanted && receipts.field("TO").asInt() == 2)
      return receipts.recNo();
  return 0;
}

void appendReceipt(dbf::Table &receipts, dbf::Table &doc, qint64 id) {
  const QDate d4 = doc.field("D4").asDate();
  receipts.append();
  const std::pair<const char *, QVariant> values[] = {
      {"D1", d4},
      {"D2", d4},
      {"NP", text(doc, "NP")},
      {"SUMZ", doc.field("SUM").asDouble()},
      {"VALZ", text(doc, "VAL")},
      {"KURS", text(doc, "KURSO")},
      {"GROUND", text(doc, "OSN")},
      {"INNPL", text(doc, "KV")},
      {"NMPL", text(doc, "NMPOL")},
      {"ACCPL", text(doc, "NBAL")},
      {"BNKPOL", kOffsetName},
      {"ACCPOL", kOffsetAccount},
      {"KV", text(doc, "BICBPOL")},
      {"NBAL", text(doc, "KABP")},
      {"NMBAL", text(doc, "BNKPOL")},
      {"TO", 2},
      {"R1", QStringLiteral("2")},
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
  p.offset = 1;
  p.bills = 0;
  return p;
}

} // namespace

OffsetPlace offsetPlace(const QDate &d4) {
  return {tables::archiveTableBase(tables::ArchiveKind::Payments, d4),
          expenseQuarterTable(d4), quarterOfMonth(d4.month())->month};
}

QString offsetReceiptsTable(const QDate &d1, const QString &kv) {
  return QStringLiteral("bp%1%2").arg(d1.year()).arg(kv.trimmed());
}

bool takeReceiptArticleBack(const ui::WorkingState &st, ui::Dialogs &dialogs,
                            qint64 rec) {
  dbf::Table doc = dbf::Table::open(st.db_path, kDoc);
  doc.go(rec);
  if (doc.isDeleted())
    return false;
  const QString article = text(doc, "KABP");
  const QString table =
      offsetReceiptsTable(doc.field("D1").asDate(), text(doc, "KV"));
  std::optional<dbf::Table> budget;
  try {
    budget.emplace(dbf::Table::open(st.db_path, table));
  } catch (const dbf::Error &) {
    // no such quarter table: the article is reported as not found
  }
  qint64 row = 0;
  if (budget && !article.isEmpty())
    for (budget->first(); !budget->eof() && row == 0; budget->next())
      if (text(*budget, "TPB") == article)
        row = budget->recNo();
  if (row == 0) {
    dialogs.message(
        QStringLiteral("Статья %1 в бюджете не найдена.Операция отменяется")
            .arg(article),
        ui::MessageKind::Warning);
    return false;
  }
  budget->go(row);
  dbf::RecordBatch batch;
  batch.edit(*budget);
  batch.edit(doc);
  dbf::Field s2zv = budget->field("S2ZV");
  s2zv.set(s2zv.asDouble() - doc.field("SUM").asDouble());
  doc.field("KABP").set(QVariant());
  doc.field("BNKPOL").set(QVariant());
  batch.post();
  return true;
}

std::optional<QString> offsetRefusal(dbf::Table &doc) {
  if (text(doc, "NP").isEmpty() || text(doc, "KABP").isEmpty())
    return QStringLiteral(
        "Предварительно укажите номер зачета и статью бюджета доходов");
  if (!doc.field("D4").asDate().isValid())
    return QStringLiteral("Ошибка - в сквитованном документе нет даты ОПЛАТЫ. "
                          "Операция отменяется");
  return std::nullopt;
}

bool executeOffset(const Reconciler &r, qint64 rec) {
  const QString &db = r.st.db_path;
  const QString path = notePath(db, rec);
  dbf::Table doc = dbf::Table::open(db, kDoc);
  bool fresh = false;
  OffsetNote note;
  qint64 receiptAdded = 0;
  try {
    if (!lockLive(doc, rec) || text(doc, "KVIT") != u"X")
      refuse(QStringLiteral("Зачет уже исполнен другим пользователем"));
    if (const auto refusal = offsetRefusal(doc))
      refuse(*refusal);
    const OffsetPlace place = offsetPlace(doc.field("D4").asDate());
    // The tables it writes are there and open before anything is written.
    tables::ensureArchiveTable(
        db, tables::archiveTemplate(tables::ArchiveKind::Payments),
        place.archive);
    dbf::Table archive = dbf::Table::open(db, place.archive);
    dbf::Table receipts = dbf::Table::open(db, kReceipts);
    dbf::Table settings = shell::openSettings(db);

    if (const auto stopped = readNote(path, doc)) {
      note = *stopped;
    } else {
      const auto a = bookedAmount(documentAmounts(doc));
      if (!a)
        refuse(QStringLiteral("У зачета № %1 (заявка %2) не указан курс "
                              "заявки. Операция отменяется")
                   .arg(text(doc, "NP"), text(doc, "N")));
      note = {text(doc, "N"),
              text(doc, "NP"),
              shell::raiseCounter(settings, QStringLiteral("R2")),
              false,
              a->amount,
              a->rate};
    }
    if (!note.booked) {
      writeNote(path, note);
      reach(OffsetStep::NoteWritten);
      if (!r.post(offsetPosting(doc, place, note.amount, note.rate))) {
        QFile::remove(path);
        doc.cancel();
        return false;
      }
      fresh = true;
      note.booked = true;
      writeNote(path, note);
      reach(OffsetStep::Booked);
    }
    if (receiptOf(receipts, note.id) == 0) {
      appendReceipt(receipts, doc, note.id);
      receiptAdded = receipts.recNo();
      reach(OffsetStep::ReceiptWritten);
    }
    const tables::FieldChanges changes{
        {QStringLiteral("KVIT"), QStringLiteral("Z")},
        {QStringLiteral("D3"), doc.field("D4").asDate()},
        {QStringLiteral("ACCPL"), kOffsetAccount},
        {QStringLiteral("NMPL"), kOffsetName},
        {QStringLiteral("BNKPL"), kOffsetName},
        {QStringLiteral("ID"), QString::number(note.id)}};
    doc.cancel(); // the move locks and reads the document again
    doc.go(rec);
    tables::moveRecord(doc, archive, changes);
    QFile::remove(path);
    return true;
  } catch (const Refusal &refusal) {
    doc.cancel();
    r.dialogs.message(refusal.message, ui::MessageKind::Warning);
    return false;
  } catch (...) {
    doc.cancel();
    if (fresh) {
      // Nothing of this run stays: its receipt goes and the booking is booked
      // back.
      if (receiptAdded) {
        dbf::Table receipts = dbf::Table::open(db, kReceipts);
        receipts.go(receiptAdded);
        receipts.remove();
      }
      doc.go(rec);
      budget::Posting back = offsetPosting(
          doc, offsetPlace(doc.field("D4").asDate()), -note.amount, note.rate);
      if (r.post(back))
        QFile::remove(path);
    }
    throw;
  }
}

} // namespace statements
