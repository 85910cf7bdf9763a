// The budget load window: the choice of the amounts file, the protocols of comparison and change, the
// correspondence table, hand-kept articles, the refusals of a bad file and a write that another copy stops.
#include "budget/twnd_bud.h"
#include "dbf_read.h"
#include "load_fixture.h"
#include "support/played_disk.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace loadtest;

namespace {

const QString kDescription =
    QStringLiteral("Выбран Файл данных Бюджета РАСХОДОВ за 20063 кв. Данные по ПЛАНУ  от 14.12.2026 09:05:07");
// The two marks stay in the protocol even when no article comes from the correspondence table;
// then they stand on adjacent lines, as in the PlanLoad tests.
const QString kSectionStart = QStringLiteral("^ ОБРАБОТКА СТАТЕЙ ИЗ ТАБЛИЦЫ СООТВЕТСТВИЯ");
const QString kSectionEnd = QStringLiteral("^ ОБРАБОТКА СТАТЕЙ ИЗ ТАБЛИЦЫ СООТВЕТСТВИЯ ЗАВЕРШЕНА");
const QString kNotAll = QStringLiteral("В файле содержались не все статьи с суммами , которые есть в таблице бюджета - "
                                       "ОШИБКА НЕДОСТОВЕРНОСТИ ДАННЫХ (план больше чем в пришедших данных)");

// Lines of `all` from the first equal to `first`, `count` of them.
QStringList section(const QStringList& all, const QString& first, int count)
{
    // A missing heading gives an empty list, so the caller's comparison fails with the expected
    // lines in view. Without the check, mid() would get -1 and return lines from the start of the
    // protocol. A count that runs past the end is cut by mid().
    const qsizetype at = all.indexOf(first);
    return at < 0 ? QStringList() : all.mid(at, count);
}

// Each case runs in a fresh folder. A name can fail in two ways: R20064P is well formed but
// belongs to another quarter, while R2006P lacks the quarter digit and breaks the format. R20065P
// counts as another budget, not as a bad format, although there is no fifth quarter.
TEST(BudgetLoadFileChoice, NameQuarterAndKind)
{
    enum Outcome { Accepted, WrongBudget, WrongName };
    struct Case {
        const char* file;
        Outcome outcome;
        const char* table;
        bool receipts;
        int kind;
    };
    // Indexed by Outcome, so the order of the texts must follow the enum. The empty first entry
    // stands for Accepted, whose branch never reads it.
    const QString refusals[] = {
        {}, QStringLiteral("Имя файла данных не соответствует выбранному бюджету.Операция отменяется"),
        QStringLiteral("Имя файла данных не соответствует формату <K><гггг><к><M> (например R20063P.dbf).Операция "
                       "отменяется")};
    // The first letter picks the budget: R gives table B20063, P gives BP20063 and sets
    // load_receipts. The seventh letter gives the kind, P as 0 and D as 1. Letter case in the name
    // doesn't matter. For refused names the last three values are not checked.
    const Case cases[] = {
        {"R20063P.dbf", Accepted, "B20063", false, 0}, {"P20063D.dbf", Accepted, "BP20063", true, 1},
        {"r20063p.dbf", Accepted, "B20063", false, 0}, {"R20064P.dbf", WrongBudget, "", false, 0},
        {"R20065P.dbf", WrongBudget, "", false, 0},    {"R2006P.dbf", WrongName, "", false, 0},
        {"X20063P.dbf", WrongName, "", false, 0},      {"R20063Q.dbf", WrongName, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadFolder f;
        const QString path = QDir(f.inout).filePath(QString::fromLatin1(c.file));
        f.choose(f.amountsFile(QStringLiteral("R20063E"), {})); // an earlier choice that a refusal clears
        f.dialogs.clearShown();
        // The content is the same for every name in the table, so the outcome can depend on the
        // name alone.
        QFile(QDir(f.inout).filePath(QStringLiteral("R20063E.dbf"))).copy(path);
        f.choose(path);
        if (c.outcome == Accepted) {
            EXPECT_TRUE(f.dialogs.shown().isEmpty());
            // left(7) drops the extension, so r20063p.dbf must be shown as R20063P.
            EXPECT_EQ(f.w->e2->text(), QString::fromLatin1(c.file).left(7).toUpper());
            EXPECT_EQ(f.w->e1->text(), f.inout);
            EXPECT_EQ(f.w->load_table, QString::fromLatin1(c.table));
            EXPECT_EQ(f.w->load_receipts, c.receipts);
            EXPECT_EQ(f.w->load_data_kind, c.kind);
        } else {
            EXPECT_EQ(f.dialogs.shown(), QStringList{refusals[c.outcome]});
            EXPECT_TRUE(f.w->e1->text().isEmpty() && f.w->e2->text().isEmpty() && f.w->l1->text().isEmpty());
            f.dialogs.clearShown();
            // Empty fields alone would not show that the earlier choice is forgotten. Starting the
            // load must also answer that no file is chosen, rather than go on with R20063E.
            f.w->Button3Click();
            EXPECT_EQ(f.dialogs.shown(), QStringList{QStringLiteral("Сначала выберите файл данных")});
        }
    }
}

TEST(BudgetLoadFileChoice, DescribesTheFileWithItsTime)
{
    LoadFolder f;
    const QString path = f.amountsFile(QStringLiteral("R20063P"), {});
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    // The time can be set only while the file is open, and it must be in place before choose(),
    // which builds the description from it. ReadWrite keeps the table's content, where WriteOnly
    // alone would truncate it.
    file.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)), QFileDevice::FileModificationTime);
    file.close();
    f.choose(path);
    EXPECT_EQ(f.w->l1->text(), kDescription);
    EXPECT_EQ(f.w->bin_unit_titles[5], QStringLiteral("Филиал Север"));
    // A fact file is checked by its own operation.
    f.choose(f.amountsFile(QStringLiteral("R20063E"), {}));
    // The name with E is accepted at the choice; the refusal comes only when the load is started.
    f.w->Button3Click();
    EXPECT_EQ(f.dialogs.lastShown(), QStringLiteral("Для проверки факта выполните операцию ФАКТ"));
}

