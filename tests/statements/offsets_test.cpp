// Offsets: where an offset goes, the receipt article taken back, the execution
// with its refusals, and an execution stopped at each step and finished by the
// next one.
#include "recon_fixture.h"
#include "statements/offsets.h"
#include "statements/twnd_zz.h"
#include "support/crash_points.h"
#include "ui/data_source.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using statementtest::ReconFolder;
using statementtest::Values;

namespace {

// offset() stores a request ready to be executed, and execute() turns it into an expense booking
// in b20093, an archive row in doc0908 and a receipt in docp. The tests then look at each of those
// tables, and at the deletion mark of the request, to see whether the execution happened whole.
// The two budgets are separate: b20093 holds the expense articles, bp20093 the receipt articles.
class Offsets : public ::testing::Test, public ReconFolder {
protected:
  // A USD request of 100.25 paid by offset in roubles, its receipt article
  // 10102 picked (S2ZV holds its SUM).
  qint64 offset(Values more = {}) {
    // The sums agree at the request's rate: 100.25 times 31.2346 is 3131.26865, rounded to
    // 3131.27. Change one of the three and the others must follow. D4, 15.08.2009, decides the
    // archive and the quarter used by the execution.
    const qint64 rec =
        add(QStringLiteral("doc"), {{"KVIT", "X"},
                                    {"N", "12/09"},
                                    {"NP", "77"},
                                    {"D1", QDate(2009, 8, 1)},
                                    {"D4", QDate(2009, 8, 15)},
                                    {"SUM", 3131.27},
                                    {"SUMZ", 100.25},
                                    {"VALZ", "USD"},
                                    {"VAL", "RUR"},
                                    {"KURSZ", "31.2346"},
                                    {"KURSO", "1"},
                                    {"KV", "3"},
                                    {"NBAL", "10101"},
                                    {"NMBAL", "Статья расходов"},
                                    {"VAYN", "1"},
                                    {"TBUD", 1},
                                    {"ZZ", 1},
                                    {"NMPOL", "ООО Контрагент"},
                                    {"ACCPOL", "40702810000000000555"},
                                    {"OSN", "Зачет по акту 5"},
                                    {"BICBPOL", "3"},
                                    {"KABP", "10102"},
                                    {"BNKPOL", "Статья доходов"}});
    // The overrides are written over the stored row, so they win over the defaults. An invalid
    // QVariant takes a value out again, which is how the refusals get a document without an
    // article, date or rate.
    dbf::Table t = dbf::Table::open(db, QStringLiteral("doc"));
    t.go(rec);
    t.edit();
    for (const auto &[field, value] : more)
      t.field(field).set(value);
    t.post();
    // Sets the total instead of adding to it, so it is 3131.27 after each call, however many
    // offsets a test creates. It goes to 10102 even if the caller picked another receipt article.
    setBooked("bp20093", "10102", "S2ZV", 3131.27);
    return rec;
  }

  // Writes the value into each row of that article. When the table has no such article nothing
  // changes and nothing is reported, so the name must be one the fixture has put in.
  void setBooked(const char *table, const char *article, const char *field,
                 double value) {
    dbf::Table t = dbf::Table::open(db, QString::fromLatin1(table));
    for (t.first(); !t.eof(); t.next())
      if (t.field("TPB").asString() == QString::fromLatin1(article)) {
        t.edit();
        t.field(field).set(value);
        t.post();
      }
  }

  // A table that does not exist yet counts as 0. The archive of a month need not be there before
  // its first execution, and opening it would otherwise fail the check.
  int count(const QString &table) {
    if (!QFile::exists(QDir(db).filePath(table + QStringLiteral(".dbf"))))
      return 0;
    int n = 0;
    dbf::Table t = dbf::Table::open(db, table);
    for (t.first(); !t.eof(); t.next())
      ++n;
    return n;
  }

