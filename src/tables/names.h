// Naming rules of the tables made per period or per department: archives, logs, quarter budgets, dictionaries.
#pragma once

#include <QDate>
#include <QString>

namespace tables {

// Quarter 1..4 of a month 1..12.
int quarterOfMonth(int month);

// Monthly tables by the year and month of a date ("yymm"); empty for a null date.
QString paymentArchiveName(const QDate& date);   // doc<yymm>, made from etdoc
QString receiptArchiveName(const QDate& date);   // docp<yymm>, made from etdocp
QString operationLogName(const QDate& date);     // lg<yymm>

// Quarter budget tables: b<yyyy><q> for payments, bp<yyyy><q> for receipts.
QString expenseBudgetName(int year, int quarter);
QString receiptBudgetName(int year, int quarter);
QString expenseBudgetName(const QDate& date);
QString receiptBudgetName(const QDate& date);
// The receipts twin of a payments quarter table name: "p" after its first letter (b20063 -> bp20063).
QString receiptBudgetTwin(const QString& expenseBudgetName);

// Folder of the year's budget dictionaries under the database folder: spr<yyyy>.
QString dictionaryFolderName(int year);
// The tables of the year's budget dictionaries in that folder.
inline const QString centresDictionary = QStringLiteral("ЦФО_Казн");
inline const QString projectsDictionary = QStringLiteral("Проекты_Казн");
inline const QString activityKindsDictionary = QStringLiteral("VIDDT_Казн");

// Department request table of a department in the plan folder: docdpz<ND>. The number is trimmed and must
// be digits only; anything else gives an empty name, so a stored value can never point outside the folder.
QString departmentRequestName(const QString& departmentNumber);
// Plan entries of a quarter in the plan folder: "inplan" + the year + the quarter's first month (1, 4, 7, 10);
// the planned-requests export reads the table of each month by the same rule.
QString planEntriesName(int year, int month);
// The empty template the department tables are copied from, in the plan folder.
inline const QString departmentRequestTemplate = QStringLiteral("docdepz");
// The approval mailbox between departments, in the planning installation's database folder.
inline const QString approvalMailboxName = QStringLiteral("docinout");
// A department plan of the year in the plan folder: bdds<yyyy>.
QString departmentPlanName(int year);
// The employee and template books of the plan folder.
inline const QString planEmployeesName = QStringLiteral("podp");
inline const QString payeeTemplatesName = QStringLiteral("klp");
inline const QString purposeTemplatesName = QStringLiteral("nazn");
inline const QString contractTemplatesName = QStringLiteral("dogov");

// Work tables of an account's loaded statement, named by its account number: the lines <ACC> and the balance
// o<ACC>. The number is trimmed; one that is not a plain file name (empty, "." or "..", a folder separator or
// a control character) throws files::Error "Недопустимое имя файла: …", so an account never names a file
// outside the database folder.
QString statementLinesName(const QString& account);
QString statementBalanceName(const QString& account);
// The pool of posted statement lines of every account.
inline const QString operationsPoolName = QStringLiteral("zelto005");

} // namespace tables
