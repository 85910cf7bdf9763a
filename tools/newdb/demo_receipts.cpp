// The demo folder's receipts: incoming lines waiting in the operations pool (one on the dollar account), receipts
// in work classified and not, export marks on last month's archive, and a payment register to split a receipt by.
#include "demo.h"

#include "demo_data.h"
#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "platform/text/dates.h"
#include "tables/names.h"
#include "utf8.h"

#include <QDir>

namespace newdb {

namespace {

QString poolDate(const QDate& d) { return text::formatDate(d, u"yy-mm-dd"); }

// The bank of an account of koracc.
QString bankOf(const QString& db, const QString& account)
{
    dbf::Table accounts = dbf::Table::open(db, QStringLiteral("koracc"));
    for (accounts.first(); !accounts.eof(); accounts.next())
        if (accounts.field("ACC").asString().trimmed() == account)
            return accounts.field("NAME").asString();
    return {};
}

// Yesterday's statements of the own and the dollar account (today's on a quarter's first day) left these receipts in
// the pool.
void addPoolLines(const QString& db, const QDate& today)
{
    dbf::Table pool = dbf::Table::open(db, tables::operationsPoolName);
    const QString own = ownAccount(), dollars = dollarAccount();
    const QDate yesterday = daysBackInQuarter(today, 1);
    struct Line {
        const char* num; const char* amount; const char* sender; const char* account; bool usd; const char* kpp;
        const char* purpose;
    };
    const Line lines[] = {
        {"311", "245000,00", "~7704123450 ООО \"Энергоснаб\"", "40702810000000000101", false, "770401001",
         "Оплата за услуги по передаче электроэнергии за прошлый месяц"},
        {"57", "1500,00", "ENERGY TRADING LTD", "40702840500000000777", true, "",
         "Payment under contract 12/E for consulting services"},
        {"312", "18600,00", "ПАО \"Кабельные системы\"", "40702810000000000404", false, "771001001",
         "Возмещение расходов по договору аренды"},
    };
    for (const Line& l : lines)
        appendRow(pool, {{"DK", s("+")},
                         {"DATA", poolDate(yesterday)},
                         {"NUM", s(l.num)},
                         {"KRE", s(l.amount)},
                         {"DEB", s("0,00")},
                         {"OSN", s(l.purpose)},
                         {"NAZN", bankOf(db, l.usd ? dollars : own)},
                         {"nmpl", s(l.sender)},
                         {"dpp", poolDate(yesterday.addDays(-1))},
                         {"R2", s(l.account)},
                         {"ACCOR", l.usd ? dollars : own},
                         {"KPP", s(l.kpp)}});
}

// Yesterday's receipts taken in: one classified by its article (booked into the quarter's receipts budget with the
// other classified receipts, bookDemoDocuments), one waiting.
void addReceiptsInWork(const QString& db, const QDate& today)
{
    dbf::Table docp = dbf::Table::open(db, QStringLiteral("docp"));
    const demo::Article& a = demo::receiptArticles[1];
    const QDate yesterday = daysBackInQuarter(today, 1);
    const QString quarter = QString::number(tables::quarterOfMonth(yesterday.month()));
    const QString own = ownAccount(), bank = bankOf(db, own);
    appendRow(docp, {{"D1", yesterday},
                     {"D2", yesterday.addDays(-1)},
                     {"NP", s("301")},
                     {"SUMZ", 1250000.00},
                     {"VALZ", s("RUR")},
                     {"KURS", s("1")},
                     {"GROUND", s("Оплата за передачу электроэнергии")},
                     {"INNPL", s("6163987650")},
                     {"NMPL", s("АО \"Трансформаторный завод\"")},
                     {"ACCPL", s("40702810000000000202")},
                     {"BNKPOL", bank},
                     {"ACCPOL", own},
                     {"KV", quarter},
                     {"NBAL", s(a.tpb)},
                     {"NMBAL", s(a.name)},
                     {"TB", 1},
                     {"TO", 0},
                     {"FIOZ", s("Казначейство")},
                     {"VAYN", s(a.unit)},
                     {"DEP", s(a.department)},
                     {"ZFO", s(a.centre)},
                     {"PROEKT", s(a.project)},
                     {"VIDDT", s(a.activity)}});
    appendRow(docp, {{"D1", yesterday},
                     {"D2", yesterday.addDays(-1)},
                     {"NP", s("123")},
                     {"SUMZ", 1000.00},
                     {"VALZ", s("RUR")},
                     {"KURS", s("1")},
                     {"GROUND", s("Оплата по реестру платежей абонентов")},
                     {"NMPL", s("ООО \"ИТ-Сервис\"")},
                     {"ACCPL", s("40702810000000000303")},
                     {"BNKPOL", bank},
                     {"ACCPOL", own},
                     {"KV", quarter},
                     {"TB", 1},
                     {"TO", 0},
                     {"FIOZ", s("Казначейство")}});
}

// Last month's receipts: identifiers, and marks of a receipt sent to the budgeting system, to the accounting
// system and to both.
void markLastMonth(const QString& db, const QDate& today)
{
    const QDate month = QDate(today.year(), today.month(), 1).addMonths(-1);
    dbf::Table archive = dbf::Table::open(db, tables::receiptArchiveName(month));
    const int marks[] = {1, 5, 6};
    int i = 0;
    for (archive.first(); !archive.eof(); archive.next(), ++i) {
        archive.edit();
        archive.field("ID").set(QString::number(9000 + i));
        if (i < 3)
            archive.field("TIPP").set(marks[i]);
        archive.post();
    }
}

// The register of the receipt of order 123: two lines of 600 and 400 on its second sheet.
void writeRegister(const QString& folder)
{
    const QString dir = QDir(folder).filePath(QStringLiteral("reestr"));
    QDir().mkpath(dir);
    sheet::Workbook book;
    book.sheet(1).rename(s("Свод"));
    sheet::Sheet& list = book.addSheet(s("Реестр"));
    const std::pair<int, const char*> captions[] = {{1, "№"}, {16, "Сумма"}, {21, "Плательщик"}, {22, "Договор"},
                                                    {28, "Проект"}, {40, "Номер п.п."}};
    for (const auto& [column, caption] : captions)
        list.set(1, column, s(caption));
    struct Row { const char* number; double amount; const char* payer; const char* project; };
    const Row rows[] = {{"000123", 600, "Абонент Петров", "0101100000"}, {"000123", 400, "Абонент Сидоров", "0101100000"},
                        {"000124", 999, "Абонент Орлов", "0101100000"}};
    int r = 2;
    for (const Row& row : rows) {
        list.set(r, 1, QString::number(r - 1));
        list.set(r, 16, row.amount);
        list.set(r, 21, s(row.payer));
        list.set(r, 22, s("дог. 5"));
        list.set(r, 28, s(row.project));
        list.set(r, 40, s(row.number));
        ++r;
    }
    book.save(QDir(dir).filePath(QStringLiteral("reestr.xlsx")));
}

} // namespace

void addDemoReceipts(const QString& folder, const QDate& today)
{
    const QString db = QDir(folder).filePath(QStringLiteral("db"));
    addPoolLines(db, today);
    addReceiptsInWork(db, today);
    markLastMonth(db, today);
    writeRegister(folder);
}

} // namespace newdb