  // Gives back only success or refusal; the reason for a refusal has to be read from dialogs.
  bool execute(qint64 rec) {
    return statements::executeOffset(reconciler(), rec);
  }
};

// These rules depend on their arguments alone, so no fixture folder is needed. The month is its
// place within the quarter, counted from 1: August is the second month of the third quarter,
// December the third of the fourth. The archive name takes year and month, the budget name the
// full year and the quarter.
TEST(OffsetRules, PlaceOfTheDateAndTheReceiptsTable) {
  const struct {
    QDate d4;
    const char *archive, *table;
    int month;
  } cases[] = {
      {QDate(2009, 8, 15), "doc0908", "b20093", 2},
      {QDate(2010, 1, 31), "doc1001", "b20101", 1},
      {QDate(2009, 12, 1), "doc0912", "b20094", 3},
  };
  for (const auto &c : cases) {
    const statements::OffsetPlace p = statements::offsetPlace(c.d4);
    EXPECT_EQ(p.archive, c.archive);
    EXPECT_EQ(p.expenseTable, c.table);
    EXPECT_EQ(p.month, c.month);
  }
  // The quarter comes as text with a leading blank, which must not get into the table name.
  EXPECT_EQ(statements::offsetReceiptsTable(QDate(2009, 8, 1), " 3"),
            "bp20093");
}

TEST_F(Offsets, ExecutionBooksArchivesAndAddsTheReceipt) {
  const qint64 rec = offset();
  // Stops the test on failure, since what follows reads rows that exist only after an execution.
  ASSERT_TRUE(execute(rec));
  // 3131.27 roubles of a USD request at 31.2346: 100.25 booked at that rate,
  // paid by offset.
  EXPECT_DOUBLE_EQ(booked("b20093", "10101", "zit"), 3131.27);
  // An offset moves no money, so the total that ordinary payments add to must stay at 0.
  EXPECT_DOUBLE_EQ(booked("b20093", "10101", "S2TR"), 0);
  // The request is marked as deleted, not removed, so its record number can still be looked up.
  EXPECT_TRUE(deleted(QStringLiteral("doc"), rec));
  ASSERT_EQ(count(QStringLiteral("doc0908")), 1);
  const QString archive = QStringLiteral("doc0908");
  EXPECT_EQ(text(archive, 1, "KVIT"), "Z");
  // The archive row takes its D3 from the D4 of the request.
  EXPECT_EQ(value(archive, 1, "D3").toDate(), QDate(2009, 8, 15));
  EXPECT_EQ(text(archive, 1, "ACCPL"), "00000810000000000111");
  EXPECT_EQ(text(archive, 1, "NMPL"), "Зачет встречных требований");
  EXPECT_EQ(text(archive, 1, "BNKPL"), "Зачет встречных требований");
  // The archived payment and the receipt below carry the same identifier, 101, and the counter
  // stands at 101 afterwards: one execution uses one number.
  EXPECT_EQ(text(archive, 1, "ID"), "101");
  EXPECT_EQ(text(archive, 1, "NP"), "77");
  EXPECT_EQ(text(QStringLiteral("data"), 1, "R2"), "101");

  const QString docp = QStringLiteral("docp");
  ASSERT_EQ(count(docp), 1);
  // The receipt mirrors the request. Its payee becomes the payer here, while ACCPL receives the
  // expense article 10101 and not the payee's account. The receipt article and its name come from
  // KABP and BNKPOL. The currency is the rouble at rate 1, although the request was in dollars.
  const std::pair<const char *, QString> receipt[] = {
      {"NP", "77"},
      {"VALZ", "RUR"},
      {"KURS", "1"},
      {"GROUND", "Зачет по акту 5"},
      {"INNPL", "3"},
      {"NMPL", "ООО Контрагент"},
      {"ACCPL", "10101"},
      {"BNKPOL", "Зачет встречных требований"},
      {"ACCPOL", "00000810000000000111"},
      {"KV", "3"},
      {"NBAL", "10102"},
      {"NMBAL", "Статья доходов"},
      {"TO", "2"},
      {"R1", "2 bp20093"}, // made by an offset, holding its booking there
      {"ID", "101"},
      {"TB", ""},
  };
  for (const auto &[field, expected] : receipt)
    EXPECT_EQ(text(docp, 1, field), expected) << field;
  EXPECT_EQ(value(docp, 1, "D1").toDate(), QDate(2009, 8, 15));
  EXPECT_EQ(value(docp, 1, "D2").toDate(), QDate(2009, 8, 15));
  // The sum is the rouble amount that was offset, not the 100.25 of the request.
  EXPECT_DOUBLE_EQ(value(docp, 1, "SUMZ").toDouble(), 3131.27);
}

// The first four documents lack something the execution asks for, and a blank number counts as a
// missing one. The last is complete, but its expense article has no budget row, so the refusal
// comes from the booking itself. In each case no table may show a trace of the attempt.
TEST_F(Offsets, RefusalsChangeNothing) {
  const struct {
    Values fields;
    const char *message;
  } cases[] = {
      {{{"KABP", QVariant()}},
       "Предварительно укажите номер зачета и статью бюджета доходов"},
      {{{"NP", " "}},
       "Предварительно укажите номер зачета и статью бюджета доходов"},
      {{{"D4", QVariant()}},
       "Ошибка - в сквитованном документе нет даты ОПЛАТЫ. Операция "
       "отменяется"},
      {{{"KURSZ", QVariant()}},
       "У зачета № 77 (заявка 12/09) не указан курс заявки. Операция "
       "отменяется"},
      // No article 10109 in b20093: the budget refuses the booking.
      {{{"NBAL", "10109"}}, nullptr},
  };
  for (const auto &c : cases) {
    const qint64 rec = offset(c.fields);
    // Taken after offset() and compared byte by byte, so a change in a field the test does not
    // name would be noticed too.
    const QByteArray budget = records(QStringLiteral("b20093"));
    dialogs.clearShown();
    EXPECT_FALSE(execute(rec));
    // A null message means that the text is not checked for that case, only the refusal and its
    // effects.
    if (c.message) {
      EXPECT_EQ(dialogs.lastShown(), QString::fromUtf8(c.message));
    }
    EXPECT_FALSE(deleted(QStringLiteral("doc"), rec));
    EXPECT_EQ(records(QStringLiteral("b20093")), budget);
    EXPECT_EQ(count(QStringLiteral("docp")), 0);
    EXPECT_EQ(count(QStringLiteral("doc0908")), 0);
    // A refused execution must not leave its file in the offsets folder either; the file is named
    // by the record number.
    EXPECT_FALSE(
        QDir(db).exists(QStringLiteral("offsets/doc%1.json").arg(rec)));
  }
}

TEST_F(Offsets, ReceiptArticleTakenBack) {
  const qint64 rec = offset();
  ASSERT_TRUE(statements::takeReceiptArticleBack(ws.state, dialogs, rec));
  // The total was exactly the 3131.27 of this document, so taking the article back brings it to 0.
  // The document loses the article's number and name together.
  EXPECT_DOUBLE_EQ(booked("bp20093", "10102", "S2ZV"), 0);
  EXPECT_EQ(text(QStringLiteral("doc"), rec, "KABP"), "");
  EXPECT_EQ(text(QStringLiteral("doc"), rec, "BNKPOL"), "");

  // An article no longer in the receipts budget: the clerk is asked; on No the
  // document keeps it, on Yes it loses it and no budget row changes.
  const qint64 gone = offset({{"KABP", "10199"}});
  const QByteArray budget = records(QStringLiteral("bp20093"));
  const QString question =
      QStringLiteral("Статья 10199 не найдена в бюджете. Снять статью с "
                     "документа без изменения бюджета?");
  // The answer has to be prepared before the call that asks the question. The text names the
  // article, so the wording is checked as well.
  dialogs.expectAsk(question, ui::Answer::No);
  EXPECT_FALSE(statements::takeReceiptArticleBack(ws.state, dialogs, gone));
  EXPECT_EQ(text(QStringLiteral("doc"), gone, "KABP"), "10199");
  dialogs.expectAsk(question, ui::Answer::Yes);
  EXPECT_TRUE(statements::takeReceiptArticleBack(ws.state, dialogs, gone));
  EXPECT_EQ(text(QStringLiteral("doc"), gone, "KABP"), "");
  EXPECT_EQ(records(QStringLiteral("bp20093")), budget);
  // Confirms that both prepared questions were really asked.
  dialogs.verifyDone();
}

// An execution stopped at any of its writes and syncs is there whole or not at all for the next copy; executing
// again then books it, adds its receipt and archives it once.
TEST_F(Offsets, AStoppedExecutionIsWholeOrNotAtAll) {
  // Global to the process, hence switched back after the last round.
  dbf::detail::syncToDisk = false;
  qint64 rec = 0;
  double before = 0;
  int receipts = 0, archived = 0;
  const int points = testsupport::forEachCrashPoint(
      [&] {
        // The tables are not rebuilt between rounds, so bookings, receipts and archive rows pile
        // up. Each round therefore adds a new request and notes the figures just before the
        // execution, and the checks look only at the difference.
        rec = offset();
        before = booked("b20093", "10101", "zit");
        receipts = count(QStringLiteral("docp"));
        archived = count(QStringLiteral("doc0908"));
      },
      [&] { execute(rec); },
      [&](int k) {
        SCOPED_TRACE(k);
        const bool done = deleted(QStringLiteral("doc"), rec);   // the next copy rolls back first
        // The deletion mark of the request stands for the whole execution: if it is there, the
        // booking, the receipt and the archive row must be there too, and if not, none of them.
        EXPECT_DOUBLE_EQ(booked("b20093", "10101", "zit"), before + (done ? 3131.27 : 0));
        EXPECT_EQ(count(QStringLiteral("docp")), receipts + (done ? 1 : 0));
        EXPECT_EQ(count(QStringLiteral("doc0908")), archived + (done ? 1 : 0));
        if (!done) {
          ASSERT_TRUE(execute(rec));
        }
        // From here the result is the same for a rolled back execution that was repeated and for
        // one that had gone through: each figure has grown exactly once.
        EXPECT_DOUBLE_EQ(booked("b20093", "10101", "zit"), before + 3131.27);
        EXPECT_EQ(count(QStringLiteral("docp")), receipts + 1);
        EXPECT_EQ(count(QStringLiteral("doc0908")), archived + 1);
        EXPECT_TRUE(deleted(QStringLiteral("doc"), rec));
      });
  dbf::detail::syncToDisk = true;
  EXPECT_GT(points, 10);
}

TEST_F(Offsets, WindowExecutesAfterTheQuestion) {
  const qint64 rec = offset();
  Twnd_zz *slot = nullptr;
  Twnd_zz &zz = ws.create(slot);
  zz.show();
  // The window opens its list on show(), so the waiting offset can be counted at once.
  ASSERT_EQ(zz.qz->rowCount(), 1);
  // Must be set before the click, because the click runs the whole handler, including the
  // question, before it returns.
  dialogs.expectAsk(QString::fromUtf16(statements::kExecuteQuestion),
                    ui::Answer::No);
  zz.Button3->click();
  EXPECT_FALSE(deleted(QStringLiteral("doc"), rec));

  dialogs.expectAsk(QString::fromUtf16(statements::kExecuteQuestion),
                    ui::Answer::Yes);
  zz.Button3->click();
  EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(statements::kExecuted));
  EXPECT_TRUE(deleted(QStringLiteral("doc"), rec));
  // The executed request has left the list without the window being opened again.
  EXPECT_EQ(zz.qz->rowCount(), 0);
  zz.hide();
  // Hiding the window also closes its data set.
  EXPECT_FALSE(zz.qz->active());
}

} // namespace
