// Where a contract lives: the register tables named by the contract journal `aclog`, heads in `dgvr<n>` and
// stages in the same name with "e" in front.
#pragma once

#include <QString>

namespace contracts {

// The heads table of a register as a journal row's `RG` names it: "dgvr" for an empty RG or "0", else
// "dgvr" + RG ("dgvr3", "dgvr10").
QString headTableName(const QString& rg);
// The stages table of a heads table: "edgvr", "edgvr3".
QString stageTableName(const QString& headTable);

// `OZ` of the journal row that moved a contract into its register's archive.
inline const QString kArchivedMark = QStringLiteral("a");

} // namespace contracts
