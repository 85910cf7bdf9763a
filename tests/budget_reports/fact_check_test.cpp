// "Факт" of the budget load window: an execution file of the budgeting system against the documents that the
// period collection gathers from small archives; the protocols are compared line for line as saved.
#include "archive_fixture.h"
#include "load_fixture.h"
#include "shell/main_window.h"

#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using loadtest::fileRow;
using loadtest::Values;

const char* const kArticle = "20101010000000000";
const QDate kPaid(2006, 8, 10);

// The load window of b20063 with the tables the period collection reads and the main window that makes it.
struct FactFolder : loadtest::LoadFolder {
    FactFolder()
    {
        for (const auto& [name, layout] : {std::pair{"DATA", &tables::settingsRecord},
                                           {"nms", &tables::userRecord},
                                           {"dep", &tables::departments},
                                           {"zplk", &tables::articleRecode},
                                           {"etdoc", &tables::paydocRecord},
                                           {"etdocp", &tables::receiptRecord},
                                           {"docz", &tables::paydocRecord},
                                           {"doc", &tables::paydocRecord}})
            tables::createTable(db, QString::fromLatin1(name), *layout);
        loadtest::append(db, QStringLiteral("DATA"), {});
        ws.create(ws.wnd_main);
        ws.state.db_path = db;
    }

    // Chooses the file, answers the question, and gives the protocol saved (empty when none was).
    QStringList check(const QString& file, const std::vector<Values>& rows, bool yes = true)
    {
        choose(amountsFile(file, rows));
        w->dt1->setDate(QDate(2006, 9, 30));
        dialogs.expectAsk(QStringLiteral("Сравниваем исполнение бюджета по архиву документов за период 01.07.2006 по  "
                                         "30.09.2006 ?"),
                          yes ? ui::Answer::Yes : ui::Answer::No);
        w->dispatch([this] { w->Button4Click(); });
        const QStringList files = QDir(log).entryList(QDir::Files);
        if (files.isEmpty())
            return {};
        QStringList lines = text::decode(loadtest::fileBytes(QDir(log).filePath(files.constLast()))).split("\r\n");
        if (lines.constLast().isEmpty())
            lines.removeLast();
        return lines;
    }
    QStringList header() const
    {
        return {"Протокол сравнения факта по статьям бюджета", w->l1->text(),
                "период архива документов 01.07.2006 по  30.09.2006", ""};
    }
};

TEST(FactCheck, ExpenseMeasuresDifferencesAndCandidateDocuments)
{
    FactFolder f;
    using bqeltest::paidDocument;
    // Current money of unit 1: 1999.50 in four documents near a surplus of 500.
    for (double sum : {499.5, 500.0, 499.0, 501.0})
        paidDocument(f.db, kPaid, kArticle, "1", sum, {{"N", "7"}, {"NP", "12"}});
    paidDocument(f.db, kPaid, kArticle, "2", 5000);                  // another unit
    paidDocument(f.db, kPaid, "20102010000000000", "1", 5000);       // another article
    paidDocument(f.db, kPaid, kArticle, "1", 1000.9, {{"TBUD", 2}}); // dofinancing money
    paidDocument(f.db, QDate(2006, 10, 1), kArticle, "1", 5000);     // after the period
    const QStringList protocol =
        f.check("R20063E", {fileRow(0, kArticle, "01", {{"EKTD", 1499.5}, {"EKTV", 300}, {"EKZD", 1000}}),
                            fileRow(1, kArticle, "01", {{"EKTD", 99999}})});
    const QStringList expected =
        f.header() +
        QStringList{
            "Статья 20101010000000000 б.е 01 тек.ден.ср-ва(и зачеты) в Казн. 1999,50 у Бюдж. 1499,50 разница 500,00",
            "---ДОКУМЕНТ 10.08.2006 сумма заявки 499,5 заявка 7 п.п. 12 ",
            "---ДОКУМЕНТ 10.08.2006 сумма заявки 500 заявка 7 п.п. 12 ",
            "Статья 20101010000000000 б.е 01 тек.векселя в Казн. 0,00 у Бюдж. 300,00 разница -300,00",
            "",
            "ПРОВЕРКА ЗАВЕРШЕНА. ОШИБОК 2"};
    EXPECT_EQ(protocol, expected);
    EXPECT_EQ(f.w->m1->toPlainText(), expected.join(u'\n'));
    // The protocol is named by the moment it is saved, and the clock runs on from 10:20:30 while the check works.
    const QStringList saved = QDir(f.log).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^bud_e_261214\\d{6}\\.txt$")).match(saved.first()).hasMatch())
        << saved.first().toStdString();
    EXPECT_EQ(f.dialogs.lastShown(), "Проверка завершена. Протокол сохранен в файле " + f.log + "/" + saved.first());
}

