// "Проверка по архиву": every contract of registers 0 to 5, current and
// archived, checked against the documents collected in docot, in one pass over
// docot and one over each register's tables.
#pragma once

#include "contracts/contract_book.h"

#include <QString>
#include <functional>

namespace contracts {

struct ArchiveCheckOptions {
    bool fullHeads = false;       // "Полные договора"
    bool stageNames = true;       // "Наим этапов(не пустых)"
    bool simplifiedHeads = false; // "Упрощенные договора"
    bool markStart = false;       // "Для 0 этапов уст.признак СТАРТ."
};

struct ArchiveCheck {
    QStringList findings;
    int sumErrors = 0;
    int nameMismatches = 0;
};

// The register tables checked, in order: dgvr, dgvra, dgvr1, dgvr1a ... dgvr5a.
QStringList checkedTables();

// Checks the contracts of `db` against docot of `docotFolder`; `registers`
// names the registers in findings. A table that is missing is passed over.
// `progress` is called once per table. Throws dbf::Error.
ArchiveCheck checkArchive(const QString& db, const QString& docotFolder, const QList<RegisterEntry>& registers,
                          const ArchiveCheckOptions& options, const std::function<void()>& progress = {});

} // namespace contracts