// Expense plan: an equal article, a changed one, a new one under a missing total, one absent from the file.
struct PlanLoad : ::testing::Test, LoadFolder {
    // File amounts are a thousand times the budget's: P1TD 7000 stands against SM1T 5.0 and is a
    // change of 2, while P1TD 1000 equals SM1T 1.0 and is no change. 20101030000000000 is left out
    // of the file on purpose. The rows are given in descending order of code, yet the expected
    // protocol lists the articles in ascending order.
    PlanLoad()
    {
        budget({budgetRow(0, "20101010000000000", {{"SM1T", 1.0}, {"SM2T", 2.0}, {"SM3T", 3.0}}),
                budgetRow(0, "20101020000000000", {{"SM1T", 5.0}, {"SM1Z", 1.0}}),
                budgetRow(0, "20101030000000000", {{"SM1T", 2.0}})});
        const QString path = amountsFile(
            QStringLiteral("R20063P"),
            {fileRow(0, "20201030000000000", "", {{"P1TD", 4000.0}}, "Новая статья"),
             fileRow(7, "20200000000000000", "", {}, "прочие расходы"),
             fileRow(0, "20101020000000000", "", {{"P1TD", 7000.0}, {"P1ZD", 3000.0}}),
             fileRow(0, "20101010000000000", "", {{"P1TD", 1000.0}, {"P2TD", 2000.0}, {"P3TD", 3000.0}})});
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)), QFileDevice::FileModificationTime);
        file.close();
        choose(path);
    }
    // The closing part of the protocol, shared by comparison and change. The budget's 13,000 is
    // 1+2+3 for the first article, 5 for the second and 2 for the third; 11,000 is the same
    // without the third, which the file lacks. That gap of 2 brings in kNotAll. Callers pass only
    // what the mode alters: the wording for the absent article, the count and sum of differences,
    // and the number of totals created.
    QStringList tail(const QString& absent, int differences, const QString& sum, int totals)
    {
        return {QString(),
                QStringLiteral("*** СТАТЬИ БЮД.КАЗН. с ненулевой суммой, ОТСУТСТВ. в ФАЙЛЕ (аннулированы)***"),
                absent + QStringLiteral("20101030000000000 (б.е.) Статья 20101"),
                QStringLiteral("* ИТОГО ПО СЕКЦИИ 2,000"),
                QString(),
                QStringLiteral("Контрольные параметры "),
                QStringLiteral(" ПЛАН ден.ср.тек В БЮД 13,000 РАССМОТРЕНО  11,000"),
                QStringLiteral(" ПЛАН зачеты тек В БЮД 0,000 РАССМОТРЕНО  0,000"),
                QStringLiteral(" ПЛАН ден.ср зд В БЮД 1,000 РАССМОТРЕНО  1,000"),
                QStringLiteral(" ПЛАН зачеты зд В БЮД 0,000 РАССМОТРЕНО 0,000"),
                kNotAll,
                QString(),
                QStringLiteral("ИТОГО"),
                QStringLiteral(" НОВЫХ статей 1 в т.ч. из табл.соотв. 0"),
                QStringLiteral(" РАЗНИЦА сумм в статьях ") + QString::number(differences) + QStringLiteral(" на сумму ") + sum,
                QStringLiteral(" НОВЫХ расчетных(узловых) статей ") + QString::number(totals)};
    }
};

