// The paper form of a department request filled from the template, the scans
// stored and shown, and the dotted article code.
#include "requests_window.h"

#include "planning/request_print.h"
#include "platform/docs/document.h"
#include "platform/files/local_folder.h"
#include "std_string.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QThread>
#include <sys/wait.h>
#include <unistd.h>

using namespace plantest;

namespace {

// Twenty single names and three for each of the ten positions. The test template is built from
// this list, so a placeholder missing here is not in the printed form and cannot be checked.
const QStringList kPlaceholders = [] {
  QStringList all = {"SERROR", "NUMZ", "SDR", "SDZ", "OTP", "DEP",  "SDOL",
                     "FBOS",   "FISP", "INN", "POL", "YS",  "SUMZ", "VALZ",
                     "IZ",     "NAZN", "DOG", "AKT", "SHF", "SUMPR"};
  for (int i = 1; i <= 10; ++i)
    all << QStringLiteral("ND%1").arg(i) << QStringLiteral("NS%1").arg(i)
        << QStringLiteral("SUMZ%1").arg(i);
  return all;
}();

// A zero goes in front, then the first eleven characters are cut as 1, 2, 2, 2, 2, 2. The five
// dots are printed even when the code is too short to fill the groups, so an empty code gives
// "0.....".
TEST(RequestPrint, DottedArticle) {
  const std::pair<const char *, const char *> cases[] = {
      {"12345678901234567",
       "01.23.45.67.89.01"}, // the last six characters are not printed
      {"12345", "01.23.45..."},
      {"", "0....."},
  };
  for (const auto &[code, dotted] : cases)
    EXPECT_EQ(str(planning::printst(QString::fromLatin1(code))), dotted)
        << code;
}

// The register kept in ORG is a file stem followed by the number of acts after "a" and of invoices
// after "s". Counts may have several digits: "101-09-57a2s10" means 2 acts and 10 invoices.
TEST(RequestPrint, ScanRegister) {
  const auto reg =
      planning::parseScanRegister(QStringLiteral("101-09-57a2s10"));
  ASSERT_TRUE(reg);
  EXPECT_EQ(str(reg->stem), "101-09-57");
  EXPECT_EQ(reg->acts, 2);
  EXPECT_EQ(reg->invoices, 10);
  // ORG may also hold an ordinary organisation name. An empty stem, a missing invoice count or
  // text after the last count means the value is not a register.
  for (const char *other :
       {"ООО Ромашка", "", "a1s1", "101-09-57a1", "x/ya1s1x"})
    EXPECT_FALSE(planning::parseScanRegister(QString::fromUtf8(other)))
        << other;
  // Names that could lead out of the scan folder are refused, with either kind of slash.
  for (const char *bad : {"..", "../x", "x\\y"})
    EXPECT_FALSE(planning::plainFileName(QString::fromLatin1(bad))) << bad;
}

// The fixture replaces the real form with a template of "NAME=<NAME>" lines, so that a printed
// form can be read back as a table of values. It also gives every row of the department plan a
// name made from its TPB, which is how "Строительство A1" is expected for article A1.
class PrintWindow : public RequestsWindow {
protected:
  PrintWindow() {
    QDir().mkpath(scans);
    QStringList paragraphs;
    for (const QString &p : kPlaceholders)
      paragraphs << p + u'=' + u'<' + p + u'>';
    docs::Document::plain(paragraphs)
        .save(f.plan + QStringLiteral("/zin.docx"));
    ws->state.scan_dir = scans;
    ws->state.org_type_text = QStringLiteral("ОАО \"Ормида\"");
    dbf::Table plan =
        dbf::Table::open(f.plan, tables::departmentPlanName(2009));
    for (plan.first(); !plan.eof(); plan.next()) {
      plan.edit();
      plan.field("NMB").set(QStringLiteral("Строительство ") +
                            plan.field("TPB").asString().trimmed());
      plan.post();
    }
  }

  // Each print goes to this same path, so form() shows the latest request only and must be read
  // before the next click.
  QString printed() const {
    return files::localFolder() + QStringLiteral("/zayavka.docx");
  }

  // The printed form as placeholder -> value.
  QHash<QString, QString> form() const {
    QHash<QString, QString> values;
    // Everything after the first "=" is the value, including further "=" signs.
    for (const QString &line :
         docs::Document::open(printed()).text().split(u'\n'))
      values.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    return values;
  }

  // The files handed to the desktop's viewer.
  QStringList opened() const { return dialogs.filesShown(); }

