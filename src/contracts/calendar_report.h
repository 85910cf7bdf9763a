// The calendar report of agency contracts: the roubles paid to each contract of a list month by month from the
// expense archives of a period, restricted by budget classification, and each contract's stages with plan, paid
// and remainder, one stage per month column.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace sheet {
class Workbook;
}

namespace contracts {

// Prefixes of the archive rows' ZFO, VIDDT, NBAL and PROEKT; an empty one takes every row.
struct CalendarFilter {
    QString zfo, viddt, nbal, proekt;
};

struct CalendarStage {
    QDate start;
    double plan = 0; // SPLAN
    double paid = 0; // SOPL
};

struct CalendarContract {
    qint64 code = 0;
    QString number;              // NDOG
    bool full = true;            // a simplified contract (OZ) shows its labels only
    QList<CalendarStage> stages; // by start date
};

inline constexpr int kCalendarMonths = 12;
using MonthSums = std::array<double, kCalendarMonths>; // January to December

// Why the period cannot be reported, or empty: "С" after "ПО", or dates in two years.
QString calendarPeriodRefusal(const QDate& from, const QDate& to);

// The archive tables that have a month column: from the start month on, at most up to December.
QStringList calendarArchives(const QStringList& archives, const QDate& from);

// The contracts of the head table `headTable` at records `recs` (in that order) with their stages.
QList<CalendarContract> calendarContracts(const QString& db, const QString& headTable, const QList<qint64>& recs);

// The message naming the first contract with more stages than month columns, or empty.
QString tooManyStages(const QList<CalendarContract>& contracts);

// The roubles paid per contract code and month: for each archive (the first one the start month) the rows with
// KDG a code of `codes` and the classification prefixes, round2(round2(SUM) × round4(KURSO)). One pass per
// archive; a missing archive adds nothing. Throws dbf::Error on an unreadable table or a rate that is no number.
QHash<qint64, MonthSums> calendarPayments(const QString& db, const QStringList& archives, const QDate& from,
                                          const CalendarFilter& filter, const QSet<qint64>& codes);

// Writes both sheets into `book` (the template's copy); the first sheet gets `months` month columns from the
// start month on (one per archive). `step` is called once per contract and sheet.
void writeCalendarReport(sheet::Workbook& book, const QDate& from, const QDate& to, int months,
                         const CalendarFilter& filter, const QList<CalendarContract>& contracts,
                         const QHash<qint64, MonthSums>& payments, const std::function<void()>& step = {});

} // namespace contracts
