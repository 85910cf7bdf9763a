// Request number rules.
#include "requests/request_numbers.h"

namespace requests {

// The year is padded to two digits and the counter is not: counter 57 gives "57/24" in 2024 and
// "57/05" in 2005.
QString requestNumber(int counter, const QDate& businessDate)
{
    return QString::number(counter) + u'/' + QString::number(businessDate.year() % 100).rightJustified(2, u'0');
}

QString partNumber(const QString& parentNumber)
{
    return parentNumber.trimmed() + partSuffix;
}

QString headNumber(const QString& number)
{
    // A number that already ends with the suffix comes back unchanged apart from trimming, so
    // repeated calls do not stack suffixes.
    const QString n = number.trimmed();
    return n.endsWith(headSuffix) ? n : n + headSuffix;
}

QString memberNumber(const QString& number)
{
    return number.trimmed() + memberSuffix;
}

bool isPart(const QString& number)
{
    return number.contains(partSuffix);
}

bool isConsolidatedHead(const QString& number)
{
    return number.contains(headSuffix);
}

bool isConsolidatedMember(const QString& number)
{
    return number.contains(memberSuffix);
}

bool isCfoRequest(const QString& number)
{
    return number.contains(cfoMark);
}

QString scanBaseName(const QString& number)
{
    const QString n = number.trimmed();
    // Cuts at the first slash, so "57/24" gives "57"; a number without a slash is returned whole.
    return n.left(n.indexOf(u'/') < 0 ? n.size() : n.indexOf(u'/'));
}

} // namespace requests
