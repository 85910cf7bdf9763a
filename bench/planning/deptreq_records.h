// Department request tables docdpz<n> for the benchmarks: requests of every state over three years, a third paid.
#pragma once

#include <QString>

namespace benchplan {

// Writes table `name` of the department request layout with `rows` requests of department `department` into
// `folder` (replacing it): one to three positions on articles "1010<nnn>..." (40 of them), amounts in roubles and
// a few in dollars, dates over `firstYear` and the two years after it, a third of the requests paid (state 5,
// some in part). Same rows for the same seed.
void generateDepartmentRequests(const QString& folder, const QString& name, int department, int rows, int firstYear,
                                unsigned seed);

// The article of number i (0..39) the generator draws from.
QString benchArticle(int i);

} // namespace benchplan
