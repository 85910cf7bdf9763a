// The roll-up of a quarter table's totals: every total row becomes the sum of the leaves directly under it and of
// the totals one level below, level by level from the bottom, computed in memory from one read of the table.
#pragma once

#include <QString>
#include <QStringList>

namespace budget {

// Which leaves count (totals always count). Blank parts set no condition.
struct RollupFilter {
    QString department{};   // outside the central mode: only the leaves of this business unit (DEP)
    // The central mode: only the leaves whose article, project, ЦФО, activity kind and business unit begin so.
    QString article{}, project{}, cfo{}, activity{}, unit{};
};

// The columns a total receives the sums of. The central mode leaves SM1Z, SM2Z and SM3Z alone and sums the
// year's earlier quarters (SK1..SO3) too.
QStringList rollupColumns(bool central);

struct RollupResult {
    int totals = 0;    // total rows recomputed
    int written = 0;   // of them, rows whose stored values changed
};

// Recomputes every total (types 1 to 8) of quarter table `name` in `folder`: first every total is cleared (in the
// central mode also its DEP and VAYN), then for the types 1 to 8 in turn each total of that type gets, per column,
// the sum over the rows of type 0 that pass `filter` and the totals one type lower, whose code begins with the
// total's first 17 - 2n characters and ends with 2(n - 1) zeros. Types 9 and -1 are never summed; a total of type
// 1 whose code does not end with "00" stays cleared. Blank amounts count as nothing, an empty sum is 0. The table is
// read once; only the total rows whose values change are written, all of them or none: every one is locked first
// and all are written before a lock goes. Throws dbf::Error (a missing field, a total another copy holds past the
// lock wait, a failed write) with the table as it was.
RollupResult rollUp(const QString& folder, const QString& name, bool central, const RollupFilter& filter);

} // namespace budget
