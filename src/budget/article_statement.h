// The statement of one budget article: its documents of a period (tmpdoc filled
// for the article) grouped by kind and state with caption rows, the summary of
// plan, paid, prepared and remainder in money and offsets, the text spravka.txt
// and the printed form.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <map>
#include <vector>

namespace report {
struct Layout;
}

namespace budget {

// One row of the statement: a document of tmpdoc (fields by upper-case name,
// blanks absent) or a group row (only PO and, for a caption, NMPOL).
using StatementRow = std::map<QString, QVariant>;

// tmpdoc of `folder` in its stored order.
std::vector<StatementRow> readStatementDocuments(const QString& folder);

// The documents with the group rows added, in po order (group rows before the
// documents of their group, in the order they were added).
std::vector<StatementRow> withGroupRows(std::vector<StatementRow> documents, bool receipts);

// Plans in roubles: dofinancing, current, debts, and the offsets plans of the
// three kinds.
struct StatementPlans {
    double dp = 0, cp = 0, zp = 0, od = 0, ot = 0, oz = 0;
};

// Paid and prepared sums by kind (0 dofinancing, 1 current, 2 debts), money
// apart from offsets.
struct StatementSums {
    double paid[3] = {0, 0, 0}, prepared[3] = {0, 0, 0};
    double offsetsPaid[3] = {0, 0, 0}, offsetsPrepared[3] = {0, 0, 0};
};
StatementSums statementSums(const std::vector<StatementRow>& documents);

// One line of the summary: caption, plan, paid + prepared, paid, prepared,
// remainder.
struct SummaryLine {
    QString caption;
    double plan = 0, both = 0, paid = 0, prepared = 0, left = 0;
};
// "ДЕНЬГИ " with its three kinds and "ЗАЧЕТЫ" with its three; the central mode
// keeps only the first, "Итого".
std::vector<SummaryLine> summaryLines(const StatementPlans& plans, const StatementSums& sums, bool central);

// spravka.txt: 16 labels, then 17 values per row, each followed by a tab;
// Windows Cyrillic, CR LF.
QByteArray statementText(const std::vector<StatementRow>& rows);

struct StatementCaptions {
    QString title, article, period;
    QString userFio;
    QDateTime printed;
    bool receipts = false;
};
report::Layout statementLayout(const StatementCaptions& captions, const std::vector<SummaryLine>& summary);
// The fields the form reads.
QStringList statementFields();
QVariantList statementValues(const StatementRow& row);

} // namespace budget
