// The transfer into the monthly archives: every record checked under its lock, the identifiers taken at once, and
// one batch move per archive, all in one transaction.
#include "statements/archive_transfer.h"

#include "platform/dbf/error.h"
#include "platform/dbf/transaction.h"
#include "shell/settings_record.h"
#include "tables/archive_names.h"

#include <map>

namespace statements {

int transferToArchives(const QString& dbPath, dbf::Table& source, const std::vector<qint64>& recs,
                       const QString& archiveTemplate, const std::function<QString(dbf::Table& source)>& archiveOf,
                       const std::function<tables::FieldChanges(dbf::Table& source, qint64 id)>& changesFor)
{
    dbf::Transaction tx;
    std::map<QString, std::vector<qint64>> archives;
    std::map<qint64, qint64> ids;
    for (const qint64 rec : recs) {
        source.go(rec);
        if (source.isDeleted())
            continue;
        try {
            source.edit(); // the transaction keeps the lock from here on
        } catch (const dbf::Error&) {
            source.go(rec);
            if (source.isDeleted())
                continue; // another copy moved it meanwhile
            throw;
        }
        const QString archive = archiveOf(source);
        source.cancel();
        if (archive.isEmpty())
            continue;
        archives[archive].push_back(rec);
        ids[rec] = 0;
    }
    if (ids.empty())
        return 0;
    qint64 id = shell::raiseCounter(dbPath, QStringLiteral("R2"), qint64(ids.size())) - qint64(ids.size());
    for (auto& [rec, given] : ids)
        given = ++id;
    int moved = 0;
    for (const auto& [name, group] : archives) {
        tables::ensureArchiveTable(dbPath, archiveTemplate, name);
        dbf::Table archive = dbf::Table::open(dbPath, name);
        moved += tables::moveRecords(source, group, archive,
                                     [&](dbf::Table& s) { return changesFor(s, ids.at(s.recNo())); });
    }
    tx.commit();
    return moved;
}

} // namespace statements
