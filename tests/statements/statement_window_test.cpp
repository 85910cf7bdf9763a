// The statement window: the source of each account's statement, the settings rows, a load per format code
// into the work tables (read back by an outside reader), and loads that change nothing: refused files, bad
// account numbers and work tables another copy holds open.
#include "../tables/dbf_read.h"
#include "platform/text/codepage.h"
#include "printing.h"
#include "statement_fixture.h"
#include "statements/statement_text.h"
#include "statements/twnd_vn.h"
#include "statements/work_tables.h"
#include "support/played_disk.h"
#include "ui/grid.h"
#include "ui/navigator.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using statementtest::Folder;

namespace {

const QString kStatementAcc = QStringLiteral("40702810900000000001");

class StatementWindow : public ::testing::Test, public Folder {
protected:
    StatementWindow() { vn = &ws.create(ws.wnd_vn); }
    ~StatementWindow() override { vn->hide(); }

    // A copy of a fixture in the working folder; returns its path.
    QString place(const QString& fixture)
    {
        const QString from = testsupport::fixturePath(QStringLiteral("statements/") + fixture);
        const QString to = home.file(QFileInfo(fixture).fileName());
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(from, to)) << fixture;
        return to;
    }

    void account(int code, const QString& vip, const QString& transit = {})
    {
        append(QStringLiteral("koracc"), {{{"NAME", "ПАО БАНК ТЕСТ"}, {"ACC", kStatementAcc}, {"N", code}, {"VIP", vip},
                                           {"R2", transit}, {"VAL", "RUR"}}});
    }

    void settingsRow(int code, const QString& path)
    {
        append(QStringLiteral("NVIP"), {{{"N", code}, {"PATH", path}, {"X0", 3}, {"Y0", 30}, {"X1", 0}, {"Y1", 30},
                                         {"D0", 20}, {"K0", 40}, {"KOM", 10}, {"DT", 1}, {"LD", 8}, {"LN", 60},
                                         {"STR", 1}, {"B", 5}, {"E", 3}}});
    }

    QByteArray bytes(const QString& table) const
    {
        QFile f(dbf::Table::resolve(db, table));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    Twnd_vn* vn = nullptr;
};

TEST_F(StatementWindow, Code99LoadsTheWorkTablesWhole)
{
    account(99, place(QStringLiteral("k99.txt")), QStringLiteral("40702810000000000099"));
    vn->show();
    EXPECT_EQ(vn->DBEdit18->text(), home.file(QStringLiteral("k99.txt")));
    EXPECT_FALSE(vn->Button4->isVisible());
    vn->BitBtn4->click();
    EXPECT_TRUE(dialogs.lastShown().startsWith(QStringLiteral("По выбранному счету загружено 3 документов\n")));
    EXPECT_EQ(vn->DataSource3->rowCount(), 3);
    EXPECT_EQ(vn->DBEdit17->text(), QStringLiteral("08-02-01"));
    vn->hide();
    const QList<QJsonObject> lines = testsupport::readBackRecords(dbf::Table::resolve(db, kStatementAcc));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].value("DEB").toString(), QStringLiteral("150,00"));
    EXPECT_EQ(lines[0].value("NAZN").toString(), QStringLiteral("ПАО БАНК ТЕСТ"));
    EXPECT_EQ(lines[1].value("NMPL").toString(), QStringLiteral("~7703000003 ЗАО Покупатель"));
    EXPECT_EQ(lines[2].value("DK").toString(), QStringLiteral("+"));
    const QList<QJsonObject> balance = testsupport::readBackRecords(dbf::Table::resolve(db, QLatin1Char('o') + kStatementAcc));
    ASSERT_EQ(balance.size(), 1);
    EXPECT_EQ(balance[0].value("SIN").toDouble(), 1000.5);
    EXPECT_EQ(balance[0].value("SOUT").toDouble(), 900.5);
    EXPECT_EQ(balance[0].value("DATA").toString(), QStringLiteral("08-02-01"));
}