// In comparison mode the amounts and the set of rows must stay as they were, and only the TIPP
// mark may be written. The differences are counted per measure, not per article: 2 and 2 in
// 20101020000000000 and 4 in the new article make 3 differences with a sum of 8,000. No totals are
// created, hence the 0 at the end.
TEST_F(PlanLoad, ComparisonReportsAndOnlyMarks)
{
    const QStringList expected =
        QStringList{QStringLiteral("Протокол"),
                    QStringLiteral("Режим СРАВНЕНИЯ"),
                    kDescription,
                    QString(),
                    QStringLiteral(" СТАТЬЯ 20101020000000000 (б.е.)  Изм.план.дан.  тек.ден.ср. с 5,000 на 7,000 разн. "
                                   "2,000 зд.ден.ср. с 1,000 на 3,000 разн. 2,000"),
                    QStringLiteral("НОВАЯ СТАТЬЯ 0 (б.е.) 20201030000000000 Новая статья"),
                    QStringLiteral(" СТАТЬЯ 20201030000000000 (б.е.)  Изм.план.дан.  тек.ден.ср. с 0,000 на 4,000 разн. "
                                   "4,000"),
                    QString(),
                    kSectionStart,
                    kSectionEnd,
                    QString()} +
        tail(QStringLiteral("* Статья не изменилась "), 3, QStringLiteral("8,000"), 0);
    // Taken before the run, since the run itself writes the marks that are checked below.
    const auto before = rows();
    EXPECT_EQ(run(false), expected);
    // The protocol is named by the moment it is saved, and the clock runs on from 10:20:30 while the load works.
    const QStringList saved = QDir(log).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^bud_261214\\d{6}\\.txt$")).match(saved.first()).hasMatch())
        << saved.first().toStdString();
    EXPECT_EQ(dialogs.lastShown(),
              QStringLiteral("Загрузка и обработка завершены. Протокол сохранен в файле ") + log + u'/' + saved.first());
    QFile first(log + u'/' + saved.first());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray firstProtocol = first.readAll();
    first.close();
    EXPECT_TRUE(w->m1->toPlainText().endsWith(QStringLiteral("\nРежим СРАВНЕНИЯ(без изменения данных)")));
    auto after = rows();
    EXPECT_EQ(after.size(), before.size());
    for (auto& [key, values] : after) {
        // Keys are the article code, a slash and the unit, so an article without a unit ends in
        // the slash. Mark 0 is left on the article absent from the file, 1 on those found in it,
        // and 7 on the remaining rows, the totals.
        const int mark = key == u"20101030000000000/" ? 0
                         : key == u"20101010000000000/" || key == u"20101020000000000/" ? 1
                                                                                          : 7;
        EXPECT_EQ(values["TIPP"].toInt(), mark) << key;
        // Once the mark has been checked it is put back to 7, its value before the run, so that
        // the next line can compare the whole row and catch a change in any other field.
        values["TIPP"] = 7;
        EXPECT_EQ(values, before.at(key)) << key;
    }
    // A second run keeps the first protocol: saved the same second, it takes the name with "_1".
    text::setClock(QDateTime(QDate(2026, 12, 14), QTime(10, 20, 30)));
    run(false);
    const QStringList both = QDir(log).entryList(QDir::Files);
    ASSERT_EQ(both.size(), 2);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), firstProtocol);
    // The folder listing is sorted by name, so the new protocol may stand on either side of the
    // first one.
    const QString second = both.at(both.indexOf(saved.first()) == 0 ? 1 : 0);
    // The clock may pass into the next second before the second save, and then the names differ
    // without a suffix. The suffix is therefore required only when the stems match:
    // bud_261214102030.txt must be followed by bud_261214102030_1.txt.
    if (second.startsWith(saved.first().chopped(4))) {
        EXPECT_EQ(second, saved.first().chopped(4) + QStringLiteral("_1.txt"));
    }
}

// The new leaf 20201030000000000 has no totals above it, so the load creates 20201000000000000 of
// type 6 and then 20200000000000000 of type 7. The next total up, 20000000000000000, is already in
// the table, and the chain stops there.
TEST_F(PlanLoad, ChangeWritesCreatesParentsAndNamesThem)
{
    dialogs.expectAsk(QStringLiteral("Автоматически обнуляем статьи , отсутств. в файле ?"), ui::Answer::Yes);
    const QStringList protocol = run(true);
    EXPECT_EQ(protocol.mid(4, 12),
              (QStringList{QStringLiteral(" СТАТЬЯ 20101020000000000 (б.е.)  Изм.план.дан.  тек.ден.ср. с 5,000 на 7,000 "
                                          "разн. 2,000 зд.ден.ср. с 1,000 на 3,000 разн. 2,000"),
                           QStringLiteral("НОВАЯ СТАТЬЯ 0 (б.е.) 20201030000000000 Новая статья"),
                           QStringLiteral(" СТАТЬЯ 20201030000000000 (б.е.)  Изм.план.дан.  тек.ден.ср. с 0,000 на 4,000 "
                                          "разн. 4,000"),
                           QStringLiteral("НОВАЯ СВОДНАЯ СТАТЬЯ 6 20201000000000000 "),
                           QStringLiteral("НОВАЯ СВОДНАЯ СТАТЬЯ 7 20200000000000000 "),
                           QString(), kSectionStart, kSectionEnd, QString(), QString(),
                           QStringLiteral("Добавлено наименование сводной статьи 7 20200000000000000 ПРОЧИЕ РАСХОДЫ"),
                           QString()}));
    EXPECT_EQ(protocol.mid(15), tail(QStringLiteral("* Статья обнулена "), 3, QStringLiteral("8,000"), 2));
    const auto r = rows();
    EXPECT_EQ(r.at("20101020000000000/").at("SM1T").toDouble(), 7.0);
    EXPECT_EQ(r.at("20101020000000000/").at("SM1Z").toDouble(), 3.0);
    EXPECT_EQ(r.at("20101030000000000/").at("SM1T").toDouble(), 0.0);
    // The file's 4000 is stored as 4.0, and the new row gets mark 1 like any article found in the
    // file. KV holds the quarter digit.
    const Values& leaf = r.at("20201030000000000/");
    EXPECT_EQ(leaf.at("t").toInt(), 0);
    EXPECT_EQ(leaf.at("KV").toString(), QStringLiteral("3"));
    EXPECT_EQ(leaf.at("TIPP").toInt(), 1);
    EXPECT_EQ(leaf.at("SM1T").toDouble(), 4.0);
    EXPECT_EQ(leaf.at("NMB").toString().trimmed(), QStringLiteral("Новая статья"));
    // The file has no row for the type 6 total, so its name is a dash. The type 7 total takes its
    // name from the file's own type 7 row, put into capitals.
    EXPECT_EQ(r.at("20201000000000000/").at("NMB").toString().trimmed(), QStringLiteral("-"));
    EXPECT_EQ(r.at("20201000000000000/").at("t").toInt(), 6);
    EXPECT_EQ(r.at("20200000000000000/").at("NMB").toString().trimmed(), QStringLiteral("ПРОЧИЕ РАСХОДЫ"));
    // Three totals that were there from the start, the three articles of the fixture, the new leaf
    // and its two new totals.
    EXPECT_EQ(r.size(), 9u);
    EXPECT_FALSE(w->cb1->isChecked());
    // The outside reader sees the new rows as written.
    int found = 0;
    for (const QJsonObject& rec : testsupport::readBackRecords(QDir(db).filePath(QStringLiteral("b20063.dbf"))))
        if (rec.value(QStringLiteral("TPB")).toString() == u"20201030000000000") {
            EXPECT_EQ(rec.value(QStringLiteral("SM1T")).toDouble(), 4.0);
            EXPECT_EQ(rec.value(QStringLiteral("SO")).toDouble(), 0.0);
            ++found;
        }
    // Exactly one: a lost row and a row added twice both fail here.
    EXPECT_EQ(found, 1);
}

