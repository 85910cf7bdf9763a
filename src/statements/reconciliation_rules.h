// The rules reconciliation and offsets share: quarters and quarter tables, the amount and rate a document is
// booked with, the comparison of numbers and amounts, the payment date of a statement line and the marks.
#pragma once

#include "budget/posting.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace dbf {
class Table;
}

namespace statements {

// The quarter digit "1".."4" of a month and the month's place in its quarter (1..3); nothing for another month.
struct QuarterOfMonth {
    QString digit;
    int month = 0;
};
std::optional<QuarterOfMonth> quarterOfMonth(int month);

// The expenses quarter table of a date: "b20" + two-digit year + quarter digit.
QString expenseQuarterTable(const QDate& date);

// The payment date of a statement line's "yy-mm-dd": day, month and 20yy; nothing when it names no date.
std::optional<QDate> lineDate(const QString& data);

// Whether a document's order number and a line's number are the same whole number; with `lastThree` only their
// last three characters are compared (the order number read with a leading "0"). A number that is not whole
// ("Б/Н") matches nothing.
bool numbersMatch(const QString& np, const QString& num, bool lastThree);
// The last three characters of an order number as the manual reconciliation names them.
QString lastThreeOf(const QString& np);
// Two amounts equal to the kopeck.
bool sameKopecks(double a, double b);

// What a document is booked with (the amount in the document's currency and the rate), from its currencies and
// amounts: VALZ = VAL: SUM at KURSZ; VALZ "RUR": |SUM0| for a TPOPL "Ф", else |SUMZ|, at 1; VAL "RUR": SUM to
// kopecks over KURSZ to four decimals, to kopecks, at KURSZ; else |SUM0| or |SUMZ| at KURSZ. Nothing when the
// rate it needs is no number or zero.
struct DocumentAmounts {
    QString VALZ, VAL, TPOPL, KURSZ;
    double SUM = 0, SUM0 = 0, SUMZ = 0;
};
struct BookedAmount {
    double amount = 0;
    double rate = 1;
};
std::optional<BookedAmount> bookedAmount(const DocumentAmounts& d);
DocumentAmounts documentAmounts(dbf::Table& doc);

// The posting of the current document of `doc` with its own classification: ZZ, TBUD, the bill mark of KVIT "V",
// NBAL, ZFO, PROEKT, VIDDT, VAYN, KDG and EDG; no overrun question.
budget::Posting documentPosting(dbf::Table& doc, int month, const QString& table, budget::PostingKind kind,
                                double amount, double rate);

// Reconciliation marks KL: automatic "<account 16-20> ddhhnnss A", manual the same with " 2", and a document
// recorded from a statement line "1 dd.mm.yyyy hh:nn".
QString automaticMark(const QString& ownAccount, const QDateTime& now);
QString manualMark(const QString& ownAccount, const QDateTime& now);
QString recordedMark(const QDateTime& now);

// The budget posting a reconciliation makes: true when booked; a refusal has shown its message.
using Poster = std::function<bool(const budget::Posting&)>;

// Locks the current record `rec` of `table` for an edit, re-reading it. False when the record is deleted (another
// copy took it); throws dbf::Error when another copy holds it past the wait.
bool lockLive(dbf::Table& table, qint64 rec);

} // namespace statements