TEST_F(StatementWindow, ALoadPerFormatCode)
{
    const QString folder80 = home.file(QStringLiteral("bank80"));
    QDir().mkpath(folder80);
    QFile::copy(testsupport::fixturePath(QStringLiteral("statements/statment80/Statment.dbf")),
                folder80 + QStringLiteral("/Statment.dbf"));
    struct Case {
        int code;
        QString fixture;        // copied into the working folder
        bool fromSettings;      // the NVIP row's PATH names the source, else the account's VIP
        int lines;
        QString closing;        // the last message, empty when the load ends silently
    };
    const Case cases[] = {
        {88, "k88.txt", false, 2, "\nВх.остаток (проверьте правильность) 1000"},
        {90, "l90.txt", false, 2, "Загружено 2 документов"},
        {91, "o91.txt", true, 2, ""},
        {92, "impex92.txt", true, 2, ""},
        {98, "statmnt.dbf", true, 2, ""},
        {80, "", true, 2, "Не забудьте вручную указать вх и исх остатки по счету"},
        {15, "pos866.txt", true, 3, ""},
    };
    ws.state.dorn_mode = true;   // cb1 is checked in central mode
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        tables::createTable(db, QStringLiteral("koracc"), tables::accountRecord);
        tables::createTable(db, QStringLiteral("NVIP"), tables::statementSettings);
        const QString source = c.fixture.isEmpty() ? folder80 : place(c.fixture);
        account(c.code, c.fromSettings ? QString() : source);
        if (c.fromSettings)
            settingsRow(c.code, source);
        dialogs.clearShown();
        if (c.code == 92) {
            dialogs.expectAsk(QStringLiteral("Обнаружен документ на сумму 500.00 Счет корреспонденции "
                                             "40702810300000000333/30102810900000000762 БИК Банка-корреспондента "
                                             "044525225\n ЭТО ПОСТУПЛЕНИЕ СРЕДСТВ ?.ВЫ УВЕРЕНЫ?"),
                              ui::Answer::Yes);
            dialogs.expectAsk(QStringLiteral("Обнаружен документ на сумму 75.50 Счет корреспонденции "
                                             "40702810500000000777 БИК Банка-корреспондента \n ЭТО ПОСТУПЛЕНИЕ "
                                             "СРЕДСТВ ?.ВЫ УВЕРЕНЫ?"),
                              ui::Answer::No);
        }
        vn->show();
        EXPECT_EQ(vn->Button4->isVisible(), c.fromSettings);
        vn->BitBtn4->click();
        EXPECT_EQ(vn->DataSource3->rowCount(), c.lines);
        if (c.closing.isEmpty())
            EXPECT_EQ(dialogs.shown().size(), c.code == 92 ? 2 : 0) << dialogs.lastShown().toStdString();
        else
            EXPECT_TRUE(dialogs.lastShown().endsWith(c.closing)) << dialogs.lastShown().toStdString();
        vn->hide();
        EXPECT_EQ(column(kStatementAcc, "DK").size(), c.lines);
    }
}