  // Initialised after the base class, which owns f, and before the constructor's body, which
  // already creates the folder.
  QString scans = f.home.file("scans");
};

TEST_F(PrintWindow, FormOfEachKindOfRequest) {
  struct Case {
    const char *name;
    Values changes;
    std::vector<std::pair<const char *, const char *>> expected;
    bool incomplete = false;
  };
  // Each case lists only the fields it is about. State 2 adds its remark to SERROR, after the
  // error text if the request is incomplete too. A position with a zero amount prints blank
  // although its ND and NS are filled, and it makes the request incomplete. The purpose text "по
  // <DOG> и <NUMZ>" must come out as typed: values put into the form are not searched for
  // placeholders again.
  const Case cases[] = {
      {"complete",
       {{"NUM", "101/09/4"},
        {"DZ", QDate(2009, 3, 2)},
        {"SR3", "приказом"},
        {"OSN", "по <DOG> и <NUMZ>"}},
       {{"SERROR", ""},
        {"NUMZ", "101/09/4"},
        {"SDR", "02.03.2009"},
        {"SDZ", "20.03.2009"},
        {"OTP", "ОАО \"Ормида\""},
        {"DEP", "Деп(101)"},
        {"SDOL", "Директор"},
        {"FBOS", "Смирнов"},
        {"FISP", "Козлова"},
        {"INN", "77"},
        {"YS", "приказом"},
        {"SUMZ", "1\u00A0000,00"},
        {"VALZ", "RUR"},
        {"IZ", "ден.ср-ва"},
        {"NAZN", "по <DOG> и <NUMZ>"},
        {"DOG", "15"},
        {"AKT", "1"},
        {"SHF", "2"},
        {"ND1", "Строительство A1"},
        {"NS1", "0A.1...."},
        {"SUMZ1", "1\u00A0000,00"},
        {"ND2", ""},
        {"NS2", ""},
        {"SUMZ2", ""}}},
      {"incomplete",
       {{"NUM", "101/09/5"}, {"FBOS", ""}},
       {{"SERROR", "ОШИБКА ОФОРМЛЕНИЯ ЗАЯВКИ"}},
       true},
      {"state 2",
       {{"NUM", "101/09/6"}, {"STAT", 2}},
       {{"SERROR", "(бюджет др.подразделения)"}}},
      {"state 2, incomplete",
       {{"NUM", "101/09/7"}, {"STAT", 2}, {"INN", ""}},
       {{"SERROR", "ОШИБКА ОФОРМЛЕНИЯ ЗАЯВКИ(бюджет др.подразделения)"}},
       true},
      {"blank instrument and date",
       {{"NUM", "101/09/8"}, {"TIPD", QVariant()}, {"DS", QVariant()}},
       {{"IZ", ""}, {"SDZ", ""}}},
      {"position 3 without amount",
       {{"NUM", "101/09/9"},
        {"ND2", 2},
        {"NS2", "B2"},
        {"SUMZ2", 400.0},
        {"SUMZ1", 600.0},
        {"ND3", 2},
        {"NS3", "C3"},
        {"SUMZ3", 0.0}},
       {{"ND2", ""},
        {"NS2", "0B.2...."},
        {"SUMZ2", "400,00"},
        {"ND3", ""},
        {"NS3", ""},
        {"SUMZ3", ""},
        {"SUMZ1", "600,00"},
        {"SERROR", "ОШИБКА ОФОРМЛЕНИЯ ЗАЯВКИ"}},
       true},
      {"USD",
       {{"NUM", "101/09/10"},
        {"VALZ", "USD"},
        {"KURSZ", 31.5},
        {"SUMZ", 1234.5},
        {"SUMZ1", 1234.5}},
       {{"VALZ", "USD"}, {"SUMZ", "1\u00A0234,50"}}},
  };
  // Requests are added in the order of the cases, because the window below finds case i by moving
  // to record i.
  for (const Case &c : cases)
    ready("2", 1000, c.changes);
  // Every position set: all ten print.
  {
    // The tenth-part amounts keep the request consistent: ten positions of 100 make up its sum of
    // 1000.
    Values all = {{"NUM", "101/09/11"}, {"SUMZ1", 100.0}};
    ready("2", 1000, all);
    dbf::Table t = dbf::Table::open(f.plan, f.requests("2"));
    t.last();
    t.edit();
    for (int i = 2; i <= 10; ++i) {
      t.field(planning::positionField("ND", i)).set(2);
      t.field(planning::positionField("NS", i))
          .set(QStringLiteral("P%1").arg(i));
      t.field(planning::positionField("SUMZ", i)).set(100.0);
    }
    t.post();
  }
  run("DEP2", [&](Tw_mz &w) {
    for (int i = 0; i < int(std::size(cases)); ++i) {
      const Case &c = cases[i];
      w.DataSource1->moveTo(i);
      dialogs.clearShown();
      w.Button4->click();
      EXPECT_EQ(
          dialogs.shown().contains("Внимание : Заявка оформлена неполностью."),
          c.incomplete)
          << c.name << str(dialogs.shown().join(u'|'));
      const QHash<QString, QString> values = form();
      for (const auto &[key, value] : c.expected)
        EXPECT_EQ(str(values.value(QString::fromLatin1(key))), value)
            << c.name << " " << key;
      // No placeholder is left in the form.
      EXPECT_FALSE(docs::Document::open(printed()).text().contains(u"=<"))
          << c.name;
    }
    w.DataSource1->last();
    w.Button4->click();
    const QHash<QString, QString> values = form();
    for (int i = 2; i <= 10; ++i)
      EXPECT_EQ(str(values.value(QStringLiteral("SUMZ%1").arg(i))), "100,00")
          << i;
    EXPECT_EQ(str(values.value("NS10")), "0P.10....");
  });
  // One form was opened for each case and one for the request with ten positions; incomplete
  // requests are printed as well.
  EXPECT_EQ(opened().size(),
            int(std::size(cases)) + 1);
  EXPECT_EQ(str(opened().first()), str(printed()));
}

TEST_F(PrintWindow, AmountInWordsAndTheNumberWarning) {
  ready("2", 1000);
  run("DEP2", [&](Tw_mz &w) { w.Button4->click(); });
  EXPECT_TRUE(dialogs.shown().first().startsWith(
      "Внимание : На бумажном носителе в Казначейство передается"));
  // The leading space belongs to the expected text.
  EXPECT_EQ(str(form().value("SUMPR")), " Одна тысяча рублей 00 копеек");
}

TEST_F(PrintWindow, HeldFormOrMissingTemplateShowsNothing) {
  ready("2", 1000, {{"NUM", "101/09/4"}});
  // The lock file is created before any window has run, so its folder has to be made first.
  files::makeLocalFolders();
  // This is the name LibreOffice gives its lock file beside an open document. An empty file is
  // enough for the form to count as held.
  QFile lock(files::localFolder() + QStringLiteral("/.~lock.zayavka.docx#"));
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.close();
  run("DEP2", [&](Tw_mz &w) { w.Button4->click(); });
  EXPECT_EQ(
      str(dialogs.lastShown()),
      "Ошибка создания печатной формы\nВероятно Вы не закрыли программу WORD с "
      "печатной формой предыдущей заявки");
  EXPECT_FALSE(QFile::exists(printed()));
  // The lock goes away so that the missing template is the only reason left for the second
  // refusal.
  lock.remove();

  QFile::remove(f.plan + QStringLiteral("/zin.docx"));
  run("DEP2", [&](Tw_mz &w) {
    dialogs.expectError("Не найден шаблон " + f.plan + "/zin.docx");
    w.Button4->click();
  });
  EXPECT_FALSE(QFile::exists(printed()));
  QThread::msleep(100);
  EXPECT_TRUE(opened().isEmpty());
}

// Buttons 13 and 14 store an act and an invoice, buttons 11 and 12 show them. Each stored scan
// raises its count in ORG and the count becomes the file's extension: the second invoice of
// 101-09-57 is 101-09-57.s2.
TEST_F(PrintWindow, ScansStoredAndShown) {
  ready("2", 10, {{"NUM", "101/09/57"}, {"ORG", "101-09-57a0s0"}});
  const QString act = f.home.file("акт.pdf");
  const QString invoice1 = f.home.file("сф1.pdf");
  const QString invoice2 = f.home.file("сф2.pdf");
  for (const QString &file : {act, invoice1, invoice2}) {
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    // Each file contains its own path, so a stored or shown copy tells which file it came from.
    out.write(file.toUtf8());
  }
  const auto org = [&] {
    return str(requests()[0].value("ORG").toString().trimmed());
  };
  const auto content = [](const QString &path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll())
                                        : QString();
  };
  run("DEP2", [&](Tw_mz &w) {
    w.Button11->click();
    EXPECT_EQ(str(dialogs.lastShown()), "В хранилище скан не размещался");
    dialogs.expectOpenFile(act);
    w.Button13->click();
    EXPECT_EQ(org(), "101-09-57a1s0");
    dialogs.expectOpenFile(invoice1);
    w.Button14->click();
    dialogs.expectOpenFile(invoice2);
    w.Button14->click();
    EXPECT_EQ(org(), "101-09-57a1s2");
    // Neither a cancelled choice nor a file that cannot be read may raise a count, so ORG stays at
    // a1s2 through both.
    dialogs.expectOpenFile(std::nullopt); // cancelled
    w.Button14->click();
    dialogs.expectOpenFile(f.home.file("gone.pdf"));
    w.Button13->click();
    EXPECT_EQ(str(dialogs.lastShown()),
              "Ошибка помещения скана в хранилище \n" +
                  str(f.home.file("gone.pdf")) + "\n");
    EXPECT_EQ(org(), "101-09-57a1s2");
    w.Button11->click();
    w.Button12->click();
  });
  EXPECT_EQ(content(scans + "/101-09-57.a1"), act);
  EXPECT_EQ(content(scans + "/101-09-57.s1"), invoice1);
  EXPECT_EQ(content(scans + "/101-09-57.s2"), invoice2);
  EXPECT_EQ(content(files::localFolder() + "/a0.pdf"), act);
  // The viewer gets a local copy under a fixed name, and of the two invoices it is the latest one.
  EXPECT_EQ(content(files::localFolder() + "/s0.pdf"), invoice2);
  const QStringList shown = opened();
  EXPECT_TRUE(shown.contains(files::localFolder() + "/a0.pdf"));
  EXPECT_TRUE(shown.contains(files::localFolder() + "/s0.pdf"));

