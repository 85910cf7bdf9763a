// Calculated columns, new-row defaults and the before-post check of the budget views.
#include "budget/budget_views.h"

#include "budget/article_tree.h"
#include "platform/text/numbers.h"
#include "tables/budget_columns.h"
#include "ui/dialogs.h"

#include <cmath>
#include <initializer_list>

namespace budget {

namespace {

// Adds the named fields as they stand, with no scaling, so one call should name fields of the same
// unit: plan thousands or paid roubles, not both.
double sum(const ViewRow& r, std::initializer_list<const char*> fields)
{
    double s = 0;
    for (const char* f : fields)
        s += r.amount(f);
    return s;
}

// A whole percent, or "0" when the base is below 1 in absolute value (or nothing to divide by).
QVariant percent(double part, double base, double divisor)
{
    // base and divisor are tested separately because the receipts columns build base from absolute
    // values. With SB = -5 and a month plan of 5 the base is 10 but the divisor is (5 - 5) * 10 =
    // 0, and the second test prevents the division.
    if (std::fabs(base) < 1 || divisor == 0)
        return QStringLiteral("0");
    // The factor 100 is already inside the divisor the caller passes, so the plain quotient is the
    // percentage.
    return text::formatNumber(part / divisor, u"0");
}

// Gives formatted output with two decimals, unlike the remainders of the picker views, which stay
// plain numbers.
QVariant difference(double v)
{
    return text::formatNumber(v, u"0.00");
}

using Value = std::function<QVariant(const ViewRow&)>;

// The captions are Cyrillic literals and need the UTF-8 conversion; the names are plain ASCII, for
// which Latin-1 is enough.
CalculatedColumn viewColumn(const char* name, const char* caption, Value value)
{
    return {QString::fromLatin1(name), QString::fromUtf8(caption), std::move(value)};
}

// Sums of the classic reading that several columns build on.
double planCurrent(const ViewRow& r) { return sum(r, {"SM1T", "SM2T", "SM3T"}); }
double planDebt(const ViewRow& r) { return sum(r, {"SM1Z", "SM2Z", "SM3Z"}); }
// The whole plan of a row in thousands: SO plus the T and Z amounts of the three months. Both the
// total column and the percentage use it, so they cannot drift apart.
double classicPlan(const ViewRow& r) { return r.amount("SO") + planCurrent(r) + planDebt(r); }
// Paid roubles without the offsets zid, zit and ziz. The percentage is therefore taken without
// offsets, while the RZ difference adds them separately.
double classicPaid(const ViewRow& r)
{
    return sum(r, {"S2DR", "S2DV", "S2TR", "S2TV", "S2ZR", "S2ZV"});
}
double offsetsPaid(const ViewRow& r) { return sum(r, {"zid", "zit", "ziz"}); }

QList<CalculatedColumn> classic()
{
    return {
        viewColumn("sm1", "1 МЕСЯЦ", [](const ViewRow& r) { return sum(r, {"SM1T", "SM1Z"}); }),
        viewColumn("sm2", "2 МЕСЯЦ", [](const ViewRow& r) { return sum(r, {"SM2T", "SM2Z"}); }),
        viewColumn("sm3", "3 МЕСЯЦ", [](const ViewRow& r) { return sum(r, {"SM3T", "SM3Z"}); }),
        viewColumn("STT", "", [](const ViewRow& r) { return planCurrent(r); }),
        viewColumn("STZ", "", [](const ViewRow& r) { return planDebt(r); }),
        viewColumn("st", "ПЛАН т.р.", [](const ViewRow& r) { return planCurrent(r) + planDebt(r); }),
        viewColumn("s", "ВСЕГО т.р.", [](const ViewRow& r) { return classicPlan(r); }),
        viewColumn("s1", "ПОДГОТОВЛЕНО руб", [](const ViewRow& r) { return sum(r, {"S1D", "S1T", "S1Z"}); }),
        viewColumn("s2d", "", [](const ViewRow& r) { return sum(r, {"S2DR", "S2DV"}); }),
        viewColumn("s2t", "", [](const ViewRow& r) { return sum(r, {"S2TR", "S2TV"}); }),
        viewColumn("s2z", "", [](const ViewRow& r) { return sum(r, {"S2ZR", "S2ZV"}); }),
        viewColumn("s2", "ОПЛАЧЕНО руб.", [](const ViewRow& r) { return classicPaid(r); }),
        viewColumn("zp", "ЗАЧЕТЫ(план)", [](const ViewRow& r) { return sum(r, {"zpd", "zpt", "zpz"}); }),
        viewColumn("zo", "ЗАЧЕТЫ(подг", [](const ViewRow& r) { return sum(r, {"zod", "zot", "zoz"}); }),
        viewColumn("zi", "ЗАЧЕТЫ(проведено)", [](const ViewRow& r) { return offsetsPaid(r); }),
        // Paid roubles against the plan in thousands: the fixed 1000 whatever the scale.
        viewColumn("P1", "%", [](const ViewRow& r) {
            const double s = classicPlan(r);
            // Thousands times 1000, divided by 100 for a percentage, leaves the factor 10. A plan
            // of 50 with 25000 roubles paid gives 25000 / 500 = 50.
            return percent(classicPaid(r), s, s * 10);
        }),
        viewColumn("RZ", "разница",
            [](const ViewRow& r) { return difference(classicPaid(r) + offsetsPaid(r) - r.amount("S11")); }),
    };
}

// What is left to use of each plan: the plan amounts brought to the unit of the used amount, less
// that amount. The numbered columns are cumulative: stdop2 takes months 1 and 2 together against
// the same S1T, so it already contains the remainder of stdop1.
QList<CalculatedColumn> classicPicker()
{
    const auto left = [](std::initializer_list<const char*> plan, const char* used) {
        // The names are copied into a vector held by the closure, because the array behind an
        // initializer_list is gone by the time the column is evaluated. Capturing the list itself
        // would leave it dangling.
        return [plan = std::vector<const char*>(plan), used](const ViewRow& r) {
            double p = 0;
            for (const char* f : plan)
                p += r.amount(f);
            // With a scale of 1000, a plan of 2 and 500 used, the remainder is 2 * 1000 - 500 =
            // 1500. Overuse gives a negative number, which is not clipped.
            return QVariant(p * r.scale - r.amount(used));
        };
    };
    return {
        viewColumn("sodop", "Остаток дофинансирование", left({"SO"}, "S1D")),
        viewColumn("stdop1", "Остаток текущий 1", left({"SM1T"}, "S1T")),
        viewColumn("stdop2", "Остаток текущий 2", left({"SM1T", "SM2T"}, "S1T")),
        viewColumn("stdop3", "Остаток текущий 3", left({"SM1T", "SM2T", "SM3T"}, "S1T")),
        viewColumn("szdop1", "Остаток задолженность 1", left({"SM1Z"}, "S1Z")),
        viewColumn("szdop2", "Остаток задолженность 2", left({"SM1Z", "SM2Z"}, "S1Z")),
        viewColumn("szdop3", "Остаток задолженность 3", left({"SM1Z", "SM2Z", "SM3Z"}, "S1Z")),
        viewColumn("szpd", "", left({"zpd"}, "zod")),
        viewColumn("szpt", "", left({"zpt"}, "zot")),
        viewColumn("szpz", "", left({"zpz"}, "zoz")),
    };
}

// Some names change meaning here: S1T, S1Z and SO are calculated from the month plans and from SB
// and SB1, whereas the classic columns read fields of those names as amounts. The local helpers
// are captured by value, since the columns outlive this call.
QList<CalculatedColumn> receipts()
{
    const auto money = [](const ViewRow& r) { return sum(r, {"S2DR", "S2DV"}); };
    const auto received = [money](const ViewRow& r) { return money(r) + r.amount("S2ZV"); };
    const auto plannedMoney = [](const ViewRow& r) { return planCurrent(r); };
    const auto plannedOffsets = [](const ViewRow& r) { return planDebt(r); };
    const auto dofinancing = [](const ViewRow& r) { return sum(r, {"SB", "SB1"}); };
    return {
        viewColumn("sm1", "", [](const ViewRow& r) { return sum(r, {"SM1T", "SM1Z"}); }),
        viewColumn("sm2", "", [](const ViewRow& r) { return sum(r, {"SM2T", "SM2Z"}); }),
        viewColumn("sm3", "", [](const ViewRow& r) { return sum(r, {"SM3T", "SM3Z"}); }),
        viewColumn("s2d", "Ден.ср-ва", money),
        viewColumn("s2", "ПОСТУПИЛО, руб", received),
        viewColumn("S1T", "", plannedMoney),
        viewColumn("S1Z", "", plannedOffsets),
        viewColumn("st", "", [=](const ViewRow& r) { return plannedMoney(r) + plannedOffsets(r); }),
        viewColumn("SO", "", dofinancing),
        viewColumn("s", "", [=](const ViewRow& r) { return plannedMoney(r) + plannedOffsets(r) + dofinancing(r); }),
        viewColumn("p1", "", [=](const ViewRow& r) {
            // Absolute values keep a plan whose parts cancel from counting as too small, while the
            // divisor below uses the signed sum, so a negative plan can give a negative
            // percentage.
            const double base = std::fabs(r.amount("SB")) + std::fabs(plannedMoney(r));
            return percent(money(r), base, (plannedMoney(r) + r.amount("SB")) * 10);
        }),
        viewColumn("p2", "", [=](const ViewRow& r) {
            // Same scheme as p1, for the offsets: S2ZV against SB1 plus the Z amounts of the
            // months.
            const double base = std::fabs(r.amount("SB1")) + std::fabs(plannedOffsets(r));
            return percent(r.amount("S2ZV"), base, (plannedOffsets(r) + r.amount("SB1")) * 10);
        }),
        viewColumn("RZ", "", [=](const ViewRow& r) { return difference(received(r) - r.amount("S11")); }),
    };
}

// The plan of the current quarter without the Z amounts, which the classic plan does include.
double ownQuarter(const ViewRow& r) { return r.amount("SO") + planCurrent(r); }
// Overload for the column lists shared through the tables headers. N is deduced, so a list can
// grow or shrink without a change here.
template <size_t N>
double sum(const ViewRow& r, const std::array<const char*, N>& fields)
{
    double s = 0;
    for (const char* f : fields)
        s += r.amount(f);
    return s;
}
double yearPlan(const ViewRow& r) { return sum(r, tables::yearPlanColumns); }
double yearPrepared(const ViewRow& r) { return sum(r, tables::yearPreparedColumns); }

QList<CalculatedColumn> central()
{
    // The offset fields of the classic view serve as parts of quarters here: the zp fields go with
    // SK1, the zo fields with SK2 and the zi fields with SK3.
    return {
        viewColumn("skv1", "1 КВ , в т.ч.", [](const ViewRow& r) { return sum(r, {"SK1", "zpd", "zpt", "zpz"}); }),
        viewColumn("skv2", "2 КВ , в т.ч.", [](const ViewRow& r) { return sum(r, {"SK2", "zod", "zot", "zoz"}); }),
        viewColumn("skv3", "3 КВ , в т.ч.", [](const ViewRow& r) { return sum(r, {"SK3", "zid", "zit", "ziz"}); }),
        viewColumn("stk1", "-Коррект.тек", [](const ViewRow& r) { return planCurrent(r); }),
        viewColumn("st1", "Тек КВ, в т.ч.", [](const ViewRow& r) { return ownQuarter(r); }),
        viewColumn("sg", "План за ГОД", [](const ViewRow& r) { return yearPlan(r); }),
        viewColumn("sgp", "Подготовлено", [](const ViewRow& r) { return yearPrepared(r); }),
        viewColumn("sgo", "Оплачено", [](const ViewRow& r) { return sum(r, {"S2TR", "SO1", "SO2", "SO3"}); }),
        viewColumn("pg", "% год", [](const ViewRow& r) {
            const double sg = yearPlan(r);
            // The row's own scale replaces the fixed 1000 of the classic view: at scale 1000 the
            // divisor is sg * 10, at scale 1 it is sg / 100. The paid fields must stay the same as
            // those of sgo, or the percentage will not match the amount shown.
            return percent(sum(r, {"S2TR", "SO1", "SO2", "SO3"}), sg, sg * r.scale / 100.0);
        }),
        viewColumn("p1", "% кв", [](const ViewRow& r) {
            const double st1 = ownQuarter(r);
            return percent(r.amount("S2TR"), st1, st1 * r.scale / 100.0);
        }),
        viewColumn("rz", "Разн", [](const ViewRow& r) { return difference(r.amount("S2TR") - r.amount("S11")); }),
    };
}

QList<CalculatedColumn> centralPicker()
{
    return {
        viewColumn("ost", "Остаток", [](const ViewRow& r) {
            // A receipts row shows S2TR itself, with no plan involved. Otherwise the year plan is
            // scaled before the prepared amount is subtracted.
            return r.receipts ? r.amount("S2TR") : yearPlan(r) * r.scale - yearPrepared(r);
        }),
    };
}

// An invalid value and a text of blanks both count as empty; a zero does not, as its text is "0".
bool isEmpty(const QVariant& v)
{
    return !v.isValid() || v.toString().trimmed().isEmpty();
}

QList<std::pair<QString, QVariant>> zeros(std::initializer_list<const char*> fields)
{
    QList<std::pair<QString, QVariant>> values;
    for (const char* f : fields)
        values.append({QString::fromLatin1(f), 0.0});
    return values;
}

} // namespace

const QList<CalculatedColumn>& calculatedColumns(View view)
{
    // Built once on the first call, so the returned reference stays valid for later use. The lists
    // are picked by the numeric value of View, so their order must follow the enumerators; a new
    // view needs its list at the matching place.
    static const QList<CalculatedColumn> views[] = {classic(), classicPicker(), receipts(), central(),
                                                    centralPicker()};
    return views[int(view)];
}

// The name must match in case as well: the classic percentage is "P1", the receipts one "p1". A
// name the view does not have gives an invalid QVariant.
QVariant calculatedValue(View view, const QString& name, const ViewRow& row)
{
    for (const CalculatedColumn& c : calculatedColumns(view))
        if (c.name == name)
            return c.value(row);
    return {};
}

QList<std::pair<QString, QVariant>> newRowDefaults(View view, const std::function<QVariant(const QString&)>& current)
{
    // Proposes "0" just for those of the three codes that are still blank in the new row, so a
    // code already filled in is kept.
    const auto zeroWhereEmpty = [&](QList<std::pair<QString, QVariant>>& values) {
        for (const char* f : {"ZFO", "PROEKT", "VIDDT"})
            if (isEmpty(current(QString::fromLatin1(f))))
                values.append({QString::fromLatin1(f), QStringLiteral("0")});
    };
    QList<std::pair<QString, QVariant>> values;
    switch (view) {
    case View::Classic:
        // These zeros are returned without consulting the current values.
        return zeros({"SO", "SM1T", "SM2T", "SM3T", "SM1Z", "SM2Z", "SM3Z", "S2DR", "S2DV", "S2TR", "S2TV",
                      "S2ZR", "S2ZV", "SB", "SB1", "zpd", "zpt", "zpz", "zid", "zit", "ziz", "zod", "zot", "zoz",
                      "S1D", "S1T", "S1Z"});
    case View::Receipts:
        values = zeros({"SO", "SM1T", "SM1Z", "SM2T", "SM2Z", "SM3T", "SM3Z", "S2DR", "S2DV", "S2ZR", "S2ZV", "SB",
                        "SB1", "zpd", "zpt", "zpz", "zod", "zot", "zoz", "zid", "zit", "ziz", "S1D", "S1T", "S1Z"});
        values.prepend({QStringLiteral("DEP"), QString()});
        return values;
    case View::Central:
        zeroWhereEmpty(values);
        values.append({QStringLiteral("DEP"), QStringLiteral("0")});
        values.append({QStringLiteral("VAYN"), QStringLiteral("0")});
        return values;
    case View::CentralPicker:
        zeroWhereEmpty(values);
        return values;
    // The classic picker proposes nothing, so the list stays empty.
    case View::ClassicPicker:
        break;
    }
    return values;
}

QList<std::pair<QString, QVariant>> classicBeforePost(const std::function<QVariant(const QString&)>& current,
                                                      ui::Dialogs& dialogs)
{
    const QString code = current(QStringLiteral("TPB")).toString();
    // A wrong length brings up a warning and nothing more: the function carries on and still
    // returns the zeros for a code that is not empty.
    if (code.size() != kArticleCodeLength)
        dialogs.message(QStringLiteral("Код статьи указан неверно: ") + code, ui::MessageKind::Warning);
    QList<std::pair<QString, QVariant>> values;
    // An empty code has already drawn the warning above; no zeros are filled in for it.
    if (code.isEmpty())
        return values;
    // Replaces just invalid values. This test is narrower than isEmpty: a blank text counts as
    // present and is left alone.
    for (const char* f : {"SO", "S1D", "S1T", "S1Z", "S2DR", "S2DV", "S2TR", "S2TV", "S2ZR", "S2ZV", "SM1T", "SM1Z",
                          "SM2T", "SM2Z", "SM3T", "SM3Z"})
        if (!current(QString::fromLatin1(f)).isValid())
            values.append({QString::fromLatin1(f), 0.0});
    return values;
}

} // namespace budget
