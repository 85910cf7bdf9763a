// The demo folder's requests paid in parts and in one consolidated payment, deleted requests and a department request
// of two positions waiting in the new requests, so that "Част", "?", "Свод", "Отм", "Уд" and "Восстановить" each have
// something to work on.
#include "demo.h"

#include "demo_data.h"
#include "platform/dbf/table.h"
#include "tables/archive_names.h"
#include "tables/create.h"
#include "tables/names.h"
#include "utf8.h"

#include <QDir>
#include <cmath>

namespace newdb {

namespace {

// The first accepted rouble request of docz: the model every request here is copied from.
qint64 modelRequest(dbf::Table& docz)
{
    for (docz.first(); !docz.eof(); docz.next())
        if (docz.field("KVIT").asString().trimmed() == s("П") && docz.field("VALZ").asString().trimmed() == u"RUR" &&
            docz.field("KPROG").asString().trimmed().isEmpty())
            return docz.recNo();
    return 0;
}

// Appends a copy of the model into `t` with `values` over it.
qint64 copyOf(dbf::Table& model, qint64 rec, dbf::Table& t, RowValues values)
{
    model.go(rec);
    t.append();
    t.copyRecordByName(model);
    for (const auto& [field, value] : values)
        t.field(QString::fromLatin1(field)).set(value);
    t.post();
    return t.recNo();
}

} // namespace

void addDemoParts(const QString& folder, const QDate& today)
{
    const QString db = QDir(folder).filePath(QStringLiteral("db"));
    dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
    data.first();
    int counter = int(data.field("NUM").asInt());
    const QString yy = today.toString(QStringLiteral("yy"));
    const auto next = [&] { return QStringLiteral("%1/%2").arg(counter++).arg(yy); };

    dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
    dbf::Table model = dbf::Table::open(db, QStringLiteral("docz"));
    const qint64 rec = modelRequest(model);
    if (rec == 0)
        return;
    dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));

    // Two more accepted requests to the model's payee account: candidates of a consolidated payment.
    copyOf(model, rec, docz, {{"N", next()}, {"SUMZ", 12000.0}, {"OSN", s("Оплата по счету № 118 за изоляторы")}});
    copyOf(model, rec, docz, {{"N", next()}, {"SUMZ", 8000.5}, {"OSN", s("Оплата по счету № 121 за доставку")}});

    // A request of 50 000 paid in parts: 12 000 paid last month, a part of 18 000 accepted, 20 000 left.
    const QDate lastMonth = today.addMonths(-1);
    const QString parent = next();
    copyOf(model, rec, docz,
           {{"N", parent},
            {"SUMZ", 50000.0},
            {"SUM0", 20000.0},
            {"TPOPL", s("Д")},
            {"D1", lastMonth.addDays(-5)},
            {"OSN", s("Оплата по договору № 15, поставка кабеля")}});
    copyOf(model, rec, docz,
           {{"N", parent + s("-ч")},
            {"SUMZ", -18000.0},
            {"TPOPL", s("Ч")},
            {"SUM", 0.0},
            {"D1", lastMonth.addDays(-5)},
            {"OSN", s("Оплата по договору № 15, поставка кабеля")}});
    const QString archive = tables::archiveTableBase(tables::ArchiveKind::Payments, lastMonth);
    tables::ensureArchiveTable(db, tables::archiveTemplate(tables::ArchiveKind::Payments), archive);
    dbf::Table paid = dbf::Table::open(db, archive);
    copyOf(model, rec, paid,
           {{"N", parent + s("-ч")},
            {"SUMZ", -12000.0},
            {"SUM", 12000.0},
            {"KURSO", s("1")},
            {"TPOPL", s("Ч")},
            {"KVIT", s("S")},
            {"NP", s("87")},
            {"D1", lastMonth.addDays(-5)},
            {"D3", lastMonth},
            {"D4", lastMonth},
            {"OSN", s("Оплата по договору № 15, поставка кабеля")}});

    // A consolidated payment: the head's own 30 000 and two members of 15 000 and 5 000 in the payments, paid from
    // the company's own account.
    const QString head = next() + s("-C");
    copyOf(
        model, rec, docz,
        {{"N", head}, {"KBK", s("SV")}, {"SUM0", 30000.0}, {"SUMZ", 50000.0}, {"OSN", s("Оплата по счетам за май")}});
    for (const double amount : {15000.0, 5000.0})
        copyOf(model, rec, doc,
               {{"N", next() + s("-S")},
                {"KVIT", s("S")},
                {"KBK", s("SVV")},
                {"OKATO", head},
                {"NP", s("-1")},
                {"ACCPL", ownAccount()},
                {"SUMZ", amount},
                {"SUM", amount},
                {"KURSO", s("1")},
                {"OSN", s("Оплата по счету за май")}});

    // Deleted requests: one deleted by hand, one returned to its department.
    dbf::Table docdel = dbf::Table::open(db, QStringLiteral("docdel"));
    copyOf(model, rec, docdel,
           {{"N", QString()},
            {"KVIT", QString()},
            {"SUMZ", 7300.0},
            {"R1", s("--Иванова А.П.")},
            {"OSN", s("Ошибочно введенная заявка")},
            {"D5", QDate()}});
    copyOf(model, rec, docdel,
           {{"N", QString()},
            {"KVIT", QString()},
            {"SUMZ", 15000.0},
            {"R1", s("--Иванова А.П.")},
            {"ZR3", QStringLiteral("101/%1/8").arg(yy)},
            {"DOGFIN", s("2")},
            {"ZARB", s("1")},
            {"OSN", s("ВОЗВРАТ Нет первичных документов  Доставка материалов")},
            {"D5", QDate()}});

    // A department request of two positions accepted by the treasury and waiting among the new requests.
    const QString plan = QDir::cleanPath(db + u'/' + tables::planFolder);
    // It takes the department's next request number.
    int deptCounter = 0;
    {
        dbf::Table dep = dbf::Table::open(db, QStringLiteral("dep"));
        for (dep.first(); !dep.eof(); dep.next())
            if (dep.field("ND").asString().trimmed() == u"2") {
                deptCounter = int(dep.field("R2").asString().trimmed().toInt()) + 1;
                dep.edit();
                dep.field("R2").set(QString::number(deptCounter));
                dep.post();
            }
    }
    const QString number = QStringLiteral("101/%1/%2").arg(yy).arg(deptCounter);
    const QString name = tables::departmentRequestName(QStringLiteral("2"));
    tables::ensureArchiveTable(plan, tables::departmentRequestTemplate, name);
    dbf::Table department = dbf::Table::open(plan, name);
    appendRow(department, {{"STAT", 4},
                           {"NUM", number},
                           {"DZ", today.addDays(-2)},
                           {"DS", today.addDays(10)},
                           {"DP", today.addDays(-1)},
                           {"SUMZ", 70000.0},
                           {"VALZ", s("RUR")},
                           {"FIOZ", s(demo::departmentList[1].name)},
                           {"NMPOL", s("ООО \"Энергоснаб\"")},
                           {"OSN", s("Поставка масла и доставка")},
                           {"ND1", 2},
                           {"SUMZ1", 70000.0}});
    int position = 0;
    for (const double amount : {50000.0, 20000.0})
        copyOf(model, rec, docz,
               {{"N", QString()},
                {"KVIT", QString()},
                {"SUMZ", amount},
                {"ZR3", number},
                {"DOGFIN", s("2")},
                {"ZARB", s("2")},
                {"D5", QDate()},
                {"D4", QDate()},
                {"OSN", QStringLiteral("Поставка масла и доставка, позиция %1").arg(++position)}});

    data.edit();
    data.field("NUM").set(counter);
    data.post();

    // The accepted requests and the consolidated payment above are booked into the model's article of the quarter as
    // their preparations booked them: the parent in parts by its whole amount (taking a part books nothing), the
    // head by its own amount and each member by its own. The article's plan covers them.
    const double booked = 12000.0 + 8000.5 + 50000.0 + 30000.0 + 15000.0 + 5000.0;
    model.go(rec);
    const QString article = model.field("NBAL").asString().trimmed();
    dbf::Table budget = dbf::Table::open(db, tables::expenseBudgetName(today));
    for (budget.first(); !budget.eof(); budget.next()) {
        if (budget.field("t").asInt() != 0 || budget.field("TPB").asString().trimmed() != article)
            continue;
        const double prepared = budget.field("S1T").asDouble() + booked;
        const double plan = budget.field("SM1T").asDouble() + budget.field("SM2T").asDouble() +
                            budget.field("SM3T").asDouble();
        budget.edit();
        budget.field("S1T").set(prepared);
        if (prepared > plan * 1000)
            budget.field("SM3T").set(budget.field("SM3T").asDouble() + std::ceil((prepared - plan * 1000) / 1000));
        budget.post();
    }
}

} // namespace newdb
