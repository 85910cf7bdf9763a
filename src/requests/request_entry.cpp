// New requests, copies, the salary department and standard texts.
#include "requests/request_entry.h"

#include "platform/dbf/table.h"
#include "requests/kvartal.h"
#include "ui/working_state.h"

namespace requests {

// An empty QVariant in a pair stands for a cleared field, so VAYN, DEP and FIOZ start out blank
// instead of keeping an earlier value. KV is computed from the same businessDate as D1, which
// keeps the quarter and the date in step.
QList<std::pair<QString, QVariant>> newRequestValues(const ui::WorkingState& st, const QDate& businessDate, bool luma)
{
    QList<std::pair<QString, QVariant>> v = {
        {QStringLiteral("Z"), QStringLiteral("1")},
        {QStringLiteral("D1"), businessDate},
        {QStringLiteral("KV"), kvartal(businessDate).cur_quarter.toInt()},
        {QStringLiteral("VPL"), QStringLiteral("ЭЛЕКТРОННО")},
        {QStringLiteral("OPL"), QStringLiteral("5")},
        {QStringLiteral("TBUD"), 1},
        {QStringLiteral("NDS"), 0},
        {QStringLiteral("FIOKV"), st.user_fio},
        {QStringLiteral("ZZ"), 0},
        {QStringLiteral("VAYN"), QVariant()},
        {QStringLiteral("DEP"), QVariant()},
        {QStringLiteral("FIOZ"), QVariant()},
    };
    if (st.dorn_mode)
        v.append({QStringLiteral("ZR1"), QVariant()});
    // Without org_kind_set the list has no NOMDOC pair at all. With luma the value is "2" whatever
    // org_kind holds, the same value organisationCondition(2) selects on.
    if (st.org_kind_set)
        v.append({QStringLiteral("NOMDOC"), luma ? QStringLiteral("2") : QString::number(st.org_kind)});
    return v;
}

// Lists only what differs from the source request; a field not named here is not part of the
// changes. SUMZ becomes a real zero, while the other dropped fields become empty.
tables::FieldChanges requestCopyChanges(const QString& userFio, const QDate& businessDate)
{
    tables::FieldChanges c = {
        {QStringLiteral("Z"), QStringLiteral("1")},
        {QStringLiteral("N"), QVariant()},
        {QStringLiteral("SUMZ"), 0.0},
        {QStringLiteral("FIOKV"), userFio},
        {QStringLiteral("D1"), businessDate},
        {QStringLiteral("KV"), kvartal(businessDate).cur_quarter.toInt()},
    };
    // KVIT and D5 go together: with both empty, scheduleRequestOf leaves the copy's day invalid,
    // so getpn works from today instead of the source's acceptance date.
    for (const char* f : {"KVIT", "TPOPL", "NP", "D2", "D3", "D4", "D5", "KL", "SUMPR", "SUM", "SUM0", "SNDS",
                          "TIPP", "ID", "R2", "BUD", "PRINT"})
        c.append({QString::fromLatin1(f), QVariant()});
    return c;
}

std::optional<SalaryDepartment> salaryDepartment(const QString& dbPath, bool dornMode)
{
    dbf::Table dep = dbf::Table::open(dbPath, QStringLiteral("dep"));
    // Scans in table order and stops at the first match, so with several "0" rows the earliest
    // wins. R2 is trimmed before comparing, but the name and number are returned as stored.
    for (dep.first(); !dep.eof(); dep.next())
        if (dep.field("R2").asString().trimmed() == u"0")
            return SalaryDepartment{dep.field("DEP").asString(),
                                    (dornMode ? dep.field("ND") : dep.field("R1")).asString()};
    return std::nullopt;
}

QString appendedText(const QString& current, const QString& added)
{
    // Both texts are trimmed first, so " abc " and " def" give "abc def", and a blank current text
    // adds no leading space.
    const QString kept = current.trimmed();
    return kept.isEmpty() ? added.trimmed() : kept + u' ' + added.trimmed();
}

} // namespace requests
