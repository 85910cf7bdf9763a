// Payment and receipt documents written into the monthly archives, from which the period collection docot is
// built for the report tests.
#pragma once

#include "platform/dbf/table.h"
#include "tables/names.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <map>

namespace bqeltest {

using Values = std::map<QString, QVariant>;

inline void append(const QString &folder, const QString &table,
                   const Values &values) {
  dbf::Table t = dbf::Table::open(folder, table);
  t.append();
  for (const auto &[field, value] : values)
    t.field(field).set(value);
  t.post();
}

// A paid document of the monthly archive of its payment date: article, unit,
// amount in roubles (KVIT "S": money; "V" a bill).
inline void paidDocument(const QString &db, const QDate &on, const char *nbal,
                         const char *unit, double sum, Values more = {}) {
  const QString archive = tables::paymentArchiveName(on);
  if (!dbf::Table::exists(db, archive))
    dbf::Table::copy(db, QStringLiteral("etdoc"), db, archive);
  Values v = {{"N", "1"},
              {"NP", "1"},
              {"KVIT", "S"},
              {"D3", on},
              {"VALZ", "RUR"},
              {"VAL", "RUR"},
              {"SUMZ", sum},
              {"SUM", sum},
              {"KURSZ", "1"},
              {"KURSO", "1"},
              {"ZZ", 0},
              {"TBUD", 1},
              {"NBAL", QString::fromLatin1(nbal)},
              {"VAYN", QString::fromLatin1(unit)}};
  for (const auto &[k, value] : more)
    v[k] = value;
  append(db, archive, v);
}

// A receipt of the monthly receipts archive of its date: article, unit,
// amount in roubles; TO 0 money, 1 a bill, 2 an offset.
inline void receivedDocument(const QString &db, const QDate &on,
                             const char *nbal, const char *unit, double sum,
                             Values more = {}) {
  const QString archive = tables::receiptArchiveName(on);
  if (!dbf::Table::exists(db, archive))
    dbf::Table::copy(db, QStringLiteral("etdocp"), db, archive);
  Values v = {{"NP", "1"},
              {"D1", on},
              {"SUMZ", sum},
              {"KURS", "1"},
              {"TO", 0},
              {"NBAL", QString::fromLatin1(nbal)},
              {"VAYN", QString::fromLatin1(unit)}};
  for (const auto &[k, value] : more)
    v[k] = value;
  append(db, archive, v);
}

} // namespace bqeltest
