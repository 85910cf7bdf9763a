// The 90-field payment document record (made here by hand for the benchmarks) and the archive generator.
#pragma once

#include "platform/dbf/field_def.h"

#include <QDate>
#include <QString>

namespace benchdbf {

dbf::FieldList paydocFields();

// Writes a monthly archive `name` of `rows` payment documents into `folder` (replacing it): varied articles,
// amounts, dates and payees, paid over the days of `month`; about one record in fifty deleted. Same rows for
// the same seed.
void generateArchive(const QString& folder, const QString& name, int rows, unsigned seed = 2024,
                     const QDate& month = QDate(2024, 3, 1));

} // namespace benchdbf
