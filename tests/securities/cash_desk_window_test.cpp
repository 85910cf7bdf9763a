// The bill cash desk windows: the act window's lists, text, total check, bill
// list, issue marks and the fields every post writes; the cash order window's
// selection, new orders, words, pickers and print, and its table made once.
#include "dbf_read.h"
#include "platform/dbf/table.h"
#include "platform/report/document.h"
#include "securities/twnd_kd.h"
#include "securities/twnd_vek.h"
#include "shell/ref_pick_modes.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/cash_desk_layouts.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/data_source.h"
#include "ui/navigator.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Values = std::initializer_list<std::pair<const char *, QVariant>>;

// Amounts are grouped with this no-break blank in stored fields and in messages. An expected
// string typed with an ordinary space would look the same and still not match.
const QString kWindowNbsp = QStringLiteral("\u00A0");

// Starts each test with a fresh database folder. Records are written straight into its tables, the
// window is opened over them, and the results are read back from disk, not from the window's own
// buffer.
class CashDesk : public ::testing::Test {
protected:
  // The initializers depend on the order in which the members are declared: db is derived from
  // home, and ws is handed dialogs, so home and dialogs must stay declared above their users.
  CashDesk() : db(home.file(QStringLiteral("db"))), ws(home.path(), dialogs) {
    QDir().mkpath(db);
    // The cash order table printvek is left out on purpose: its creation is tested below, and
    // tests that fill it themselves call ensureCashOrderTable first.
    tables::createTable(db, QStringLiteral("doc"), tables::paydocRecord);
    tables::createTable(db, QStringLiteral("VEK"), tables::actBills);
    for (const char *name : {"vek1", "vek2", "vek3"})
      tables::createTable(db, QString::fromLatin1(name), tables::paperRecord);
    // Set before a window exists, since both windows are created lazily by actWindow and
    // orderWindow. The user name is what later tests expect in field R1 of a posted act.
    ws.state.db_path = db;
    ws.state.user_fio = QStringLiteral("Петрова А.А.");
  }

  // Appends and posts one record, then returns its number, which the tests keep for reading the
  // record back. Fields not named in values stay as append leaves them.
  qint64 add(const char *table, Values values) {
    dbf::Table t = dbf::Table::open(db, QString::fromLatin1(table));
    t.append();
    for (const auto &[field, value] : values)
      t.field(field).set(value);
    t.post();
    return t.recNo();
  }
  // Opens the table anew on each call, so it sees what was posted and not a value still waiting in
  // a window's edit buffer.
  QVariant read(const char *table, qint64 rec, const char *field) const {
    dbf::Table t = dbf::Table::open(db, QString::fromLatin1(table));
    t.go(rec);
    return t.field(field).value();
  }
  // For fields where surrounding blanks do not matter. Where a leading blank belongs to the
  // expected value, as in SUMPR or RST, the tests use read instead.
  QString readText(const char *table, qint64 rec, const char *field) const {
    return read(table, rec, field).toString().trimmed();
  }

  // Creates the window on the first call. Each call hides and shows it again, so the opening logic
  // runs over the records added since. The object stays the same, so references from earlier calls
  // remain usable.
  Twnd_vek &actWindow() {
    if (!vek)
      ws.create(vek);
    vek->hide();
    vek->show();
    return *vek;
  }
  Twnd_kd &orderWindow() {
    if (!kd)
      ws.create(kd);
    kd->hide();
    kd->show();
    return *kd;
  }

  testsupport::TempHome home;
  QString db;
  testsupport::TestDialogs dialogs;
  ui::Workstation ws;
  // Null until the window is first asked for. A test that must close the window before touching
  // its tables checks this first.
  Twnd_vek *vek = nullptr;
  Twnd_kd *kd = nullptr;
};

QStringList lines(const QPlainTextEdit *memo) {
  return memo->toPlainText().split(u'\n');
}

