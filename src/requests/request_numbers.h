// Request numbers (N): the counter and the two-digit year joined by "/", and the suffixes that mark parts,
// consolidated payments and the requests of a ЦФО.
#pragma once

#include <QDate>
#include <QString>

namespace requests {

inline const QString partSuffix = QStringLiteral("-ч");   // Cyrillic: a part of a request
inline const QString headSuffix = QStringLiteral("-C");   // Latin: the head of a consolidated payment
inline const QString memberSuffix = QStringLiteral("-S"); // Latin: a member of a consolidated payment
inline const QString cfoMark = QStringLiteral("/z");      // a request of a ЦФО

// "123/06": the counter and the two-digit year of the business date.
QString requestNumber(int counter, const QDate& businessDate);
QString partNumber(const QString& parentNumber);
// The head's number once its first member is joined; a number that already ends so is kept.
QString headNumber(const QString& number);
QString memberNumber(const QString& number);

bool isPart(const QString& number);
bool isConsolidatedHead(const QString& number);
bool isConsolidatedMember(const QString& number);
bool isCfoRequest(const QString& number);

// The number before the first "/" (the whole trimmed number when it has none): names the scanned document.
QString scanBaseName(const QString& number);

} // namespace requests