// A protocol the disk refuses once the budget is written: the load is told done, with the protocol's file and the
// cause, and the protocol stays in the window; nothing is left under its name.
TEST_F(PlanLoad, AProtocolTheDiskRefusesIsToldWithTheLoadDone)
{
    dialogs.expectAsk(QStringLiteral("Автоматически обнуляем статьи , отсутств. в файле ?"), ui::Answer::Yes);
    {
        // The fault is tied to this inner block. It has to end before the checks below, which read
        // the log folder and the budget table again.
        const testsupport::PlayedDisk full(log, testsupport::DiskFault::Full);
        EXPECT_EQ(run(true), QStringList());
    }
    // The name carries the time of the save while the clock runs on, so the six digits of the time
    // are matched by pattern. The folder is escaped because its path may hold characters that mean
    // something in an expression.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Загрузка и обработка завершены\\. Протокол не сохранен: Не удалось "
                                                  "записать файл ") +
                                   QRegularExpression::escape(log) +
                                   QStringLiteral("/bud_261214\\d{6}\\.txt: на диске нет места$"))
                    .match(dialogs.lastShown())
                    .hasMatch())
        << dialogs.lastShown().toStdString();
    // Hidden files are listed too, so that a temporary file left by the failed save would also be
    // noticed.
    EXPECT_TRUE(QDir(log).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(rows().at("20101020000000000/").at("SM1T").toDouble(), 7.0);
    EXPECT_TRUE(w->m1->toPlainText().startsWith(QStringLiteral("Протокол\nРежим ИЗМЕНЕНИЯ")));
}

// With cb4 set, each changed measure is asked about separately. 20101020000000000 has two, so the
// same question comes twice and only the order of the answers tells them apart: Yes goes to SM1T,
// which becomes 7, and No to SM1Z, which stays 1. The last No leaves the absent article at 2.
TEST_F(PlanLoad, AskedPerMeasure)
{
    w->cb4->setChecked(true);
    const QString question = QStringLiteral("Изменяем данные? Статья 20101020000000000 (б.е.)");
    dialogs.expectAsk(question, ui::Answer::Yes)
        .expectAsk(question, ui::Answer::No)
        .expectAsk(QStringLiteral("Изменяем данные? Статья 20201030000000000 (б.е.)"), ui::Answer::Yes)
        .expectAsk(QStringLiteral("Автоматически обнуляем статьи , отсутств. в файле ?"), ui::Answer::No);
    const QStringList protocol = run(true);
    // The words БЕЗ ИЗМЕНЕНИЯ stand ahead of the measure that was refused, so in the line they
    // directly follow the 2,000 of the accepted one. The stored amounts below confirm which of the
    // two was written.
    EXPECT_EQ(protocol.value(4), QStringLiteral(" СТАТЬЯ 20101020000000000 (б.е.)  Изм.план.дан.  тек.ден.ср. с 5,000 на "
                                                "7,000 разн. 2,000БЕЗ ИЗМЕНЕНИЯ  зд.ден.ср. с 1,000 на 3,000 разн. 2,000"));
    EXPECT_TRUE(protocol.contains(QStringLiteral("* Статья не изменилась 20101030000000000 (б.е.) Статья 20101")));
    const auto r = rows();
    EXPECT_EQ(r.at("20101020000000000/").at("SM1T").toDouble(), 7.0);
    EXPECT_EQ(r.at("20101020000000000/").at("SM1Z").toDouble(), 1.0);
    EXPECT_EQ(r.at("20101030000000000/").at("SM1T").toDouble(), 2.0);
}

