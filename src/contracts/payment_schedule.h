// The weekly payment schedule: week codes and their dates, the book of week periods gppn and the schedule gp
// (plan, booked and actual amounts per week and centre, in thousands of roubles), as plain routines that the
// schedule windows and the acceptance of requests share.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace ui {
struct WorkingState;
}

namespace contracts {

// A week code "yyyymmw": week 1 is days 1-7 of the month, 2 days 8-14, 3 days 15-21, 4 the 22nd to the month's
// end; every month has exactly four. Codes compare as text in time order.
struct WeekCode {
    int year = 0;
    int month = 0;
    int week = 0;
    QString text() const;
    WeekCode next() const;              // Tw_gp.nextpn: 2011-12-4 is followed by 2012-01-1
    QDate firstDay() const;
    QDate lastDay() const;
    friend bool operator==(const WeekCode&, const WeekCode&) = default;
};

// A well-formed code (seven digits, month 01..12, week 1..4; blanks around it ignored), or nothing.
std::optional<WeekCode> parseWeekCode(QStringView text);
// The code following `code`; throws std::invalid_argument naming it when it is not a week code.
QString nextpn(QStringView code);
// The week of the month `date` lies in.
WeekCode weekOf(const QDate& date);

// Dates as the books keep them ("dd.mm.yyyy"), and the calculation's stamp ("dd-mm-yyyy").
QString periodDateText(const QDate& date);
QString calculationStamp(const QDate& date);

inline const QString kPeriodsTable = QStringLiteral("gppn");
inline const QString kScheduleTable = QStringLiteral("gp");

// The book of week periods the acceptance of requests reads: the database folder's in the central company mode,
// the plan folder's otherwise.
QString acceptancePeriodsFolder(const ui::WorkingState& state);

// Twnd_z.getpn: the week code of `date` from the month's rows of the book in `folder`, or nothing when the month
// has not exactly four rows. The week is the first of weeks 1 to 3 whose last day is not before the date, else 4.
std::optional<QString> weekOfRequest(const QString& folder, const QDate& date);

// One text for a schedule row's week and centre (trimmed), to find or compare rows by both.
QString scheduleKey(const QString& week, const QString& centre);

// Why week `code` cannot be added to the book in `folder` (malformed, or there already), or empty.
QString periodRefusal(const QString& folder, const QString& code);
// The refusals of a second row of one week in a book, and of one week and centre in the schedule.
QString weekInBookText(const QString& week);
QString scheduleRowThereText(const QString& week, const QString& centre);
// The fields of the book's row of week `code` (PN, D1, D2), in the field order; throws std::invalid_argument when it
// is not a week code.
QList<std::pair<QString, QString>> periodFields(const QString& code);
// Appends week `code` with its dates to the book; returns the record number. Check periodRefusal first.
qint64 appendPeriod(const QString& folder, const QString& code);

// The schedule rows of one week and centre.
struct ScheduleRow {
    qint64 recNo = 0;
    double planned = 0;    // SP
    double booked = 0;     // SPD
};
QList<ScheduleRow> scheduleRows(const QString& dbPath, const QString& week, const QString& key);

// Why a schedule row of `week` and centre `key` cannot be added by hand (malformed code, or a row of that week
// and centre already there), or empty.
QString scheduleRowRefusal(const QString& dbPath, const QString& week, const QString& key);

// A new schedule row; returns its record number.
struct NewScheduleRow {
    QString week;
    QString key;           // KOD
    QString name;          // ZFO: the key, a blank and the centre's name
    QString note;          // R3
};
// The row of the week and centre: the first one there, or a new one added under a hold of the table's appends,
// so that two copies adding the row of one week and centre at once add one.
struct RowOnce {
    qint64 recNo = 0;
    bool added = false;
};
RowOnce addScheduleRowOnce(const QString& dbPath, const NewScheduleRow& row);

// Adds `thousands` to SPD of record `recNo` under its lock, to the value read under the lock, so that copies
// booking at once add up; `check`, when given, sees the row as read under the lock first and throws to refuse the
// booking. Throws dbf::Error (dbf::recordLockedText when another copy holds the row).
void addToBooked(const QString& dbPath, qint64 recNo, double thousands,
                 const std::function<void(const ScheduleRow&)>& check = {});

// The centre key of an item of the centre boxes ("code name"): its code (up to the first blank, at most 8
// characters) in the central company mode, else its first 2 characters without blanks.
QString centreKey(const QString& item, bool central);

// The centres of the year's dictionary ЦФО_Казн of the database folder in code order (nothing when it is missing),
// as the centre boxes list them ("code name"), and the name of one code.
struct Centre {
    QString code;
    QString name;
    QString item() const { return code + u' ' + name; }
};
QList<Centre> scheduleCentres(const QString& dbPath, int year);
QString centreName(const QList<Centre>& centres, const QString& code);

// Tw_gpp.getgp: the planned expenses (SP) or receipts (SPP) of the row of `week` and centre `key`, as text; nothing
// when there is no row.
std::optional<QString> plannedAmount(const QString& dbPath, const QString& week, const QString& key, bool receipts);
// Tw_gpp.putgp: writes a planned amount into the row of `week` and centre `key` (the first one), adding the row
// (ZFO the centre item, R3 the origin mark) when there is none. An empty value writes nothing; a value that is
// not a number is refused with its message before anything is written (returned; empty when written).
QString putPlannedAmount(const QString& dbPath, const QString& item, bool central, const QString& week,
                         const QString& value, bool receipts);

// The calculation of actual amounts ("Расчет показателей") of one side over the weeks `from` to `to`.
struct Calculation {
    QString from;
    QString to;
    bool receipts = false;
    QDate today;
    // Rebuilds the period collection docot from the first to the last date (Twnd_main.getdoc kind 4 or 5) and
    // returns its folder.
    std::function<QString(const QDate& first, const QDate& last)> collect;
    // The whole ZFO of a row the calculation adds; the key and a blank when not set.
    std::function<QString(const QString& centre)> rowName;
    // The folder of the book of week periods; the database folder when empty.
    QString periodsFolder;
};
struct CalculationResult {
    QString refusal;       // the message that stopped it, empty when it ran
    int weeks = 0;         // weeks calculated
    bool tooLong = false;  // the range has 60 weeks or more: the first 60 were calculated
};
// Checks every week of the range in the book (and that no week and centre with documents has two rows) before
// anything is written; then clears the side's amounts in the range and writes the sums of the collection.
// Throws dbf::Error when a table cannot be read or written; the schedule is then as it was (one transaction).
CalculationResult calculateActuals(const QString& dbPath, const Calculation& calculation);
inline constexpr int kCalculationWeeks = 60;

} // namespace contracts
