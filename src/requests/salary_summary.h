// The control summary of prepared salary ("зарплата") and social-tax ("ЕСН") requests: one row per expected
// recipient with its control sum, one column per group of requests (business unit, department, article, budget
// kind), the requested amounts in the cells and the difference per row, written into a copy of zpved.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace requests {

inline const QString kSalaryKind = QStringLiteral("ЗАРПЛАТА");
inline const QString kSalaryTemplate = QStringLiteral("zpved.xls");
inline const QString kNoSpecialRequestsText =
    QStringLiteral("В состоянии ОФОРМЛЕНО заявки спец.типа отсутствуют.Операция отменяется");
inline const QString kCloseExcelText = QStringLiteral("Сначала закройте все таблицы в EXCEL !");

// The business unit and department of a group's note "u1 / u2 # department": the second unit when present and
// not "0", else the first.
struct GroupUnit {
    int unit = 0;
    QString department;
};
GroupUnit groupUnit(const QString& note);

struct SalarySummary {
    QString path;           // the workbook written; empty when the summary stopped
    QStringList messages;   // the control check and the final message (only the refusal when it stopped)
};

// Twnd_z.sprst: "ЗАРПЛАТА" builds the salary summary, any other text the social-tax one. Reads docz, kl or kbkf,
// bizp and dep of `dbPath`; `beforeWorkbook` is called once the tables are read with the messages of the
// requests left out (the window shows them and its own message).
// Throws ReportError (a control sum that is no number), dbf::Error or sheet::Error.
SalarySummary salarySummary(const QString& dbPath, const QString& kind, const QDate& today,
                            const std::function<void(const QStringList& leftOut)>& beforeWorkbook);

} // namespace requests
