// Naming rules of the per-period and per-department tables.
#include "tables/names.h"

#include "tables/file_name.h"

#include "platform/files/error.h"

#include <algorithm>

namespace tables {

namespace {

QString monthly(const char* prefix, const QDate& date)
{
    // Without this check a null date would give the bare prefix, which reads like a real table
    // name.
    if (!date.isValid())
        return {};
    // 5 March 2006 with the prefix "doc" gives doc0603. Only two digits of the year are kept, so
    // dates a century apart share a name.
    return QLatin1String(prefix) + date.toString(QStringLiteral("yyMM"));
}

} // namespace

int quarterOfMonth(int month)
{
    // Integer division groups the months by three: September gives 8 / 3 + 1 = 3, October 9 / 3 +
    // 1 = 4.
    return (month - 1) / 3 + 1;
}

QString paymentArchiveName(const QDate& date) { return monthly("doc", date); }
QString receiptArchiveName(const QDate& date) { return monthly("docp", date); }
QString operationLogName(const QDate& date) { return monthly("lg", date); }

QString expenseBudgetName(int year, int quarter)
{
    return QStringLiteral("b%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(quarter);
}

QString receiptBudgetName(int year, int quarter)
{
    return receiptBudgetTwin(expenseBudgetName(year, quarter));
}

QString expenseBudgetName(const QDate& date)
{
    // The date must be valid, because no empty name is returned for a null one as the monthly
    // names do.
    return expenseBudgetName(date.year(), quarterOfMonth(date.month()));
}

QString receiptBudgetName(const QDate& date)
{
    return receiptBudgetName(date.year(), quarterOfMonth(date.month()));
}

QString receiptBudgetTwin(const QString& expenseBudgetName)
{
    // Works on the text alone, so the receipts name follows any change to the payments rule
    // without a second format string.
    return expenseBudgetName.left(1) + QLatin1Char('p') + expenseBudgetName.mid(1);
}

QString dictionaryFolderName(int year)
{
    return QStringLiteral("spr%1").arg(year, 4, 10, QLatin1Char('0'));
}

QString planEntriesName(int year, int month)
{
    // The month is not padded: April 2006 gives inplan20064 and October inplan200610. The
    // four-digit year keeps the two readable apart.
    return QStringLiteral("inplan%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month);
}

QString departmentRequestName(const QString& departmentNumber)
{
    const QString nd = departmentNumber.trimmed();
    if (nd.isEmpty())
        return {};
    // Compared with the ASCII digits directly, since QChar::isDigit would also accept digits of
    // other scripts. Leading zeros stay, so "07" and "7" name different tables.
    for (const QChar c : nd)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    return QStringLiteral("docdpz") + nd;
}

QString departmentPlanName(int year)
{
    return QStringLiteral("bdds%1").arg(year, 4, 10, QLatin1Char('0'));
}

QString plainFileName(const QString& name)
{
    const QString trimmed = name.trimmed();
    const auto bad = [](QChar c) { return c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20; };
    // The checks run on the trimmed text, so " .. " is refused too, while the message quotes the
    // name as it was given.
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..") ||
        std::any_of(trimmed.begin(), trimmed.end(), bad))
        throw files::Error(QStringLiteral("Недопустимое имя файла: %1").arg(name));
    return trimmed;
}

QString statementLinesName(const QString& account)
{
    return plainFileName(account);
}

// The letter is added after the check; put in front earlier, it would turn ".." into "o.." and an
// empty account into "o", and both would pass.
QString statementBalanceName(const QString& account) { return QLatin1Char('o') + statementLinesName(account); }

} // namespace tables