TEST(FactCheck, ReceiptRowWithoutUnitSumsEveryUnit)
{
    FactFolder f;
    using bqeltest::receivedDocument;
    receivedDocument(f.db, kPaid, "10101000000000000", "1", 600);
    receivedDocument(f.db, kPaid, "10101000000000000", "2", 400);
    receivedDocument(f.db, kPaid, "10101000000000000", "1", 250, {{"TO", 1}}); // a bill
    bqeltest::paidDocument(f.db, kPaid, "10101000000000000", "2", 7000);       // a payment
    f.w->Panel1->setText(QStringLiteral("Данные будут загружены в Справочник статей бюджета bp20063"));
    const QStringList protocol =
        f.check("P20063E", {fileRow(0, "10101000000000000", "2", {{"EKTD", 900}}),
                            fileRow(0, "10101000000000000", "", {{"EKTD", 300}, {"EKZD", 200}, {"EKTV", 250}})});
    const QStringList expected =
        f.header() + QStringList{"Статья 10101000000000000 ден.ср-ва и зачеты в Казн. 1000,00 у Бюдж. 500,00 разница "
                                 "500,00",
                                 "Статья 10101000000000000 ден.ср-ва и зачеты в Казн. 400,00 у Бюдж. 900,00 разница "
                                 "-500,00",
                                 "", "ПРОВЕРКА ЗАВЕРШЕНА. ОШИБОК 2"};
    EXPECT_EQ(protocol, expected);
}

TEST(FactCheck, RefusalsAndNoLeaveTheProtocol)
{
    FactFolder f;
    f.w->Button4Click();
    EXPECT_EQ(f.dialogs.lastShown(), "Сначала выберите файл данных");
    f.choose(f.amountsFile("R20063P", {fileRow(0, kArticle, "01")}));
    f.w->Button4Click();
    EXPECT_EQ(f.dialogs.lastShown(), "Эта операция предназначена для проверки исполнения бюджета");

    // Choosing a file clears the protocol; No at the question leaves what stands in it then.
    f.choose(f.amountsFile("R20063E", {fileRow(0, kArticle, "01", {{"EKTD", 10}})}));
    f.w->m1->setPlainText(QStringLiteral("прежний протокол"));
    f.dialogs.expectAsk(QStringLiteral("Сравниваем исполнение бюджета по архиву документов за период 01.10.2026 по  "
                                       "14.12.2026 ?"),
                        ui::Answer::No);
    f.w->Button4Click();
    EXPECT_EQ(f.w->m1->toPlainText(), "прежний протокол");
    EXPECT_TRUE(QDir(f.log).entryList(QDir::Files).isEmpty());

    // A bad row of the file stops the check before the question.
    f.choose(f.amountsFile("R20063E", {fileRow(0, "201", "01")}));
    f.dialogs.expectError(
        QStringLiteral("Номер статьи должен состоять из 17 цифр (таблица R20063E.dbf, запись 1, поле TPB)"));
    f.w->dispatch([&f] { f.w->Button4Click(); });
    EXPECT_TRUE(QDir(f.log).entryList(QDir::Files).isEmpty());
}

} // namespace