  // The stored file gone, an organisation name in ORG, no scan folder.
  QFile::remove(scans + "/101-09-57.s2");
  ready("2", 10,
        {{
             "NUM",
             "",
         },
         {"ORG", "ООО Ромашка"}});
  run("DEP2", [&](Tw_mz &w) {
    w.DataSource1->first();
    // The register still counts two invoices and s1 is still stored, but the missing s2 is
    // reported rather than replaced by the earlier scan.
    w.Button12->click();
    EXPECT_EQ(str(dialogs.lastShown()),
              "Ошибка : В хранилище скан не обнаружен");
    w.DataSource1->last();
    w.Button11->click();
    EXPECT_EQ(str(dialogs.lastShown()), "Для этой заявки сканы не хранятся");
    // No file choice is scripted here or below: the refusal is expected before the user is asked
    // for a file.
    w.Button13->click();
    EXPECT_EQ(str(dialogs.lastShown()), "Для этой заявки сканы не хранятся");
    ws->state.scan_dir.clear();
    w.DataSource1->first();
    w.Button13->click();
    EXPECT_EQ(str(dialogs.lastShown()), "Не указана папка хранилища сканов");
  });
  EXPECT_EQ(str(requests()[1].value("ORG").toString().trimmed()),
            "ООО Ромашка");
}

