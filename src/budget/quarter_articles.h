// The article list of a quarter's payment budget table, as the register dialog and the corrections window
// offer it (Twnd_ar.spst with argument 1).
#pragma once

#include <QDate>
#include <QStringList>

namespace budget {

// One item per article of the payments quarter table of `date`'s quarter, in the table's stored order:
// TPB + " | " + NMB; an article whose code equals the first 17 characters of the item added just before is
// left out (the same article under several classifications). A missing table gives an empty list.
// Throws dbf::Error on a damaged table.
QStringList quarterArticleItems(const QString& dbPath, const QDate& date);

} // namespace budget
