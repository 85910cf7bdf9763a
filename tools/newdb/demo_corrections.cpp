// The demo's corrections and branch workstation: last month's archived payments marked as sent to the outside
// systems (one of them with a ВИРС number), the branch's fixed article lists b20123 and bp20123, expense lines of
// the pool that match the demo ВИРС file and a receipt line waiting to be classified.
#include "demo.h"
#include "demo_data.h"
#include "platform/dbf/table.h"
#include "platform/text/dates.h"
#include "tables/names.h"
#include "utf8.h"

#include <QDir>

namespace newdb {

namespace {

void markArchivedPayments(const QString& db, const QDate& today)
{
    const QString name = tables::paymentArchiveName(QDate(today.year(), today.month(), 1).addMonths(-1));
    if (!dbf::Table::exists(db, name))
        return;
    dbf::Table doc = dbf::Table::open(db, name);
    // Budgeting system, accounting system, both; the fourth came from a ВИРС request.
    const int marks[] = {1, 5, 6, 1};
    int i = 0;
    for (doc.first(); !doc.eof() && i < int(std::size(marks)); doc.next(), ++i) {
        doc.edit();
        doc.field("TIPP").set(marks[i]);
        doc.field("ID").set(QString::number(900 + i));
        if (i == 3) {
            doc.field("SEMN").set(50211.0);
            doc.field("SEMP").set(3);
            doc.field("ZARB").set(s("~12345"));
        }
        doc.post();
    }
}

void addBranchArticles(const QString& db)
{
    const auto fill = [&](const QString& table, const auto& articles) {
        dbf::Table t = dbf::Table::open(db, table);
        if (!t.isEmpty())
            return;
        for (const demo::Article& a : articles)
            appendRow(t, {{"t", a.type}, {"KV", s("1")}, {"TPB", s(a.tpb)}, {"NMB", s(a.name)}});
    };
    fill(QStringLiteral("b20123"), demo::expenseArticles);
    fill(QStringLiteral("bp20123"), demo::receiptArticles);
}

void addBranchLines(const QString& db, const QDate& today)
{
    // Lines of yesterday's statement of the own account.
    dbf::Table pool = dbf::Table::open(db, tables::operationsPoolName);
    const QString day = text::formatDate(daysBackInQuarter(today, 1), u"yy-mm-dd");
    const QString own = ownAccount();
    struct Line {
        const char* num;
        const char* amount;
        const char* inn;
        const char* payee;
        const char* purpose;
    };
    const Line lines[] = {
        {"1201", "84500,00", "7704123450", "ООО \"Энергоснаб\"", "Оплата кабельной продукции по счету 118"},
        {"1202", "12300,50", "7704123450", "ООО \"Энергоснаб\"", "Поверка счетчиков по договору 77"},
        {"1203", "5600,00", "7702000002", "АО \"Связь\"", "Оплата услуг связи за месяц"},
    };
    for (const Line& l : lines)
        appendRow(pool, {{"DK", s("-")},
                         {"DATA", day},
                         {"NUM", s(l.num)},
                         {"DEB", s(l.amount)},
                         {"KRE", s("0,00")},
                         {"INNPOL", s(l.inn)},
                         {"POL", s(l.payee)},
                         {"PAC", s("40702810000000000101")},
                         {"PBIC", s("044525225")},
                         {"PKS", s("30101810400000000225")},
                         {"PBN", s("ПАО СБЕРБАНК")},
                         {"OSN", s(l.purpose)},
                         {"NAZN", s("ПАО СБЕРБАНК")},
                         {"DPP", day},
                         {"ACCOR", own}});
    appendRow(pool, {{"DK", s("+")},
                     {"DATA", day},
                     {"NUM", s("1301")},
                     {"KRE", s("36000,00")},
                     {"DEB", s("0,00")},
                     {"NMPL", s("~7701000022 ООО \"Абонент\"")},
                     {"OSN", s("Оплата за услуги по передаче электроэнергии")},
                     {"NAZN", s("ПАО СБЕРБАНК")},
                     {"DPP", day},
                     {"KPP", s("00012Д-45")},
                     {"R2", s("40702810000000000202")},
                     {"ACCOR", own}});
}

} // namespace

void addDemoCorrections(const QString& folder, const QDate& today)
{
    const QString db = QDir(folder).filePath(QStringLiteral("db"));
    markArchivedPayments(db, today);
    addBranchArticles(db);
    addBranchLines(db, today);
}

} // namespace newdb
