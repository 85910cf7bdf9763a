// What entry and preparation of requests need in the demo folder: the payment priorities of the articles, the
// standard texts, the payers of receipts and the taxpayers on control with the workbook they are loaded from.
#include "demo.h"
#include "demo_data.h"

#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "platform/text/dates.h"
#include "utf8.h"

#include <QDir>

namespace newdb {

namespace {

// Fills the entry-side tables of the demo folder from the constants in demo_data.h and a few texts
// kept here. addDemoEntryBooks drives it: it writes the article priorities, hands three lists of
// standard texts to appendTexts, adds the payers and ends with addControlList, which fills the
// finn table and its workbook in one pass. Each record is built as append, field sets, post.
// Nothing looks for rows already present, so a second run over the same folder would add them
// again.
void appendTexts(const QString& db, const char* table, std::initializer_list<const char*> texts)
{
    dbf::Table t = dbf::Table::open(db, QString::fromLatin1(table));
    for (const char* text : texts) {
        t.append();
        t.field("PRIM").set(s(text));
        t.post();
    }
}

// The counterparties whose payments are confirmed one by one: the list as loaded, and the workbook with one more.
void addControlList(const QString& db, const QDate& today)
{
    struct Controlled { int counterparty; const char* note; };
    // The numbers are zero-based positions in demo::counterparties: 1 is the transformer plant, 3
    // the cable company. Reordering that array changes who is on control here, and also who gets
    // priority 01 below.
    constexpr Controlled listed[] = {{1, "претензия по качеству, согласовать с ДКС"}, {3, "проверка ФНС"}};
    dbf::Table finn = dbf::Table::open(db, QStringLiteral("finn"));
    sheet::Workbook book;
    sheet::Sheet& sheet = book.sheet(1);
    sheet.set(1, 1, "Контрагенты на контроле казначейства");
    sheet.set(2, 1, "Контрагент");
    sheet.set(2, 2, "ИНН");
    sheet.set(2, 3, "Примечание");
    int row = 3;
    for (const Controlled& c : listed) {
        const demo::Counterparty& cp = demo::counterparties[c.counterparty];
        const QString inn = withInnCheckDigit(s(cp.innBase));
        finn.append();
        finn.field("INN").set(inn);
        finn.field("NM").set(s(cp.name));
        finn.field("R1").set(s(c.note));
        finn.field("R2").set(text::formatDate(today.addDays(-7)));
        finn.post();
        sheet.set(row, 1, s(cp.name));
        sheet.set(row, 2, inn);
        sheet.set(row, 3, s(c.note));
        ++row;
    }
    // Here row is 5, after the two listed parties in rows 3 and 4. Counterparty 2 goes into the
    // sheet but not into finn, so loading the workbook has one new entry to bring in.
    sheet.set(row, 1, s(demo::counterparties[2].name));
    sheet.set(row, 2, withInnCheckDigit(s(demo::counterparties[2].innBase)));
    sheet.set(row, 3, s("новый контроль с понедельника"));
    const QString folder = QDir(db).filePath(QStringLiteral("inn"));
    QDir().mkpath(folder);
    book.save(QDir(folder).filePath(QStringLiteral("inn.xlsx")));
}

} // namespace

void addDemoEntryBooks(const QString& db, const QDate& today)
{
    // Every leaf article has a priority; the transformer plant's payments come first whatever the article.
    dbf::Table pri = dbf::Table::open(db, QStringLiteral("prioritet"));
    // Leaves are numbered from 02 in array order, because 01 is kept for the supplier's row after
    // the loop. The first leaf, 20101000000000000, gets 02 and the eleventh and last gets 12;
    // totals are skipped without using up a number.
    int order = 2;
    for (const demo::Article& a : demo::expenseArticles) {
        if (a.type != 0)
            continue;
        pri.append();
        pri.field("PRI").set(QStringLiteral("%1").arg(order++, 2, 10, QLatin1Char('0')));
        pri.field("NBAL").set(s(a.tpb));
        pri.field("COMM").set(s(a.name));
        pri.post();
    }
    pri.append();
    pri.field("PRI").set(QStringLiteral("01"));
    pri.field("INN").set(withInnCheckDigit(s(demo::counterparties[1].innBase)));
    pri.field("COMM").set(s("поставщик трансформаторов"));
    pri.post();

    appendTexts(db, "prim", {"Срочно, по распоряжению директора", "Оплата после поставки", "Без НДС"});
    appendTexts(db, "prim1", {"Оплата по счету", "Аванс по договору поставки", "Оплата по акту выполненных работ"});
    appendTexts(db, "prim2", {"Нет лимита по статье", "Неверные реквизиты получателя", "Нет первичных документов"});

    dbf::Table spl = dbf::Table::open(db, QStringLiteral("spl"));
    const std::tuple<const char*, const char*, const char*> payers[] = {
        {"ГОРЭНЕРГОСБЫТ", "770401234", "АО \"Горэнергосбыт\""},
        {"РАЙПОТРЕБСОЮЗ", "616312345", "Райпотребсоюз Ростовской области"},
        {"ВОДОКАНАЛ", "246598765", "МУП \"Водоканал\""},
    };
    int n = 0;
    for (const auto& [comment, innBase, name] : payers) {
        spl.append();
        spl.field("COMMENT").set(s(comment));
        spl.field("INNPL").set(withInnCheckDigit(s(innBase)));
        // The account key depends on the bank's BIC as well as on the account, so both are passed.
        // For n = 0 the account before keying is 40702810000000000700 at the first bank; n % 3
        // keeps the index within the three entries of demo::banks.
        spl.field("ACCPL").set(withAccountKey(s(demo::banks[n % 3].bic),
                                              QStringLiteral("4070281000000000%1").arg(700 + n, 4, 10, QLatin1Char('0'))));
        spl.field("NMPL").set(s(name));
        spl.post();
        ++n;
    }
    addControlList(db, today);
}

} // namespace newdb
