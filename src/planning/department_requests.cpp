// Numbering, the completeness check and the plan overrun account of department requests.
#include "planning/department_requests.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/message_error.h"
#include "platform/sql/query.h"
#include "platform/text/numbers.h"
#include "tables/names.h"

#include <cmath>

namespace planning {

// Reads the record the table currently stands on. The keys are upper-cased because QVariantMap
// distinguishes case and the look-ups below use upper-case names.
Request readRequest(const dbf::Table& table)
{
    Request r;
    dbf::Table& t = const_cast<dbf::Table&>(table);
    for (int i = 0; i < t.fieldCount(); ++i) {
        dbf::Field f = t.field(i);
        r.insert(f.name().toUpper(), f.value());
    }
    return r;
}

// A field the request lacks reads as an empty string, so a blank field and an absent one look the
// same to the checks.
QString text(const Request& r, const QString& field)
{
    return r.value(field).toString().trimmed();
}

double number(const Request& r, const QString& field)
{
    return r.value(field).toDouble();
}

int state(const Request& r)
{
    return r.value(QStringLiteral("STAT")).toInt();
}

// Positions count from 1: stem "NS" and position 3 give "NS3".
QString positionField(const char* stem, int position)
{
    return QString::fromLatin1(stem) + QString::number(position);
}

// With PELS "AB", R2 "41" and a day in 2024 the result is num "AB/24/42" and org "AB-24-42a0s0",
// and R2 becomes "42". The number is returned only after post(), so none is handed out before its
// counter is written.
RequestNumber takeNumber(const QString& dbPath, const QString& department, const QDate& today)
{
    const QString nd = department.trimmed();
    sql::Query q(dbPath, QStringLiteral("select nd,r2,pels from dep where nd = :nd"), sql::Params().set("nd", nd));
    if (q.isEmpty())
        throw platform::MessageError(QStringLiteral("Департамент %1 не найден в справочнике департаментов").arg(nd));
    q.first();
    // The row is locked before R2 is read. If the counter were read first, two callers could raise
    // the same value and get the same number.
    q.edit();
    try {
        const QString r2 = q.field("R2").asString().trimmed();
        bool ok = true;
        // An empty R2 starts the department at 1. Text that is no number clears ok, and a negative
        // R2 leaves the counter below 1; both are refused.
        const int counter = (r2.isEmpty() ? 0 : r2.toInt(&ok)) + 1;
        if (!ok || counter < 1)
            throw platform::MessageError(
                QStringLiteral("Счетчик заявок департамента %1 (R2 = \"%2\") не число").arg(nd, r2));
        // R2 holds four characters: a fifth digit would be cut and the numbers would repeat.
        if (counter > 9999)
            throw platform::MessageError(
                QStringLiteral("Счетчик заявок департамента %1 исчерпан (9999). Номер не выдан").arg(nd));
        const QString pels = q.field("PELS").asString().trimmed();
        const QString yy = today.toString(QStringLiteral("yy"));
        RequestNumber n;
        n.num = pels + u'/' + yy + u'/' + QString::number(counter);
        n.org = pels + u'-' + yy + u'-' + QString::number(counter) + QStringLiteral("a0s0");
        // The separators, the year and a four-digit counter take 8 characters, which leaves 7 for
        // PELS. The check comes before R2 is set, so a refused number does not use up a counter
        // value.
        if (n.num.size() > 15)
            throw platform::MessageError(
                QStringLiteral("Номер заявки %1 департамента %2 длиннее 15 знаков. Номер не выдан").arg(n.num, nd));
        q.field("R2").set(QString::number(counter));
        q.post();
        return n;
    } catch (...) {
        // Every failure after edit() passes through here, including one in set() or post(), so the
        // row does not stay in edit mode; the caller still gets the original exception.
        q.cancel();
        throw;
    }
}

// For 15 August the integer division (8 - 1) / 3 + 1 gives quarter 3, so start is 1 July. The end
// is found as the day before the next quarter, 30 September, which avoids a table of month
// lengths.
Quarter getkv(const QDate& day)
{
    Quarter q;
    q.month = day.month();
    q.year = day.year();
    q.quarter = (q.month - 1) / 3 + 1;
    q.start = QDate(q.year, (q.quarter - 1) * 3 + 1, 1);
    q.end = q.start.addMonths(3).addDays(-1);
    return q;
}

namespace {

// Takes the two characters at index `at`, counted from 0. A string too short to reach them yields
// an empty pair and so 0, the same as a blank pair.
double rate(const QString& extra, int at, const char* currency)
{
    const QString pair = extra.mid(at, 2).trimmed();
    if (pair.isEmpty())
        return 0;
    const auto value = text::parseNumber(pair);
    if (!value)
        throw platform::MessageError(
            QStringLiteral("Минимальный курс %1 в настройках (\"%2\") не число").arg(QLatin1String(currency), pair));
    return *value;
}

} // namespace

MinimumRates minimumRates(const QString& extraValues)
{
    // The pairs start at indexes 0, 3 and 6 with one skipped character between them: "90 98 99"
    // gives 90, 98 and 99. They are read left to right, so with several bad pairs the exception
    // names the first.
    return {rate(extraValues, 0, "USD"), rate(extraValues, 3, "EUR"), rate(extraValues, 6, "GBP")};
}

// Reads only the request and the given rates, no table. Problems are collected rather than
// stopping at the first, so the user can see them all at once; passes() then decides whether the
// request may go on.
QList<Finding> checkz(const Request& r, const MinimumRates& rates)
{
    QList<Finding> out;
    const auto check = [&out](bool problem, const QString& message, bool fails = true) {
        if (problem)
            out.append({message, fails});
    };
    const auto blank = [&r](const char* field) { return text(r, QString::fromLatin1(field)).isEmpty(); };
    const QString currency = text(r, QStringLiteral("VALZ"));
    const double kursz = number(r, QStringLiteral("KURSZ"));
    const std::pair<const char*, double> minimums[] = {{"USD", rates.usd}, {"EUR", rates.eur}, {"GBP", rates.gbp}};
    // A rate equal to the minimum is accepted, and a currency outside these three has no minimum.
    // A minimum of 0 raises no finding for a rate of 0 or more.
    for (const auto& [name, minimum] : minimums)
        check(currency == QLatin1String(name) && minimum > kursz,
              QStringLiteral("Слишком малый курс %1. Исправьте значение.").arg(QLatin1String(name)));
    check(blank("FIOZ"), QStringLiteral("Не указан Департамент"));
    check(blank("FBOS"), QStringLiteral("Не указан Руководитель"));
    check(blank("SDOL"), QStringLiteral("Не указана должность Руководителя"));
    check(blank("FISP"), QStringLiteral("Не указан Исполнитель"));
    check(currency.isEmpty(), QStringLiteral("Не указана Валюта Заявки"));
    // A zero rate is no rate: every amount in roubles would be 0.
    check(kursz == 0, QStringLiteral("Не указан Курс Заявки"));
    check(number(r, QStringLiteral("TIPD")) < 0, QStringLiteral("Не указан Инструмент платежа"));
    // Written as "not above 0" so that a blank amount, which reads as 0, and a negative one are
    // both caught.
    check(!(number(r, QStringLiteral("SUMZ")) > 0), QStringLiteral("Не указана Сумма Заявки"));
    // Either INN or NMPOL is enough to name the recipient.
    check(blank("INN") && blank("NMPOL"), QStringLiteral("Не указан Получатель"));
    check(blank("OSN"), QStringLiteral("Не указано Основание"));

    double positions = 0;
    for (int i = 1; i <= kPositions; ++i) {
        const bool dep = number(r, positionField("ND", i)) != 0;
        const bool article = !text(r, positionField("NS", i)).isEmpty();
        const double amount = number(r, positionField("SUMZ", i));
        // Added before any test, so an amount counts towards the comparison with SUMZ below even
        // if its position is otherwise blank.
        positions += amount;
        // Position 1 is mandatory and has its own checks with their own messages after the loop.
        if (i == 1)
            continue;
        // A position is examined once it has a department or an article, position 2 also for an
        // amount alone. It must then have all three: ND3 = 7 with SUMZ3 = 100 but no NS3 is a
        // finding, while a wholly blank position is fine.
        const bool examined = dep || article || (i == 2 && amount > 0);
        check(examined && !(dep && article && amount > 0),
              QStringLiteral("Неверно оформлен бюджет по %1 позиции").arg(i));
    }
    // Compared on the decimal difference: 1000.01 against 600 + 400 differs by 0.01, not 0.0100000000000477.
    check(text::roundHalfAway(std::fabs(number(r, QStringLiteral("SUMZ")) - positions), 6) > 0.01,
          QStringLiteral("Сумма Заявки не равна суммам по статьям бюджета"));
    check(blank("NS1"), QStringLiteral("Не указана Основная статья бюджета"));
    check(!(number(r, QStringLiteral("SUMZ1")) > 0),
          QStringLiteral("Не указана Сумма Заявки по основной статье бюджета"));
    // Both sides of a repetition are reported: the same article in NS1 and NS3 gives two findings.
    // Blank articles are skipped, as they would otherwise all match each other.
    for (int k = 1; k <= kPositions; ++k) {
        const QString article = text(r, positionField("NS", k));
        if (article.isEmpty())
            continue;
        bool repeated = false;
        for (int j = 1; j <= kPositions && !repeated; ++j)
            repeated = j != k && text(r, positionField("NS", j)) == article;
        check(repeated,
              QStringLiteral("В распределении сумм по статьям нельзя указывать одинаковую статью бюджета"));
    }
    // From here on the findings are warnings: they are listed for the user, but fails is false and
    // passes() ignores them.
    check(r.value(QStringLiteral("DS")).isNull() || !r.value(QStringLiteral("DS")).toDate().isValid(),
          QStringLiteral("Не указан Срок оплаты"), false);
    check(blank("SDOG"), QStringLiteral("Не указан Договор"), false);
    check(blank("SAKT"), QStringLiteral("Не указан Акт"), false);
    check(blank("SSHET"), QStringLiteral("Не указан Счет,Счет-фактура"), false);
    return out;
}

// An empty list passes, and so does a list of warnings only.
bool passes(const QList<Finding>& findings)
{
    for (const Finding& f : findings)
        if (f.fails)
            return false;
    return true;
}

QHash<QString, ArticleSums> articleSums(const QString& folder, const QString& table, const QStringList& articles,
                                        const Quarter& quarter)
{
    QHash<QString, ArticleSums> sums;
    // Every requested article gets an entry up front. The walk below uses the map as its filter,
    // and the caller finds zero sums for an article no request mentions.
    for (const QString& a : articles)
        sums.insert(a, {});
    const dbf::Scan scan(folder, table);
    const int stat = scan.fieldIndex(u"STAT");
    const int sumz = scan.fieldIndex(u"SUMZ");
    const int kursz = scan.fieldIndex(u"KURSZ");
    const int sumo = scan.fieldIndex(u"SUMO");
    const int dfin = scan.fieldIndex(u"DFIN");
    int ns[kPositions];
    int amount[kPositions];
    for (int i = 0; i < kPositions; ++i) {
        ns[i] = scan.fieldIndex(positionField("NS", i + 1));
        amount[i] = scan.fieldIndex(positionField("SUMZ", i + 1));
    }
    scan.forEach([&](const dbf::RecordView& rec) {
        const int s = int(rec.number(stat).value_or(0));
        // Requests in states 3 and 4 count whatever their date, since their money is still to be
        // paid. Paid ones count only if DFIN lies in the quarter, both bounds included; a paid
        // request with a blank DFIN is left out. A blank STAT reads as 0 and is skipped.
        const bool held = s == AtTreasury || s == InPayment;
        if (!held && s != Paid)
            return;
        const std::optional<QDate> paidOn = held ? std::nullopt : rec.date(dfin);
        if (!held && (!paidOn || *paidOn < quarter.start || *paidOn > quarter.end))
            return;
        const double rateOf = rec.number(kursz).value_or(0);
        // SUMZ is in the request's currency and SUMO is set against its rouble value. With SUMZ
        // 100, KURSZ 90 and SUMO 4500, whole is 9000 and share is 0.5; a position of 40 then adds
        // 1800 to paid and 1800 to unpaid.
        const double whole = rec.number(sumz).value_or(0) * rateOf;
        // A request without an amount in roubles has no paid share.
        const double share = whole == 0 ? 0 : rec.number(sumo).value_or(0) / whole;
        for (int i = 0; i < kPositions; ++i) {
            // The raw text is tested first, so blank positions are passed over without building a
            // QString.
            const std::string_view article = rec.trimmed(ns[i]);
            if (article.empty())
                continue;
            const auto it = sums.find(rec.string(ns[i]).trimmed());
            if (it == sums.end())
                continue;
            const double part = rec.number(amount[i]).value_or(0);
            if (held) {
                it->prepared += part * rateOf;
            } else {
                // The two parts add up to the position's full rouble amount, so a partly paid
                // request still weighs on the plan in full. SUMO above the request's value makes
                // share exceed 1 and the unpaid part negative.
                it->paid += part * share * rateOf;
                it->unpaid += part * (1 - share) * rateOf;
            }
        }
    });
    return sums;
}

namespace {

struct PlanRow {
    int rows = 0;
    double plan = 0;
};

} // namespace

// Runs in three steps: collect the positions that have an article, read the plan rows for those
// articles, then subtract what the department's requests hold and the request's own amount.
QList<PositionAccount> planAccounts(const QString& planFolder, const QString& table, const Request& r,
                                    const QDate& today)
{
    const Quarter q = getkv(today);
    QList<PositionAccount> accounts;
    QStringList articles;
    for (int i = 1; i <= kPositions; ++i) {
        const QString article = text(r, positionField("NS", i));
        if (article.isEmpty())
            continue;
        PositionAccount a;
        // The original position number is kept because blank positions are skipped: with NS1 and
        // NS4 filled, the second account still reads SUMZ4 later.
        a.position = i;
        a.article = article;
        a.department = int(number(r, positionField("ND", i)));
        accounts.append(a);
        articles.append(article);
    }
    // Returns before the plan is looked for, so a request without articles does not fail when the
    // plan table is missing.
    if (accounts.isEmpty())
        return accounts;

    const QString planName = tables::departmentPlanName(q.year);
    if (!dbf::Table::exists(planFolder, planName))
        throw platform::MessageError(
            QStringLiteral("Нет плана департаментов %1 в папке %2").arg(planName, planFolder));
    QHash<QPair<int, QString>, PlanRow> plans;
    {
        const dbf::Scan plan(planFolder, planName);
        const int dep = plan.fieldIndex(u"DEP");
        const int tpb = plan.fieldIndex(u"TPB");
        // Only the first month's field is looked up and the next two are taken by index, so the
        // quarter's three SP fields must stand side by side in the table. Quarter 3 starts at SP7
        // and takes in SP8 and SP9.
        const int first = plan.fieldIndex(QStringLiteral("SP%1").arg((q.quarter - 1) * 3 + 1));
        plan.forEach([&](const dbf::RecordView& rec) {
            const QString article = rec.string(tpb).trimmed();
            if (!articles.contains(article))
                return;
            // operator[] creates a zero entry for a new pair of department and article. The rows
            // are counted so that a duplicate can be told from a single plan row; the amount of a
            // duplicate is not used.
            PlanRow& row = plans[{int(rec.number(dep).value_or(0)), article}];
            ++row.rows;
            row.plan = rec.number(first).value_or(0) + rec.number(first + 1).value_or(0) +
                       rec.number(first + 2).value_or(0);
        });
    }
    const QHash<QString, ArticleSums> sums = articleSums(planFolder, table, articles, q);
    for (PositionAccount& a : accounts) {
        const PlanRow row = plans.value({a.department, a.article});
        // No row and several rows are treated alike: planFound is false and the plan is 0.
        // planFound is what separates such a case from a real plan of 0.
        a.planFound = row.rows == 1;
        a.plan = a.planFound ? row.plan : 0;
        a.sums = sums.value(a.article);
        // The request's own amount in roubles comes on top of what the table holds. Plan 10000
        // less prepared 3000, paid 1800, unpaid 1800 and own 5000 leaves -1600, and overrun() is
        // true.
        const double own = number(r, positionField("SUMZ", a.position)) * number(r, QStringLiteral("KURSZ"));
        // Rounded to the kopeck, so that sums such as 0.1 + 0.2 never show an overrun of "-0,00".
        a.rest = text::roundHalfAway(a.plan - a.sums.prepared - a.sums.paid - a.sums.unpaid - own, 2);
    }
    return accounts;
}

namespace {

QString money(double value)
{
    // "0,0.00" of the account: thousands grouped, at least one digit before the comma.
    return text::formatNumber(value, u"#,0.00");
}

// No thousands grouping, unlike money(), as accountLogText separates its figures with spaces.
QString plain(double value)
{
    return text::formatNumber(value, u"0.00");
}

} // namespace

QString planNotFoundMessage(const PositionAccount& a)
{
    return QStringLiteral("В плановом бюджете не найдена статья ") + QString::number(a.department) + u' ' + a.article;
}

// An account does not carry its quarter, so q must be getkv() of the same day that was given to
// planAccounts; otherwise the text names a quarter the sums do not belong to.
QString accountMessage(const PositionAccount& a, const Quarter& q)
{
    return QStringLiteral("План по статье ") + a.article + QStringLiteral(" за ") + QString::number(q.quarter) +
           QStringLiteral(" кв ") + QString::number(q.year) + u' ' + money(a.plan) + QStringLiteral("руб.\n\n") +
           QStringLiteral("Подготовлено на тек.момент ") + money(a.sums.prepared) + QStringLiteral("руб.\n") +
           QStringLiteral("Ранее оплачено в этом кв. ") + money(a.sums.paid) + QStringLiteral("руб.\n") +
           QStringLiteral("Ост.част.оплат в этом кв. ") + money(a.sums.unpaid) + QStringLiteral("руб.\n\n") +
           QStringLiteral("Остаток средств составляет ") + money(a.rest) + QStringLiteral("руб.");
}

// rest is shown with its sign, so an overrun of 1600 roubles is passed on as -1600.
QString overrunMessage(const PositionAccount& a)
{
    return QStringLiteral("Операция отменяется. Перерасход по бюджету составляет  ") + money(a.rest) +
           QStringLiteral("руб.");
}

// ND1 and SUMZ come from the request as a whole, whatever position the account is for, and SUMZ is
// in the request's currency. The figures after it are the position's, in roubles.
QString accountLogText(const PositionAccount& a, const Request& r)
{
    return text(r, QStringLiteral("ND1")) + u' ' + text::formatGeneral(number(r, QStringLiteral("SUMZ"))) + u' ' +
           plain(a.plan) + u' ' + plain(a.sums.prepared) + u' ' + plain(a.sums.paid) + u' ' + plain(a.sums.unpaid) +
           QStringLiteral(" ост.") + plain(a.rest);
}

} // namespace planning
