// Registers of paid documents, full and general: per budget article the quarter plan, the payments with their
// order, date and payer bank, the article's remaining budget and the totals per article, in all and per own
// account; the general register sums the payments per payee. Plain rows in and out.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace dbf {
class RecordView;
}
namespace report {
struct Layout;
}

namespace requests {

// The fields of a paid document the registers read (the work table docsp).
struct PaidDocument {
    QString nbal, nmbal, kv, np, nmpol, innpol, accpl, bnkpl;
    QDate d3, d4;
    double roubles = 0;   // SUM x KURSO, rounded as money is
};
// Reads a document; a rate that is not a number throws ReportError naming the order.
PaidDocument paidDocument(const dbf::RecordView& r);

// One row of r1 as these registers fill it.
struct PaidRow {
    QString sumz;                    // plan of an article total, "#,#.00"
    std::optional<double> sum0;      // paid roubles
    QString d2, osn, n, nbal, nmpol, tpopl, ground, acc;
    bool total() const { return nmpol == u"------------"; }
};

struct OwnAccount {
    QString acc, name;
};

// The quarter plan of an article (thousands) for a payment date: the plan fields of the quarter table of that
// date, 0 when there is no row.
using PlanOf = std::function<double(const QDate& paymentDate, const QString& article)>;

struct PaidRegister {
    std::vector<PaidRow> rows;
    // Paid roubles per own account (the value each account's OB4 gets; 0 for accounts without payments).
    QHash<QString, double> accountSums;
};

// The full register over documents already in article order (ties in the order given).
PaidRegister paidRegister(const std::vector<PaidDocument>& docs, const PlanOf& plan,
                          const std::vector<OwnAccount>& accounts);
// The general register: the rows regrouped in GROUND order, one row per payee of an article with the number of
// its payments; total rows as they are.
std::vector<PaidRow> generalRegister(std::vector<PaidRow> rows);

// plateg.txt and platsvod.txt (code page 1251, CR LF).
QByteArray plategText(const std::vector<PaidRow>& rows);
QByteArray platsvodText(const std::vector<PaidRow>& rows);

// The layout Tqar1 over r1; `general` gives the count caption "Кол.док.".
report::Layout paidRegisterLayout(const QDate& start, const QDate& end, bool general, const QString& userFio,
                                  const QDateTime& now);

// Reads the plan of every article of every quarter table once, as the registers ask for them.
class QuarterPlans {
public:
    explicit QuarterPlans(QString dbPath) : dbPath_(std::move(dbPath)) {}
    double operator()(const QDate& paymentDate, const QString& article);

private:
    QString dbPath_;
    QHash<QString, QHash<QString, double>> tables_;
};

QString paidRegisterQuestion(const QDate& start, const QDate& end, bool full);

} // namespace requests