// An article that starts with 295 keeps its amount even when the user agrees to zero the absent
// ones. Its 1.5 still counts in the section total: 2 from 20101030000000000 and 1.5 make 3,500.
TEST_F(PlanLoad, ZeroingKeeps295)
{
    budget({budgetRow(0, "29501000000000000", {{"zpt", 1.5}})});
    // No has to come before Yes. The pass with Yes sets 20101030000000000 to zero, and after that
    // it would no longer be listed among absent articles with a non-zero amount.
    for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        dialogs.expectAsk(QStringLiteral("Автоматически обнуляем статьи , отсутств. в файле ?"), answer);
        const QStringList protocol = run(true);
        const bool zero = answer == ui::Answer::Yes;
        // The two stars mark an article that was kept although zeroing was agreed; after No both
        // articles carry a single star. mid(1) drops the heading, which served only to find the
        // section.
        EXPECT_EQ(section(protocol, QStringLiteral("*** СТАТЬИ БЮД.КАЗН. с ненулевой суммой, ОТСУТСТВ. в ФАЙЛЕ "
                                                   "(аннулированы)***"),
                          4)
                      .mid(1),
                  (QStringList{(zero ? QStringLiteral("* Статья обнулена ") : QStringLiteral("* Статья не изменилась ")) +
                                   QStringLiteral("20101030000000000 (б.е.) Статья 20101"),
                               (zero ? QStringLiteral("** Статья не изменилась ") : QStringLiteral("* Статья не изменилась ")) +
                                   QStringLiteral("29501000000000000 (б.е.) Статья 29501"),
                               QStringLiteral("* ИТОГО ПО СЕКЦИИ 3,500")}));
        const auto r = rows();
        EXPECT_EQ(r.at("29501000000000000/").at("zpt").toDouble(), 1.5);
        EXPECT_EQ(r.at("20101030000000000/").at("SM1T").toDouble(), zero ? 0.0 : 2.0);
        // The first pass's protocol is removed, so the second pass again starts with an empty log
        // folder.
        QDir(log).removeRecursively();
        QDir().mkpath(log);
    }
}

// Two file articles feed 20501000000000000: 1000 and 500 make 1,500 of money, and 250 makes 0,250
// of offsets. 20601000000000000 receives 1 without a unit and -5000 in unit 2. Neither gives an
// article, as the count of one new article shows.
TEST(BudgetLoadCorrespondence, SourcesAddUpAndSmallUnitsAreLeft)
{
    LoadFolder f;
    f.link("20501000000000000", "90000000000000001");
    f.link("20501000000000000", "90000000000000002");
    f.link("20601000000000000", "90000000000000003");
    f.choose(f.amountsFile(QStringLiteral("R20063P"),
                           {fileRow(0, "90000000000000001", "", {{"P1TD", 1000.0}}),
                            fileRow(0, "90000000000000002", "", {{"P1TD", 500.0}, {"P2TZ", 250.0}}),
                            fileRow(0, "90000000000000003", "", {{"P1TD", 1.0}}),
                            fileRow(0, "90000000000000003", "02", {{"P1TD", -5000.0}})}));
    f.w->cb2->setChecked(true);
    const QStringList protocol = f.run(false);
    // Each line that begins with & shows one file row added to its target, in file amounts that
    // are not yet divided by a thousand. The eight figures have fixed places: P1TD is the first
    // and P2TZ the seventh.
    EXPECT_EQ(protocol.mid(4, 11),
              (QStringList{QStringLiteral("& свод в 20501000000000000 из 90000000000000001 (б.е. 0) сумма 1000 0 0 0 0 0 0 0"),
                           QStringLiteral("& свод в 20501000000000000 из 90000000000000002 (б.е. 0) сумма 500 0 0 0 0 0 250 0"),
                           QStringLiteral("& свод в 20601000000000000 из 90000000000000003 (б.е. 0) сумма 1 0 0 0 0 0 0 0"),
                           QStringLiteral("& свод в 20601000000000000 из 90000000000000003 (б.е. 2) сумма -5000 0 0 0 0 0 0 0"),
                           QString(), kSectionStart,
                           QStringLiteral("НОВАЯ СТАТЬЯ 0 (б.е.0) 20501000000000000 -20501000000000000"),
                           QStringLiteral(" СТАТЬЯ 20501000000000000 (б.е.0)  Изм.план.дан.  тек.ден.ср. с 0,000 на 1,500 "
                                          "разн. 1,500 тек.зачеты с 0,000 на 0,250"),
                           kSectionEnd, QString(), QString()}));
    EXPECT_TRUE(protocol.contains(QStringLiteral(" НОВЫХ статей 1 в т.ч. из табл.соотв. 1")));
    // The accumulators and marks stay for the user to look at.
    const QList<QJsonObject> links = testsupport::readBackRecords(QDir(f.db).filePath(QStringLiteral("t_bnew.dbf")));
    ASSERT_EQ(links.size(), 3);
    // In the accumulator names the first digit is the unit and the second the place of the figure,
    // counted from zero. B06 is the seventh figure without a unit, B20 the first figure of unit 2.
    // Each source has its own row, so the second link holds 500 and not the sum of 1500.
    EXPECT_EQ(links[1].value(QStringLiteral("B00")).toDouble(), 500.0);
    EXPECT_EQ(links[1].value(QStringLiteral("B06")).toDouble(), 250.0);
    EXPECT_EQ(links[2].value(QStringLiteral("B20")).toDouble(), -5000.0);
    for (const QJsonObject& link : links)
        EXPECT_EQ(link.value(QStringLiteral("T")).toString(), QStringLiteral("!"));
    // The next run starts them from zero.
    f.choose(f.amountsFile(QStringLiteral("R20063D"), {}));
    // The second file has no rows at all, so the zeros and the empty marks can come only from
    // clearing at the start of the run, not from new amounts written over the old ones.
    f.run(false);
    for (const QJsonObject& link : testsupport::readBackRecords(QDir(f.db).filePath(QStringLiteral("t_bnew.dbf")))) {
        EXPECT_EQ(link.value(QStringLiteral("B00")).toDouble(), 0.0);
        EXPECT_EQ(link.value(QStringLiteral("T")).toString(), QString());
    }
}