TEST_F(CashDesk, ActWindowOpensOnNewActsWhateverWasChosenLast) {
  // One document for each of three KVIT letters. Item 0 is expected to list two of them, so one
  // letter stays out of that list; item 1 lists the "B" act and item 2 a single act.
  add("doc", {{"KVIT", "B"}, {"NP", "1"}});
  add("doc", {{"KVIT", "V"}, {"NP", "2"}});
  add("doc", {{"KVIT", "S"}, {"NP", "3"}});
  Twnd_vek &w = actWindow();
  const std::pair<int, int> counts[] = {{0, 2}, {1, 1}, {2, 1}};
  for (const auto &[item, rows] : counts) {
    w.rg1->setItemIndex(item);
    EXPECT_EQ(w.Tabvek->rowCount(), rows) << item;
  }
  // The loop left item 2 chosen. Opening the window again must return to item 1, where the one row
  // is act 1.
  w.hide();
  actWindow();
  EXPECT_EQ(w.rg1->itemIndex(), 1);
  ASSERT_EQ(w.Tabvek->rowCount(), 1);
  EXPECT_EQ(w.Tabvek->value(QStringLiteral("NP")).toString(), "1");
  // Hiding the window also closes its table, which is what allows other tests to open tables
  // exclusively or replace them between cases.
  w.hide();
  EXPECT_FALSE(w.Tabvek->active());
}

TEST_F(CashDesk, ActTextTotalInWordsAndTheFieldsOfEveryPost) {
  // The template takes its lines by position: three empty lines come first, and the date on the
  // sixth line turns up in body[1]. The file is closed before the window reads it, so nothing is
  // left in the write buffer.
  QFile texts(QDir(db).filePath(QStringLiteral("vekorg.txt")));
  ASSERT_TRUE(texts.open(QIODevice::WriteOnly));
  texts.write(
      "\r\n\r\n\r\n\xcf\xe5\xf2\xf0\xee\xe2\xfb\xec "
      "\xcf.\xcf.\r\n\xcf\xe5\xf2\xf0\xee\xe2 \xcf.\xcf.\r\n01.02.2025\r\n");
  texts.close();
  const qint64 rec = add("doc", {{"KVIT", "B"},
                                 {"SUM", 1234.5},
                                 {"NMPOL", "ООО Получатель"},
                                 {"GROUND", "Договор 5"}});
  Twnd_vek &w = actWindow();
  // The employee typed into the act reaches its text when the template is made
  // before the next post.
  w.Tabvek->setValue(QStringLiteral("BNKPL"), QStringLiteral("Сидоров С.С."));
  // Has no currency word in it, so the template finds nothing to put between the brackets: they
  // stay empty and the whole text follows them, as body[5] shows.
  w.Tabvek->setValue(QStringLiteral("SUMPR"), QStringLiteral("без слова"));
  w.Button2Click();
  QStringList body = lines(w.M1);
  // Stops the test if the text is shorter, because the checks below index into it directly.
  ASSERT_EQ(body.size(), 8);
  EXPECT_EQ(body[1], "Петровым П.П. (доверенность б/н от 01.02.2025),с одной "
                     "стороны,и представителем");
  EXPECT_EQ(body[2], "ООО Получатель Сидоров С.С.");
  // The memo shows the grouping blank as a plain one.
  EXPECT_EQ(body[5], "на общую сумму 1 234,50 () без слова");
  EXPECT_EQ(lines(w.m2).size(), 3);
  EXPECT_TRUE(lines(w.m2)[2].startsWith("Петров П.П. "));

  // Puts the sum into words and posts. The post also fills ACCPL, BNKPL and R1, so the employee
  // typed into BNKPL above is replaced by the cash desk's own value.
  w.Button3Click();
  // Read without trimming because the leading blank is part of the stored words.
  EXPECT_EQ(read("doc", rec, "SUMPR").toString(),
            " Одна тысяча двести тридцать четыре рубля 50 копеек");
  EXPECT_EQ(readText("doc", rec, "ACCPL"), "00000810000000000000");
  EXPECT_EQ(readText("doc", rec, "BNKPL"), "КАССА");
  EXPECT_EQ(readText("doc", rec, "R1"), "Петрова А.А.");
  // Making the text again shows the effect of the post: BNKPL now reads КАССА, and the words are
  // split before "рубля", with the number inside the brackets and the currency part after them.
  w.Button2Click();
  body = lines(w.M1);
  EXPECT_EQ(body[2], "ООО Получатель КАССА");
  EXPECT_EQ(body[5], "на общую сумму 1 234,50 ( Одна тысяча двести тридцать "
                     "четыре ) рубля 50 копеек");
}