// Code 90 with a line feed typed into a purpose: the purpose loads whole and the fields after it in their places; in
// central mode the clerk is told before the count.
TEST_F(StatementWindow, Code90TellsOfALineFeedInAPurposeInCentralMode)
{
    const QString file = home.file(QStringLiteral("l90_lf.txt"));
    QFile in(testsupport::fixturePath(QStringLiteral("statements/l90.txt")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    bytes.replace(text::encode(u"Возврат займа"), text::encode(u"Возврат\nзайма"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    account(90, file);
    for (const bool central : {true, false}) {
        SCOPED_TRACE(central);
        ws.state.dorn_mode = central;
        dialogs.clearShown();
        vn->show();
        vn->BitBtn4->click();
        EXPECT_EQ(dialogs.shown(), central ? QStringList({"В тексте назначения платежа есть управляющие символы ",
                                                          "Загружено 2 документов"})
                                           : QStringList());
        vn->hide();
        EXPECT_EQ(column(kStatementAcc, "OSN").value(1), QStringLiteral("Возврат займа"));
        EXPECT_EQ(column(kStatementAcc, "KPP").value(1), QStringLiteral("770301001"));
        EXPECT_EQ(column(kStatementAcc, "DATA").value(1), QStringLiteral("08-02-01"));
    }
}

TEST_F(StatementWindow, RefusedFilesAndBadAccountNumbersChangeNothing)
{
    const QString file = place(QStringLiteral("k99.txt"));
    account(99, file);
    vn->show();
    vn->BitBtn4->click();
    const QByteArray lines = bytes(kStatementAcc), balance = bytes(QLatin1Char('o') + kStatementAcc);
    ASSERT_FALSE(lines.isEmpty());
    // Damaged files in its place: each refused naming the file and a line, the tables kept as they were.
    for (const char* damaged : {"k99_cut.txt", "k99_cut_other.txt", "k99_cut_header.txt", "k99_utf16.txt",
                                "k99_bad_sum.txt", "k99_bad_date.txt", "k99_cut_totals.txt"}) {
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("statements/") + damaged), file));
        dialogs.clearShown();
        vn->BitBtn4->click();
        ASSERT_EQ(dialogs.shown().size(), 1) << damaged;
        EXPECT_TRUE(dialogs.lastShown().startsWith(QStringLiteral("Выписка ") + file + QStringLiteral(", строка ")) ||
                    dialogs.lastShown().startsWith(QStringLiteral("Выписка ") + file + QStringLiteral(": нет строки ")))
            << damaged << ": " << dialogs.lastShown().toStdString();
        EXPECT_EQ(bytes(kStatementAcc), lines) << damaged;
        EXPECT_EQ(bytes(QLatin1Char('o') + kStatementAcc), balance) << damaged;
    }
    // The account's own number in its section broken over two lines, its section word or key broken (with blanks
    // beside the break or without), and its number after a break right behind the "=", each of which would leave the
    // file with no section of the account and empty the work table: refused, and the old lines and balance row stand. A line end of the file's own makes a line of the
    // rest of a value; a stray break is read as a blank inside it.
    QFile whole(testsupport::fixturePath(QStringLiteral("statements/k99.txt")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray k99 = whole.readAll();
    const QString brokenOwn = QStringLiteral("строка 15: значение ключа РасчСчет= разорвано переводом строки: "
                                             "«4070281090 0000000001»"),
                  brokenWord = QStringLiteral("строка 11: слово СекцияРасчСчет разорвано переводом строки после "
                                              "«Секция»");
    struct Broken {
        const char16_t* at; // "|" marks where the break goes
        const char* brk;
        QString message;
    };
    const Broken broken[] = {
        {u"4070281090|0000000001\r\nВсего", "\r\n",
         "строка 16: значение ключа РасчСчет= разорвано концом строки: его продолжение «0000000001» стоит на "
         "отдельной строке"},
        {u"4070281090|0000000001\r\nВсего", "\n", brokenOwn},
        {u"4070281090|0000000001\r\nВсего", "\r", brokenOwn},
        {u"Секция|РасчСчет\r\nДатаНачала", "\r\n", brokenWord},
        {u"Секция|РасчСчет\r\nДатаНачала", "\n", brokenWord},
        {u"Расч|Счет=40702810900000000001\r\nВсего", "\r\n",
         "строка 15: ключ РасчСчет= разорван переводом строки после «Расч»"},
        {u"РасчСчет=|40702810900000000001\r\nВсего", "\n",
         "строка 15: значение ключа РасчСчет= разорвано переводом строки: «40702810900000000001»"},
        // Blanks beside the break change nothing.
        {u"СекцияРасч|Счет\r\nДатаНачала", "\n ",
         "строка 11: слово СекцияРасчСчет разорвано переводом строки после «СекцияРасч»"},
        {u"Расч|Счет=40702810900000000001\r\nВсего", "\t\r\n  ",
         "строка 15: ключ РасчСчет= разорван переводом строки после «Расч»"},
    };
    for (const Broken& b : broken) {
        const QString marked = QString::fromUtf16(b.at);
        const qsizetype at = k99.indexOf(text::encode(QString(marked).remove(u'|')));
        ASSERT_GT(at, 0) << marked.toStdString();
        QByteArray damaged = k99;
        damaged.insert(at + marked.indexOf(u'|'), b.brk);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damaged);
        out.close();
        dialogs.clearShown();
        vn->BitBtn4->click();
        EXPECT_EQ(dialogs.shown(), QStringList{QStringLiteral("Выписка ") + file + QStringLiteral(", ") + b.message})
            << marked.toStdString() << " " << int(b.brk[0]);
        EXPECT_EQ(bytes(kStatementAcc), lines);
        EXPECT_EQ(bytes(QLatin1Char('o') + kStatementAcc), balance);
    }
    // A missing file.
    QFile::remove(file);
    vn->BitBtn4->click();
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Выписка в формате 1С не найдена ") + file);
    EXPECT_EQ(bytes(kStatementAcc), lines);
    vn->hide();
    // An account number that would name a table outside the database folder.
    tables::createTable(db, QStringLiteral("koracc"), tables::accountRecord);
    append(QStringLiteral("koracc"), {{{"ACC", "../data"}, {"N", 99}, {"VIP", place(QStringLiteral("k99.txt"))}}});
    vn->show();
    vn->BitBtn4->click();
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Недопустимое имя файла: ../data"));
}

// Statements that load whole with something said: without the closing line (its totals agreeing), and with a
// payee's taxpayer number too long to keep.
TEST_F(StatementWindow, StatementsThatLoadWithANote)
{
    struct Case {
        const char* fixture;
        QString note;
    };
    const Case cases[] = {
        {"k99_no_end.txt", " нет последней строки КонецФайла; все документы в нем закончены и сходятся с итогами "
                           "файла (ВсегоПоступило, ВсегоСписано, КонечныйОстаток)."},
        {"k99_inn13.txt", " ИНН получателя длиннее 12 знаков (у ИНН 10 или 12 цифр):\nстрока 38: «6165000002123»\n"
                          "Эти документы загружены с пустым ИНН получателя; введите его вручную."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString file = place(QString::fromUtf8(c.fixture));
        tables::createTable(db, QStringLiteral("koracc"), tables::accountRecord);
        account(99, file);
        vn->show();
        vn->BitBtn4->click();
        EXPECT_EQ(vn->DataSource3->rowCount(), 2);
        EXPECT_TRUE(dialogs.lastShown().startsWith(QStringLiteral("По выбранному счету загружено 2 документов\n")));
        EXPECT_TRUE(dialogs.lastShown().endsWith(file + c.note)) << dialogs.lastShown().toStdString();
        vn->hide();
    }
    EXPECT_EQ(column(kStatementAcc, "INNPOL"), QStringList({"", ""}));
}

// A statement whose every line is indented by a blank or a tab and ends in blanks or a tab loads, by the load
// button, as the same statement without them: the same count said, the same records in both work tables.
TEST_F(StatementWindow, AStatementWithIndentedLinesEndingInBlanksLoadsAsWithoutThem)
{
    const QString file = place(QStringLiteral("k99.txt"));
    account(99, file, QStringLiteral("40702810000000000099"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    QByteArray padded;
    const QList<QByteArray> lines = statements::splitLines(whole);
    for (qsizetype n = 0; n < lines.size(); ++n)
        padded += QByteArray(n % 2 ? "\t" : " ") + lines[n] + (n % 3 ? "\t" : "  ") + "\r\n";
    const auto records = [&](const QString& table) {
        QJsonArray all;
        for (const QJsonObject& r : testsupport::readBackRecords(dbf::Table::resolve(db, table)))
            all.append(r);
        return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
    };
    const auto load = [&](const QByteArray& bytes) {
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        dialogs.clearShown();
        vn->show();
        vn->BitBtn4->click();
        vn->hide();
        return QStringList{dialogs.shown().join(u'\n'), records(kStatementAcc), records(QLatin1Char('o') + kStatementAcc)}
            .join(u'\n');
    };
    const QString twin = load(whole);
    ASSERT_TRUE(twin.startsWith(QStringLiteral("По выбранному счету загружено 3 документов\n"))) << twin.toStdString();
    EXPECT_EQ(load(padded), twin);
}

TEST_F(StatementWindow, WorkTablesHeldByAnotherCopyRefuseTheLoad)
{
    account(99, place(QStringLiteral("k99.txt")));
    vn->show();
    vn->BitBtn4->click();
    vn->hide();
    const QByteArray before = bytes(kStatementAcc);
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    if (child == 0) {
        dbf::Table held = dbf::Table::open(db, kStatementAcc);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    vn->show();
    dialogs.clearShown();
    vn->BitBtn4->click();
    EXPECT_EQ(dialogs.lastShown(), statements::workTablesBusyText(kStatementAcc));
    EXPECT_EQ(vn->DataSource3->rowCount(), 2);   // the old lines are still shown
    (void)!write(release[1], &c, 1);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(bytes(kStatementAcc), before);
    vn->BitBtn4->click();   // once the other copy let go, the load goes through
    EXPECT_TRUE(dialogs.lastShown().startsWith(QStringLiteral("По выбранному счету загружено")));
}

// A full disk refuses the load: the clerk is told which work table could not be written and why, never by the name it
// is written under before it takes the old one's place; the old work tables stay as they were, nothing else is left.
TEST_F(StatementWindow, AFullDiskRefusesTheLoadNamingTheWorkTable)
{
    account(99, place(QStringLiteral("k99.txt")));
    vn->show();
    vn->BitBtn4->click();
    vn->hide();
    const QByteArray lines = bytes(kStatementAcc), balance = bytes(QLatin1Char('o') + kStatementAcc);
    const QStringList files = QDir(db).entryList(QDir::Files);
    vn->show();
    dialogs.clearShown();
    const QString refusal =
        QStringLiteral("Не удалось создать таблицу: на диске нет места (таблица o%1.dbf)").arg(kStatementAcc);
    dialogs.expectError(refusal);
    {
        const testsupport::PlayedDisk full(db, testsupport::DiskFault::Full);
        vn->BitBtn4->click();
    }
    dialogs.verifyDone();
    EXPECT_EQ(dialogs.shown(), QStringList{refusal});
    EXPECT_EQ(bytes(kStatementAcc), lines);
    EXPECT_EQ(bytes(QLatin1Char('o') + kStatementAcc), balance);
    EXPECT_EQ(QDir(db).entryList(QDir::Files), files);
}

TEST_F(StatementWindow, SourceOfEachAccountAndTheFileChoice)
{
    append(QStringLiteral("koracc"), {
        {{"ACC", "40702810000000000001"}, {"N", 99}, {"VIP", "/tmp/a.txt"}},
        {{"ACC", "40702810000000000002"}, {"N", 15}, {"VIP", ""}, {"NAME", "Банк П"}},
        {{"ACC", "40702810000000000003"}, {"N", 16}, {"VIP", ""}, {"NAME", "Банк Б"}},
        {{"ACC", "40702810000000000004"}, {"N", 99}, {"R1", "0"}},
    });
    settingsRow(15, QStringLiteral("/tmp/p.txt"));
    ws.state.dorn_mode = true;
    vn->show();
    ASSERT_EQ(vn->DataSource1->rowCount(), 3);   // active accounts only
    EXPECT_EQ(vn->DBEdit18->text(), QStringLiteral("/tmp/a.txt"));
    const QString chosen = home.file(QStringLiteral("new.txt"));
    dialogs.expectOpenFile(chosen);
    vn->Button3->click();
    EXPECT_EQ(column(QStringLiteral("koracc"), "VIP").first(), chosen);

    vn->DataSource1->moveTo(1);
    EXPECT_EQ(vn->DBEdit18->text(), QStringLiteral("/tmp/p.txt"));
    EXPECT_TRUE(vn->Button4->isVisible());
    vn->Button4->click();
    EXPECT_TRUE(vn->Panel4->isVisible());
    dialogs.expectOpenFile(QStringLiteral("/a/much/longer/folder/name/than/the/settings/can/hold/p.txt"));
    vn->Button3->click();
    EXPECT_TRUE(dialogs.lastShown().startsWith(QStringLiteral("Путь длиннее 50 символов")));
    EXPECT_EQ(column(QStringLiteral("NVIP"), "PATH"), QStringList{"/tmp/p.txt"});
    dialogs.expectOpenFile(chosen);
    vn->Button3->click();
    EXPECT_EQ(column(QStringLiteral("NVIP"), "PATH"), QStringList{chosen});

    vn->DataSource1->moveTo(2);   // no settings row for code 16
    EXPECT_FALSE(vn->Button4->isVisible());
    vn->Button3->click();
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Для счета 40702810000000000003 Банк Б не найдены параметры загрузки "
                                                  "выписки в таблице параметров\nВыписку и остатки счета можно ввести "
                                                  "только вручную (Операция СФОРМИРОВАТЬ ВРУЧНУЮ)"));
    vn->DBGrid1->clicked(vn->DBGrid1->model()->index(2, 0));
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(statements::kNoSettingsRow));
    vn->BitBtn1->click();   // "Добавить": a row for code 16
    EXPECT_EQ(column(QStringLiteral("NVIP"), "N"), (QStringList{"15", "16"}));
    EXPECT_TRUE(vn->Button4->isVisible());
    vn->BitBtn2->click();
    EXPECT_EQ(column(QStringLiteral("NVIP"), "N"), QStringList{"15"});
}

TEST_F(StatementWindow, BranchUserIsToldToCheckDatesOfOtherFormats)
{
    settingsRow(15, place(QStringLiteral("pos866.txt")));
    account(15, QString());
    ws.state.dorn_mode = true;
    ws.state.user_deps = QStringLiteral("01");
    vn->show();
    vn->BitBtn4->click();
    EXPECT_EQ(dialogs.shown().value(0), QString::fromUtf16(statements::kCheckDatesYourself));
    EXPECT_FALSE(vn->DBNavigator1->isVisible());
    EXPECT_EQ(vn->DataSource3->rowCount(), 3);
}

} // namespace