// Two things make an article hand-kept here: being a target in the correspondence table
// (20301000000000000) and having type 9 in the budget (20401000000000000 of unit 5). Such an
// article is taken out of the comparison, and the target takes its group with it.
TEST(BudgetLoadHandKept, TargetsAndTypedArticlesExcludeTheirGroup)
{
    LoadFolder f;
    f.link("20301000000000000", "90000000000000009");
    f.budget({budgetRow(0, "20301000000000000", {{"SM1T", 9.0}}), budgetRow(0, "20301020000000000", {{"SM1T", 1.0}}),
              budgetRow(9, "20401000000000000", {{"SM1T", 1.0}}, "5")});
    // 20302030100000000 belongs to another group, but the digits 20301 occur in it from the fifth
    // place on, so it is left out as well. 20302040000000000 has no such digits and goes on to the
    // comparison.
    f.choose(f.amountsFile(QStringLiteral("R20063P"),
                           {fileRow(0, "20301000000000000", "", {{"P1TD", 100.0}, {"PKD", 250.0}}, "Целевая"),
                            fileRow(0, "20301020000000000", ""),
                            // The prefix is looked for anywhere in the code, not only at its start.
                            fileRow(0, "20302030100000000", ""),
                            fileRow(0, "20302040000000000", "", {{"P1TD", 1000.0}}),
                            fileRow(0, "20401000000000000", "5", {{"P1TD", 1000.0}}, "Ручная")}));
    const QStringList protocol = f.run(false);
    // The sums in these lines are the file amounts divided by 100, not by 1000 as in the
    // comparison: 100 is shown as 1, 250 as 2,5 and 1000 as 10. PKD takes the last of the seven
    // places.
    EXPECT_EQ(section(protocol, QStringLiteral("*** СТАТЬИ C ПРИЗН.РУЧН.ВВОДА в пришедшем файле***"), 13),
              (QStringList{QStringLiteral("*** СТАТЬИ C ПРИЗН.РУЧН.ВВОДА в пришедшем файле***"),
                           QStringLiteral("@ Cтатья с пр.руч.вв. входит в табл.соответствия 20301000000000000(б.е. ) "
                                          "Целевая сумма 1 0 0 0 0 0 2,5"),
                           QStringLiteral("  @ статья исключена из рассмотрения 20301000000000000(б.е. )"),
                           QStringLiteral("  @ статья исключена из рассмотрения 20301020000000000(б.е. )"),
                           QStringLiteral("  @ статья исключена из рассмотрения 20302030100000000(б.е. )"),
                           QStringLiteral(" @ Признак ручн.ввода у статьи 20401000000000000(б.е. 5) Ручная сумма 10 0 0 0 0 "
                                          "0 0"),
                           QStringLiteral("  @ статья исключена из рассмотрения 20401000000000000(б.е. 5)"),
                           QString(), QString(),
                           QStringLiteral("*** СТАТЬИ C ПРИЗН.РУЧН.ВВОДА в бюджете Казначейства (корректируются вручную) ***"),
                           QStringLiteral(" * Ручн.ввод 20301000000000000 б.е. "),
                           QStringLiteral(" * Ручн.ввод 20301020000000000 б.е. "),
                           QStringLiteral(" * Ручн.ввод 20401000000000000 б.е. 5")}));
    // The row after the group is compared as usual.
    EXPECT_TRUE(protocol.contains(QStringLiteral("НОВАЯ СТАТЬЯ 0 (б.е.) 20302040000000000 Статья файла")));
    const auto r = f.rows();
    // Mark 5 stands for an article left to manual entry. It is written even though this run only
    // compares.
    EXPECT_EQ(r.at("20301020000000000/").at("TIPP").toInt(), 5);
    EXPECT_EQ(r.at("20401000000000000/5").at("TIPP").toInt(), 5);
}

// The file gives the unit as 05, while the protocol and the stored row have it as 5, so the key
// ends in /5.
TEST(BudgetLoadUnits, ExpenseUnitNamesTheArticleAndSetsDep)
{
    LoadFolder f;
    const QString longName = QString(68, u'Щ');
    f.choose(f.amountsFile(QStringLiteral("R20063P"),
                           {fileRow(0, "20101050000000000", "05", {{"P1TD", 2000.0}}, longName.toUtf8().constData())}));
    const QStringList protocol = f.run(true);
    // The unit's title always has to fit, so the article's own name gives way. The 12 letters of
    // the title are taken from 69, which cuts the 68-letter name to 57; with the space and the
    // title the result is 70 characters.
    const QString name = QString(69 - 12, u'Щ') + QStringLiteral(" Филиал Север");
    EXPECT_TRUE(protocol.contains(QStringLiteral("НОВАЯ СТАТЬЯ 0 (б.е.5) 20101050000000000 ") + name));
    const Values leaf = f.rows().at("20101050000000000/5");
    EXPECT_EQ(leaf.at("NMB").toString().trimmed(), name);
    EXPECT_EQ(leaf.at("SM1T").toDouble(), 2.0);
}