TEST_F(CashDesk, ActPrintChecksTheListTotalAndWritesTheListInOnePost) {
  struct Case {
    double second; // nominal of the second bill; the first is 100 000
    double total;
    QString refusal;
  };
  // The totals are compared in whole roubles. 100000 + 0.40 rounds to 100000 and matches the act;
  // 100000 + 0.60 rounds to 100001 and is refused, with both rounded sums in the message.
  const Case cases[] = {
      {0.40, 100000.00, ""},
      {0.60, 100000.00,
       "Не совпадают сумма заявки и сумма списка векселей 100" + kWindowNbsp +
           "001  100" + kWindowNbsp + "000"},
  };
  for (const Case &c : cases) {
    // The window must let go of its tables before VEK is opened exclusively for the zap. In the
    // first round no window has been created yet.
    if (vek)
      vek->hide();
    dbf::Table::open(db, QStringLiteral("VEK"), dbf::OpenMode::Exclusive).zap();
    add("VEK", {{"NM", "Сбербанк РФ"},
                {"SER", "АБ"},
                {"NOMER", "1"},
                {"NOM", 100000.0},
                {"DS", "01.02.2025"}});
    add("VEK",
        {{"NM", "ВТБ"}, {"SER", "В"}, {"NOMER", "2"}, {"NOM", c.second}});
    const qint64 rec =
        add("doc",
            {{"KVIT", "B"}, {"SUM", c.total}, {"NP", "7"}, {"OSN", "прежний"}});
    Twnd_vek &w = actWindow();
    // Only VEK is emptied between the cases, so the act of the first case is still in the list and
    // the new one is at its end.
    w.Tabvek->last();
    // Drops what the previous round left, so that the checks below speak of this press alone.
    dialogs.clearPreviews();
    dialogs.clearShown();
    w.BitBtn3Click();
    if (c.refusal.isEmpty()) {
      // Each bill becomes shortened name, series, number and nominal, closed by two dashes:
      // "Сбербанк РФ" is cut to "Сберб" while "ВТБ" stays whole. The nominal has a decimal comma
      // and no grouping.
      EXPECT_EQ(readText("doc", rec, "OSN"),
                "Сберб АБ 1 100000,00--ВТБ В 2 0,40--");
      EXPECT_EQ(readText("doc", rec, "R1"), "Петрова А.А.");
      // Printing writes the list and the user's name but does not mark the act as issued.
      EXPECT_EQ(readText("doc", rec, "KVIT"), "B");
      EXPECT_EQ(dialogs.previews().size(), 1u);
    } else {
      EXPECT_EQ(dialogs.lastShown(), c.refusal);
      // The totals are checked before anything is posted, so a refused print leaves the old list
      // in place and opens no preview.
      EXPECT_EQ(readText("doc", rec, "OSN"), "прежний");
      EXPECT_TRUE(dialogs.previews().empty());
    }
  }

  // An issued act is not printed again.
  const qint64 issued = add("doc", {{"KVIT", "V"}, {"SUM", 1.0}});
  Twnd_vek &w = actWindow();
  // The window opens on item 1, which does not list issued acts, so the list has to be switched to
  // reach this one.
  w.rg1->setItemIndex(2);
  dialogs.clearPreviews();
  w.BitBtn3Click();
  EXPECT_EQ(dialogs.lastShown(),
            "Акт помечен как оплаченный. Для печати сначала отмените оплату");
  EXPECT_TRUE(dialogs.previews().empty());
  EXPECT_EQ(readText("doc", issued, "OSN"), "");
}

