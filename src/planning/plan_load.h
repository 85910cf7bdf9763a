// The load of a quarter's plan entries into the budget: the departments' plan of the year (bdds<yyyy>, roubles,
// the quarter's first-month column) and the treasury plan of the quarter budget's leaves (SM1T, thousands).
// Everything is read and checked first, every new value computed, then written as values, all or nothing.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace planning {

struct PlanLoadTotals {
    double departments = 0; // the quarter's column over every row of bdds<yyyy>; 0 for a receipts plan
    double firstMonth = 0;  // SM1T over the budget's leaves
    double laterMonths = 0; // SM2T + SM3T over the budget's leaves: 0, as the load zeroes them
};

class PlanLoad {
public:
    // Reads the quarter's entries (inplan<year><first month> of `planDir`, every department, blocked or not), the
    // budget table ("b" or "bp" + year + quarter of `dbPath`) and, for expenses, bdds<year>. Throws dbf::Error
    // naming table, record and field when an entry's DEP is not a number or a record is damaged; throws
    // platform::MessageError when the budget table or bdds<year> is missing (budgetMissingText()).
    PlanLoad(const QString& dbPath, const QString& planDir, int year, int quarter, bool receipts);

    // "Бюджет расходов за 3 квартал 2026 года ".
    const QString& heading() const { return heading_; }
    // Departments with at least one entry not blocked, in number order.
    const QStringList& unblockedDepartments() const { return unblocked_; }
    // The question before the load; empty when every entry is blocked.
    QString unblockedQuestion() const;
    // One message per group of entries whose leaf the budget lacks; their sums stay out of the budget.
    const QStringList& notFound() const { return notFound_; }
    const PlanLoadTotals& totals() const { return totals_; }
    QString closingMessage() const;

    // Writes the computed values: a row held by another copy past the lock wait leaves both tables as they were.
    void write();

    struct Leaf {
        qint64 rec = 0;
        QString tpb, unit;
        std::optional<double> sm[3]; // SM1T..SM3T as read; blank ones get their value (0) too
        double next = 0;             // the new SM1T; SM2T and SM3T become 0
    };
    struct PlanRow {
        qint64 rec = 0; // 0 for a row to append
        int dep = 0;
        QString tpb, nmb, newNmb;
        double value = 0, next = 0;
    };

private:
    void readBudget();
    void readDepartmentPlan();
    void writeDepartmentPlan();

    QString db_, plan_, budget_, entries_, bdds_, column_, heading_;
    bool receipts_ = false;
    QStringList unblocked_, notFound_;
    QList<Leaf> leaves_;
    QList<PlanRow> planRows_;
    PlanLoadTotals totals_;
};

// "… не найден. Операция отменяется." with the path, as the load refuses a missing budget table.
QString budgetMissingText(const QString& heading, const QString& path);

} // namespace planning