// PKD is compared with the budget's money and offsets together. In the first article 100000 is
// matched by zpd 100 alone, so there is no difference and SO stays 0. In the second, 3500 against
// SO 1 gives a difference of 2,500, and SO becomes 3.5.
TEST(BudgetLoadDofinancing, OffsetsCountWithTheMoney)
{
    LoadFolder f;
    f.budget({budgetRow(0, "20101010000000000", {{"zpd", 100.0}}), budgetRow(0, "20101020000000000", {{"SO", 1.0}})});
    f.choose(f.amountsFile(QStringLiteral("R20063D"), {fileRow(0, "20101010000000000", "", {{"PKD", 100000.0}}),
                                                       fileRow(0, "20101020000000000", "", {{"PKD", 3500.0}})}));
    const QStringList protocol = f.run(true);
    EXPECT_EQ(protocol.mid(4, 1),
              QStringList{QStringLiteral(" СТАТЬЯ 20101020000000000 (б.е.)  Изм.дан.по дофин (для зач.всегда 0)  ден.ср. с "
                                         "1,000 на 3,500 разн. 2,500")});
    EXPECT_EQ(protocol.mid(protocol.size() - 4),
              (QStringList{QStringLiteral("ИТОГО"), QStringLiteral(" НОВЫХ статей 0 в т.ч. из табл.соотв. 0"),
                           QStringLiteral(" РАЗНИЦА статей 1 на сумму 2,500"),
                           QStringLiteral(" НОВЫХ расчетных(узловых) статей 0")}));
    const auto r = f.rows();
    EXPECT_EQ(r.at("20101010000000000/").at("SO").toDouble(), 0.0);
    EXPECT_EQ(r.at("20101020000000000/").at("SO").toDouble(), 3.5);
}