TEST_F(CashDesk, IssueAndCancelIssue) {
  // The act has its words but no GROUND, which is enough to refuse the issue.
  const qint64 rec = add("doc", {{"KVIT", "B"}, {"SUMPR", "Сто рублей"}});
  Twnd_vek &w = actWindow();
  w.BitBtn1Click();
  EXPECT_EQ(dialogs.lastShown(),
            "Акт оформлен неполностью.Операция отменяется");
  EXPECT_EQ(readText("doc", rec, "KVIT"), "B");
  // Left unposted on purpose: the issue must see the value in the edit buffer, and its own post
  // writes GROUND together with the new mark.
  w.Tabvek->setValue(QStringLiteral("GROUND"), QStringLiteral("Договор"));
  w.BitBtn1Click();
  EXPECT_EQ(readText("doc", rec, "KVIT"), "V");
  EXPECT_EQ(readText("doc", rec, "GROUND"), "Договор");
  // Once issued, the act leaves the list of item 1. Taking the issue back works on the current
  // row, so the list of issued acts is chosen first.
  w.rg1->setItemIndex(2);
  w.BitBtn2Click(); // no question
  EXPECT_EQ(readText("doc", rec, "KVIT"), "B");
  EXPECT_EQ(readText("doc", rec, "BNKPL"), "КАССА");
}

TEST_F(CashDesk, NewBillOfTheListAndItsDeletionWithoutAQuestion) {
  Twnd_vek &w = actWindow();
  w.DBNavigator2->press(ui::Navigator::Insert);
  // The name is filled in by the insert itself; the test supplies just the nominal, and the
  // default name must survive the post.
  EXPECT_EQ(w.Tab->value(QStringLiteral("NM")).toString(), "Сбербанк РФ");
  w.Tab->setValue(QStringLiteral("NOM"), 10.0);
  w.Tab->post();
  EXPECT_EQ(readText("VEK", 1, "NM"), "Сбербанк РФ");
  w.DBNavigator2->press(ui::Navigator::Delete);
  EXPECT_EQ(w.Tab->rowCount(), 0);
}

// Every step that writes the act: "Выдать", "Отменить выдачу", "Сумма пр.".
TEST_F(CashDesk, ADocumentArchivedByAnotherCopyIsNotWritten) {
  // The steps are kept as member pointers so that the same deletion can be played against each of
  // them.
  const std::pair<const char *, void (Twnd_vek::*)()> steps[] = {
      {"issue", &Twnd_vek::BitBtn1Click},
      {"issue taken back", &Twnd_vek::BitBtn2Click},
      {"amount in words", &Twnd_vek::Button3Click},
  };
  for (const auto &[name, step] : steps) {
    SCOPED_TRACE(name);
    // A new act for each round, because the one before it ends up deleted. The window then moves
    // to the last row to stand on it.
    const qint64 rec = add("doc", {{"KVIT", "B"},
                                   {"SUM", 100.0},
                                   {"SUMPR", "Сто"},
                                   {"GROUND", "Договор"}});
    Twnd_vek &w = actWindow();
    w.Tabvek->last();
    {
      // Deletes the act behind the window's back, after it was listed. The inner block ends this
      // table's life before the step runs.
      dbf::Table other = dbf::Table::open(db, QStringLiteral("doc"));
      other.go(rec);
      other.remove();
    }
    // The step fails with an exception; dispatch catches it, shows its text and returns false. The
    // window must not be left in edit mode afterwards.
    EXPECT_FALSE(w.dispatch([&w, step] { (w.*step)(); }));
    EXPECT_EQ(dialogs.lastShown(), "Запись удалена другим пользователем");
    EXPECT_FALSE(w.Tabvek->editing());
    // The deleted record can still be read by its number, which shows that the step wrote nothing
    // into it before failing.
    EXPECT_EQ(readText("doc", rec, "KVIT"), "B");
    EXPECT_EQ(readText("doc", rec, "SUMPR"), "Сто");
  }
}

