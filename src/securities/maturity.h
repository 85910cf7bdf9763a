// Maturity of a bill: the month and the quarter of a date, and whether a bill's condition of maturity lets it
// mature within a period. The register's buttons and the appendices share these.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace securities {

// Conditions of maturity in the order of the register's list. A new bill gets `defaultCondition`, which none
// of them matches until the user picks one.
QStringList maturityConditions();
inline constexpr char16_t defaultCondition[] = u"в опред.дату";

// The month of a date: number, two-digit text, name ("в марте"), first and last day as "dd.mm.yyyy".
struct DueMonth {
    int month = 0;
    QString monthText;
    QString monthName;
    QString start;
    QString end;
    QDate first;
    QDate last;
    QString message;   // "Диапазон факт.дат " + name + " " + start + " " + end
    // The appendices' group key, such as "03_в марте".
    QString key() const { return monthText + u'_' + monthName; }
};

// The quarter of a date, its first and last day as "dd.mm.yyyy".
struct DueQuarter {
    int quarter = 0;
    QString start;
    QString end;
    QDate first;
    QDate last;
    QString message;   // "Диапазон факт.дат " + quarter + " " + start + " " + end
};

DueMonth rusdata(const QDate& date);
DueQuarter rusdatkv(const QDate& date);

// Whether a bill with `condition` and maturity dates `first` ("С") and `second` ("По") matures within
// [start, end], whole days, both ends included; a blank (invalid) date counts as earlier than any date.
bool maturityFits(const QString& condition, const QDate& start, const QDate& end, const QDate& first,
                  const QDate& second);

// What a bill shows in the maturity message besides its dates.
struct BillFacts {
    QString issuer;
    QString seriesNumber;
    QString takenOn;    // texts of D4 and D5
    QString takenOff;
};

// The result of a maturity test: the fit, the month of the second date when it fits, and the message lines.
struct DueTest {
    bool fits = false;
    DueMonth month;     // filled only when the bill fits
    QString message;
};

DueTest rusdatpog(const QString& condition, const QDate& start, const QDate& end, const QDate& first,
                  const QDate& second, const BillFacts& bill);

} // namespace securities