// The bad row always comes second, after a good row that would add a new article. A load that
// wrote rows while still reading would leave that article behind, and the byte comparison would
// show it.
TEST(BudgetLoadRefusals, BadFileChangesNothing)
{
    struct Case {
        Values row;
        const char* message;
    };
    // The first row has no type at all. The code is checked in type 9 rows too, and 17 characters
    // are not enough if one is a letter. The unit limit depends on the article: 21 is over 20 for
    // an ordinary one, while a source in the correspondence table is already refused at 12, over
    // its limit of 11.
    const Case cases[] = {
        {{{"TPB", "20101010000000000"}}, "Тип строки должен быть целым числом (таблица R20063P.dbf, запись 2, поле T)"},
        {fileRow(0, "2010101", ""), "Номер статьи должен состоять из 17 цифр (таблица R20063P.dbf, запись 2, поле TPB)"},
        {fileRow(9, "2010101000000000X", ""),
         "Номер статьи должен состоять из 17 цифр (таблица R20063P.dbf, запись 2, поле TPB)"},
        {fileRow(0, "20101010000000000", "A1"),
         "Номер бизнес-единицы должен быть числом (таблица R20063P.dbf, запись 2, поле BE)"},
        {fileRow(0, "20101010000000000", "21"), "Номер бизнес-единицы больше 20 (таблица R20063P.dbf, запись 2, поле BE)"},
        {fileRow(0, "90000000000000001", "12"), "Номер бизнес-единицы больше 11 (таблица R20063P.dbf, запись 2, поле BE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        LoadFolder f;
        f.link("20501000000000000", "90000000000000001");
        f.budget({budgetRow(0, "20101010000000000", {{"SM1T", 1.0}})});
        f.choose(f.amountsFile(QStringLiteral("R20063P"), {fileRow(0, "20101020000000000", ""), c.row}));
        // Whole files are compared, not amounts, so that a changed mark or a cleared accumulator
        // would count as a change too. The copies are taken after choose(), just before the run.
        const QByteArray budget = fileBytes(QDir(f.db).filePath(QStringLiteral("b20063.dbf")));
        const QByteArray links = fileBytes(QDir(f.db).filePath(QStringLiteral("t_bnew.dbf")));
        f.dialogs.expectError(QString::fromUtf8(c.message));
        EXPECT_TRUE(f.run(true).isEmpty());
        EXPECT_EQ(fileBytes(QDir(f.db).filePath(QStringLiteral("b20063.dbf"))), budget);
        EXPECT_EQ(fileBytes(QDir(f.db).filePath(QStringLiteral("t_bnew.dbf"))), links);
    }
}

TEST(BudgetLoadRefusals, MissingFieldIsNamed)
{
    LoadFolder f;
    const QString path = QDir(f.inout).filePath(QStringLiteral("R20063P.dbf"));
    dbf::FieldList fields = tables::fieldList(tables::budgetAmountsFile);
    // The table is built from the program's own field list with one field removed, so the others
    // keep matching the definition. It has no rows: the missing field must be found from the
    // structure alone.
    fields.removeIf([](const dbf::FieldDef& d) { return d.name == u"P2ZZ"; });
    dbf::Table::create(f.inout, QStringLiteral("R20063P"), fields);
    f.choose(path);
    f.dialogs.expectError(QStringLiteral("В файле нет поля (таблица R20063P.dbf, поле P2ZZ)"));
    EXPECT_TRUE(f.run(false).isEmpty());
}

// The load has work in several places: a new amount in the first article, a new article with its
// totals, and an accumulator in the correspondence table. Only the row of the second article is
// held, yet none of the other changes may remain.
TEST(BudgetLoadWrite, RowHeldByAnotherCopyLeavesTablesAsTheyWere)
{
    LoadFolder f;
    f.budget({budgetRow(0, "20101010000000000", {{"SM1T", 1.0}}), budgetRow(0, "20101020000000000", {{"SM1T", 1.0}})});
    f.link("20501000000000000", "90000000000000001");
    f.choose(f.amountsFile(QStringLiteral("R20063P"), {fileRow(0, "20101010000000000", "", {{"P1TD", 5000.0}}),
                                                       fileRow(0, "20201010000000000", "", {{"P1TD", 5000.0}}),
                                                       fileRow(0, "90000000000000001", "", {{"P1TD", 5000.0}})}));
    const QByteArray links = fileBytes(QDir(f.db).filePath(QStringLiteral("t_bnew.dbf")));
    const auto before = f.rows();
    // Another copy edits the second article (open file description locks hold against this process too).
    dbf::Table other = dbf::Table::open(f.db, QStringLiteral("b20063"));
    // Record 5 is the second article, since three totals come before the two articles. The file
    // lacks this article, so the Yes to zeroing is what makes the load need the held row.
    other.go(5);
    other.edit();
    f.dialogs.expectAsk(QStringLiteral("Автоматически обнуляем статьи , отсутств. в файле ?"), ui::Answer::Yes);
    f.dialogs.expectError(QString::fromUtf8(dbf::recordLockedText) +
                          QStringLiteral(" (таблица b20063.dbf, запись 5)\nТаблицы бюджета не изменены"));
    EXPECT_TRUE(f.run(true).isEmpty());
    // The other copy's edit is dropped without saving, so any difference found below could come
    // only from the load.
    other.cancel();
    EXPECT_EQ(f.rows(), before);
    EXPECT_EQ(fileBytes(QDir(f.db).filePath(QStringLiteral("t_bnew.dbf"))), links);
}

// Both processes may read the table before either has written, and then each finds the same
// articles and totals missing. The final list must still hold every one of them once.
TEST(BudgetLoadWrite, TwoCopiesLoadingOneFileMakeOneRowPerArticle)
{
    LoadFolder f;
    f.amountsFile(QStringLiteral("R20063P"), {fileRow(0, "20201010000000000", "", {{"P1TD", 5000.0}}),
                                              fileRow(0, "20301010000000000", "3", {{"P1TD", 1000.0}})});
    budget_reports::LoadSettings s;
    s.change = true;
    s.quarterDigit = QStringLiteral("3");
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                // After a refused write everything is read and computed again, because the other
                // copy may already have added the rows this one was going to add. Only writeLoad
                // stands in the inner try: an error while reading reaches the outer catch and
                // fails the test.
                for (;;) {
                    const auto links = budget_reports::readCorrespondence(f.db);
                    const auto file = budget_reports::readAmountsFile(f.inout, QStringLiteral("R20063P"), {}, false,
                                                                      [](int t) { return t == 0 || t == 9; });
                    const auto rows = budget_reports::readLoadRows(f.db, QStringLiteral("b20063"));
                    const auto result = budget_reports::computeLoad(s, rows, links, file,
                                                                    [](const QString&) { return false; });
                    try {
                        budget_reports::writeLoad(f.db, QStringLiteral("b20063"), rows, result, links, s.quarterDigit);
                        break;
                    } catch (const dbf::Error&) {
                        // the other copy held a row: load again, as a user would
                    }
                }
            } catch (...) {
                _exit(1);
            }
            // The child must end here with _exit. It shares the parent's state after fork, and a
            // normal return would run the fixture's destructors and go on through the remaining
            // tests in a second process.
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ends with 0 only after its write has gone through. A crash is caught by
        // WIFEXITED, which is false for a process killed by a signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    QStringList keys;
    dbf::Table t = dbf::Table::open(f.db, QStringLiteral("b20063"));
    for (t.first(); !t.eof(); t.next())
        keys << t.field("TPB").asString().trimmed() + u'/' + t.field("t").asString().trimmed() + u'/' +
                    t.field("DEP").asString().trimmed();
    // Sorted, because the order of the added rows in the table is not what is being tested. The
    // type is part of the key, so a total made at the wrong level would show, and so is the unit:
    // 3 stands on the leaf alone, while its totals have none.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"20000000000000000/8/", "20100000000000000/7/", "20101000000000000/6/",
                                 "20200000000000000/7/", "20201000000000000/6/", "20201010000000000/0/",
                                 "20300000000000000/7/", "20301000000000000/6/", "20301010000000000/0/3"}));
}

} // namespace

namespace {

TEST(BudgetLoadOpener, BudgetWindowNamesItsQuarter)
{
    LoadFolder f;
    // The load window is hidden first; otherwise its being visible after the click would prove
    // nothing.
    f.w->hide();
    Twnd_bud& bud = f.ws.create(f.ws.wnd_bud);
    // The caption names b20064, while the other tests load b20063, so the text expected below can
    // only have been taken from this budget window.
    bud.Panel1->setText(QStringLiteral("Справочник статей бюджета b20064"));
    bud.Button41Click();
    EXPECT_TRUE(f.w->isVisible());
    EXPECT_EQ(f.w->Panel1->text(), QStringLiteral("Данные будут загружены в Справочник статей бюджета b20064"));
    EXPECT_EQ(f.ws.state.inout_dir, f.inout);
}

} // namespace