TEST_F(CashDesk, IssueWhileAnotherCopyPrintsKeepsBoth) {
  const qint64 rec = add("doc", {{"KVIT", "B"},
                                 {"SUM", 500.0},
                                 {"SUMPR", "Пятьсот"},
                                 {"GROUND", "Договор"}});
  Twnd_vek &w = actWindow(); // lists the document before the other copy writes
                             // its bill list
  const pid_t child = fork();
  // The child stands for another running copy. Exceptions become an exit code, because a failed
  // expectation in the child would not be counted by the parent's test run.
  if (child == 0) {
    int code = 0;
    try {
      dbf::Table t = dbf::Table::open(db, QStringLiteral("doc"));
      t.go(rec);
      t.edit();
      t.field("OSN").set(QStringLiteral("Сберб  1 500,00--"));
      t.field("R1").set(QStringLiteral("Другой"));
      t.post();
    } catch (...) {
      code = 1;
    }
    // Leaves without running destructors or exit handlers: the home folder and workstation copied
    // by the fork belong to the parent.
    _exit(code);
  }
  int status = -1;
  // Waiting here fixes the order: the other copy's list is on disk before the issue starts, while
  // the window's row still dates from before it.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The issue must add its mark to the record as it now stands. Writing the whole stale row back
  // would wipe the OSN just stored by the child.
  w.BitBtn1Click();
  EXPECT_EQ(readText("doc", rec, "KVIT"), "V");
  EXPECT_EQ(readText("doc", rec, "OSN"), "Сберб  1 500,00--");
}

