// Period lists of payments and receipts ("Документы"): the documents of the period's monthly archives under the
// dialog's filters, grouped by article and own account with article, group, account and grand totals, in the
// order of their sort keys; the text files plateg.txt and postyp.txt. Plain values in and out.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace requests {

struct PeriodListOptions {
    bool receipts = false;
    QDate from, to;
    bool accounts = false;   // cc3 "Вкл счета": per-account subtotals inside an article
    bool level7 = false;     // cc2 "Вкл 7 ур": groups by the article's first three digits
    bool noQuarters = false; // cbkv "Без учета кварталов"
    // Begins-with filters, empty when not given; the classification ones are codes.
    QString article, basis, inn, customer, cfo, project, activity;
    QString priority = QStringLiteral("ВСЕ"); // cpri
    bool dorn = false, vayn = false, luma = false;
};

// A collected document (a row of zdoc) with the fields the list reads.
struct ListDocument {
    QString kv, nbal, accpl, bnkpl, nmpol, innpol, np, osn, kurso, sumpr, pr2, n;
    std::optional<double> sum, tbud;
    QDate d3, d4;
    bool offset = false; // deve "1": paid by offset
};

// The documents of the period from the monthly archives of `dbPath` (missing months made empty from their
// template), filtered and in the order each archive is read in. Throws dbf::Error.
std::vector<ListDocument> collectListDocuments(const QString& dbPath, const PeriodListOptions& o);

// A row of r1.
struct ListRow {
    QString tp;
    std::optional<double> sum0; // roubles (own amount for a document without a rate)
    QString d2, osn, n, nbal, nmpol, tpopl, ground, acc, r3, inn, b2, nazn, deve;
    QDate dp, d3;
    std::optional<double> srur;
};

struct PeriodList {
    std::vector<ListRow> rows; // in r1 order
    QStringList withoutRate;   // documents whose rate is empty or no number: out of the totals
};

// Builds the list. `articleName` gives a budget article's name in the present quarter's table (empty when
// absent), `accountName` an own account's name in koracc.
PeriodList buildPeriodList(const std::vector<ListDocument>& docs, const PeriodListOptions& o,
                           const std::function<QString(const QString&)>& articleName,
                           const std::function<QString(const QString&)>& accountName);

// plateg.txt (payments) or postyp.txt (receipts): header and one line per row, 1251, CR LF, TAB.
QByteArray periodListText(const PeriodList& list, bool receipts);
QString periodListFileName(bool receipts);

QString periodListQuestion(const PeriodListOptions& o);
QString withoutRateWarning(const QStringList& documents);

inline const QString kReceiptsByDepartmentWarning = QStringLiteral(
    "Поступление по департаментам автоматически не разделяется, при формировании отчета возможны ошибки");
inline const QString kArticleTotal = QStringLiteral("ИТОГО по статье");
inline const QString kGrandTotal = QStringLiteral("ИТОГО ПО документам,в т.ч.");

} // namespace requests