// Two processes store an act for the same request. If both read the count before either raised it,
// both would write a1 and one scan would be lost; the row lock makes the second start from a1 and
// write a2.
TEST_F(PrintWindow, TwoCopiesStoringAnActAtOnce) {
  ready("2", 10, {{"NUM", "101/09/57"}, {"ORG", "101-09-57a0s0"}});
  std::vector<pid_t> children;
  for (int i = 0; i < 2; ++i) {
    const QString chosen = f.home.file(QStringLiteral("act%1.pdf").arg(i));
    QFile out(chosen);
    out.open(QIODevice::WriteOnly);
    out.write(QByteArray::number(i));
    out.close();
    const pid_t pid = fork();
    if (pid == 0) {
      int code = 1;
      try {
        // The table is opened after the fork, so each process has its own handle and competes for
        // the lock like a separate copy of the program.
        dbf::Table t = dbf::Table::open(f.plan, f.requests("2"));
        t.setLockWait(5000);
        t.first();
        // The lock is taken before storeScan reads the count; the wait set above lets the second
        // process queue for the row instead of failing at once.
        t.edit();
        planning::storeScan(t, scans, 'a', chosen);
        code = 0;
      } catch (...) {
      }
      // The child leaves without unwinding, so it neither runs the fixture's destructors on files
      // the parent still needs nor goes on with the remaining tests.
      _exit(code);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(str(requests()[0].value("ORG").toString().trimmed()),
            "101-09-57a2s0");
  QStringList stored;
  for (const char *name : {"/101-09-57.a1", "/101-09-57.a2"}) {
    QFile in(scans + QLatin1String(name));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << name;
    stored << QString::fromLatin1(in.readAll());
  }
  // Either process may come first, so only the pair of contents is fixed, not which of them is a1.
  stored.sort();
  EXPECT_EQ(stored, (QStringList{"0", "1"}));
}

} // namespace