TEST_F(CashDesk, CashOrderTableMadeWhenMissingAndOnceByTwoCopies) {
  EXPECT_FALSE(
      QFile::exists(QDir(db).filePath(QStringLiteral("printvek.dbf"))));
  // Both children start with the table missing, so they may try to make it at the same moment.
  // Neither may fail.
  for (int c = 0; c < 2; ++c) {
    if (fork() == 0) {
      int code = 0;
      try {
        securities::ensureCashOrderTable(db);
      } catch (...) {
        code = 1;
      }
      _exit(code);
    }
  }
  for (int c = 0; c < 2; ++c) {
    int status = -1;
    wait(&status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Reads the fields from disk to see that the race left a complete table, not a half-written one.
  const QMap<QString, QStringList> tables = testsupport::readBackFields(db);
  EXPECT_EQ(tables.value(QStringLiteral("printvek")),
            testsupport::expectedFields(tables::cashOrders));
  // The wildcard would also catch helper or temporary files with the table's name in theirs; just
  // the table itself may remain.
  EXPECT_EQ(QDir(db).entryList({QStringLiteral("*printvek*")}, QDir::Files),
            QStringList{"printvek.dbf"});

  // The second way to the table: it is removed again, and opening the order window has to bring it
  // back.
  QFile::remove(QDir(db).filePath(QStringLiteral("printvek.dbf")));
  Twnd_kd &w = orderWindow();
  EXPECT_TRUE(w.tv->active());
  EXPECT_TRUE(QFile::exists(QDir(db).filePath(QStringLiteral("printvek.dbf"))));
}

TEST_F(CashDesk, BillsSelectedByOrderNumberAndKind) {
  add("vek1", {{"NUMV", "1"}, {"NPO", "7"}});
  add("vek1", {{"NUMV", "2"}, {"NPO", "7"}, {"NRO", "8"}});
  add("vek1", {{"NUMV", "3"}, {"NPO", "7'%"}});
  add("vek1", {{"NUMV", "4"}, {"NRO", "7"}});
  add("vek3", {{"NUMV", "5"}, {"NPO", "7"}});
  struct Case {
    int kind, table;
    const char *number;
    QStringList bills;
  };
  // Kind 0 matches NPO and kind 1 matches NRO; table 0 is vek1 and table 2 is vek3. Blanks around
  // the number are ignored. A quote and a percent sign count as plain characters: "7'%" finds bill
  // 3, while "7%" finds nothing although numbers beginning with 7 exist.
  const Case cases[] = {
      {0, 0, " 7 ", {"1", "2"}}, {1, 0, "7", {"4"}}, {0, 0, "7'%", {"3"}},
      {0, 0, "7%", {}},          {0, 2, "7", {"5"}}, {1, 2, "7", {}},
  };
  Twnd_kd &w = orderWindow();
  for (const Case &c : cases) {
    w.rg1->setItemIndex(c.kind);
    w.rg2->setItemIndex(c.table);
    w.Edit1->setText(QString::fromUtf8(c.number));
    w.Button5Click();
    QStringList found;
    for (int row = 0; row < w.qvvek->rowCount(); ++row)
      found << w.qvvek->value(row, w.qvvek->fieldIndex(QStringLiteral("NUMV")))
                   .toString()
                   .trimmed();
    EXPECT_EQ(found, c.bills) << c.kind << " " << c.table << " " << c.number;
  }
}

TEST_F(CashDesk, NewCashOrderFromTheSelectedBills) {
  add("vek1", {{"NUMV", "1"},
               {"SERV", "АВ"},
               {"EMIT", "ООО \"Альфа-Инвест\""},
               {"NPO", "7"},
               {"DPO", QDate(2025, 3, 5)},
               {"DEP", "Казначейство"},
               {"NOMIN", 1000.0},
               {"SUMPO", 950.5}});
  add("vek1", {{"NUMV", "2"},
               {"SERV", "АВ"},
               {"EMIT", "Банк"},
               {"NPO", "7"},
               {"NOMIN", 2000.0},
               {"SUMPO", 1900.0}});
  Twnd_kd &w = orderWindow();
  w.Edit1->setText(QStringLiteral("7"));
  // Pressed before a selection was made, so there are no bills to build an order from.
  w.Button6Click();
  EXPECT_EQ(dialogs.lastShown(),
            "Не отобраны ценные бумаги.Операция отменяется");
  w.Button5Click();
  ASSERT_EQ(w.qvvek->rowCount(), 2);
  // The answer has to be queued before the press that asks. With No, the order table stays empty.
  dialogs.expectAsk(QStringLiteral("Добавить новый ПРИХОДНЫЙ ордер?"),
                    ui::Answer::No);
  w.Button6Click();
  EXPECT_EQ(w.tv->rowCount(), 0);

  // Returns to bill 1, the one with DPO and DEP, from which the order's date and department are
  // expected.
  w.qvvek->first();
  dialogs.expectAsk(QStringLiteral("Добавить новый ПРИХОДНЫЙ ордер?"),
                    ui::Answer::Yes);
  w.Button6Click();
  ASSERT_EQ(w.tv->rowCount(), 1);
  // The sums run over both bills: SN is 1000 + 2000 = 3000 and SP is 950.50 + 1900 = 2850.50. RST
  // joins name, series and number of each, with a leading blank and the first name shortened.
  const std::pair<const char *, const char *> expected[] = {
      {"DK", "0"},          {"NM", "7"},
      {"D1", "05.03.2025"}, {"PDR", "Казначейство"},
      {"KOL", "2"},         {"SN", "3000,00"},
      {"SP", "2850,50"},    {"RST", " ООО \"Альфа/АВ-1 Банк/АВ-2"},
  };
  for (const auto &[field, value] : expected)
    EXPECT_EQ(read("printvek", 1, field).toString(), QString::fromUtf8(value))
        << field;

  // Neither bill has an NRO, so this selection comes out empty and replaces the earlier one; the
  // order is refused again.
  w.rg1->setItemIndex(1);
  w.Button5Click();
  w.Button6Click(); // no outgoing order carries the number
  EXPECT_EQ(dialogs.lastShown(),
            "Не отобраны ценные бумаги.Операция отменяется");
}

TEST_F(CashDesk, CashOrderWordsAndSignatories) {
  securities::ensureCashOrderTable(db);
  const qint64 rec = add("printvek", {{"NM", "5"},
                                      {"SP", "1000"},
                                      {"SN", "1234,5"},
                                      {"KOL", "5"},
                                      {"KOD", "12"}});
  Twnd_kd &w = orderWindow();
  // The second press works on the output of the first. "1234,5" has by then become a grouped
  // amount with a no-break blank, and it must still be read as the same number.
  for (int press = 0; press < 2; ++press) {
    w.Button1Click();
    EXPECT_EQ(readText("printvek", rec, "SN"), "1" + kWindowNbsp + "234,50") << press;
    EXPECT_EQ(readText("printvek", rec, "SP"), "1" + kWindowNbsp + "000,00") << press;
    EXPECT_EQ(readText("printvek", rec, "SNPR"),
              "Одна тысяча двести тридцать четыре рубля 50 копеек");
    EXPECT_EQ(readText("printvek", rec, "KOLPR"), "Пять  шт.");
    EXPECT_EQ(readText("printvek", rec, "KOD"), "");
    EXPECT_EQ(readText("printvek", rec, "PDR"),
              "Казначейство ОАО ЖУВ \"ЦЭЛ РОССИИ\"");
  }
  // Text that is not a number is reported, and the words made for the earlier quantity stay as
  // they were.
  w.tv->setValue(QStringLiteral("KOL"), QStringLiteral("x1"));
  w.tv->post();
  w.Button1Click();
  EXPECT_EQ(dialogs.lastShown(), "'x1' не является числом");
  EXPECT_EQ(readText("printvek", rec, "KOLPR"), "Пять  шт.");

  w.Button3Click();
  EXPECT_EQ(ws.state.ref_pick_mode, 11);
  EXPECT_TRUE(ws.state.ref_pick_text.isEmpty());
  // Plays the user's choice in the reference list: the first string goes to FRK and the second to
  // RUKOV of the current order.
  shell::refPick(
      ws, 11,
      {QStringLiteral("Петров П.П."), QStringLiteral("Директор"), {}, {}});
  EXPECT_EQ(readText("printvek", rec, "FRK"), "Петров П.П.");
  EXPECT_EQ(readText("printvek", rec, "RUKOV"), "Директор");
}

TEST_F(CashDesk, CashOrderPrintByNumberAndKind) {
  securities::ensureCashOrderTable(db);
  // Number 15 occurs twice with the same kind and cannot be printed. Number 16 also occurs twice,
  // but with kinds 0 and 1, so each of those orders is unique.
  add("printvek", {{"NM", "15"}, {"DK", 0}, {"D1", "05.03.2025"}});
  add("printvek", {{"NM", "15"}, {"DK", 0}});
  add("printvek", {{"NM", "16"}, {"DK", 0}, {"ORG", "ООО Продавец"}});
  add("printvek", {{"NM", "16"}, {"DK", 1}, {"ORG", "ООО Покупатель"}});
  Twnd_kd &w = orderWindow();
  w.tv->first();
  w.Button7Click();
  EXPECT_EQ(dialogs.lastShown(),
            "Документов с таким номером более 1 . Операция отменяется");
  EXPECT_TRUE(dialogs.previews().empty());
  // Even a refused print leaves the window on the last of the four orders, though it was pressed
  // on the first.
  EXPECT_EQ(w.tv->currentRow(), 3);

  for (int row : {2, 3}) {
    w.tv->moveTo(row);
    w.Button7Click();
    EXPECT_EQ(w.tv->currentRow(), 3);
  }
  ASSERT_EQ(dialogs.previews().size(), 2u);
  // The previews come in the order of the presses: row 2 has DK 0 and prints in landscape, row 3
  // has DK 1 and prints in portrait.
  EXPECT_EQ(dialogs.previews()[0]->pageLayout.orientation(),
            QPageLayout::Landscape);
  EXPECT_EQ(dialogs.previews()[1]->pageLayout.orientation(),
            QPageLayout::Portrait);
}

} // namespace
