// Department payment requests without a window: the request number from the department's counter, the
// completeness check before sending, and the account of each budget position against the department's plan.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace dbf {
class Table;
}

namespace planning {

// Request states.
enum RequestState { New = 1, ForApproval = 2, AtTreasury = 3, InPayment = 4, Paid = 5, Refused = 6, Deferred = 7 };

// A request's fields by upper-case name; blank fields are invalid values.
using Request = QVariantMap;
Request readRequest(const dbf::Table& table);
QString text(const Request& r, const QString& field);   // trimmed
double number(const Request& r, const QString& field);  // 0 when blank
int state(const Request& r);                             // 0 when blank

// Number ten budget positions each request carries: ND<i>, NS<i>, SUMZ<i>.
inline constexpr int kPositions = 10;
QString positionField(const char* stem, int position);

// A number taken from the department's counter: NUM and the scan register ORG of a new request.
struct RequestNumber {
    QString num;   // PELS/yy/counter
    QString org;   // PELS-yy-counter a0s0
};

// Raises the counter R2 of department `department` in dep of `dbPath` by one under the lock of its row and
// returns the number. Throws platform::MessageError naming the department when it has no row, its counter is
// not a number or is used up (9999), or the number would not fit NUM; dbf::Error when the row is locked.
// Nothing is written then.
RequestNumber takeNumber(const QString& dbPath, const QString& department, const QDate& today);

// The quarter of a day: its number, month, year and bounds, both included.
struct Quarter {
    int quarter = 0;
    int month = 0;
    int year = 0;
    QDate start;
    QDate end;
};
Quarter getkv(const QDate& day);

// One finding of the completeness check, in check order; warnings do not stop sending.
struct Finding {
    QString message;
    bool fails = true;
};

// Minimum acceptable rates of USD, EUR and GBP from the first eight characters of the settings' extra values
// (pairs at characters 1-2, 4-5, 7-8); a blank pair is no minimum (0). Throws platform::MessageError naming the
// currency when a pair is not a number.
struct MinimumRates {
    double usd = 0;
    double eur = 0;
    double gbp = 0;
};
MinimumRates minimumRates(const QString& extraValues);

// Every check in order, each problem found once (a repeated article once per position that repeats it).
QList<Finding> checkz(const Request& r, const MinimumRates& rates);
bool passes(const QList<Finding>& findings);

// What the department's requests already hold against one article in the quarter, in roubles.
struct ArticleSums {
    double prepared = 0;   // sent or accepted, whatever their date
    double paid = 0;       // paid in the quarter: the paid share of each position
    double unpaid = 0;     // paid in the quarter: the rest of each position
};
// getsumz for several articles at once, in one walk over the department's table `table` of `folder`.
QHash<QString, ArticleSums> articleSums(const QString& folder, const QString& table, const QStringList& articles,
                                        const Quarter& quarter);

// The account of one position of a request against the plan.
struct PositionAccount {
    int position = 0;
    QString article;
    int department = 0;
    bool planFound = false;   // exactly one plan row of the department and article
    double plan = 0;
    ArticleSums sums;
    double rest = 0;          // rounded to the kopeck
    bool overrun() const { return rest < 0; }
};

// The positions with an article, in order, against the plan bdds<year of today> of `planFolder` and the
// department table `table` of the same folder. Throws platform::MessageError when the plan table is missing.
QList<PositionAccount> planAccounts(const QString& planFolder, const QString& table, const Request& r,
                                    const QDate& today);

// The texts pere shows and logs for a position.
QString planNotFoundMessage(const PositionAccount& a);
QString accountMessage(const PositionAccount& a, const Quarter& q);
QString overrunMessage(const PositionAccount& a);
QString accountLogText(const PositionAccount& a, const Request& r);

} // namespace planning
