// Report work tables: removed, made anew and opened exclusively.
#include "tables/work_table.h"

#include "platform/dbf/error.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "tables/create.h"

namespace tables {

namespace {

bool heldElsewhere(const dbf::Error& e)
{
    // Only the fault text tells a held table from other failures, so it has to equal
    // dbf::tableInUseText in full; a fault with anything added to it counts as a real failure and
    // is thrown on.
    return e.fault() == QString::fromUtf8(dbf::tableInUseText);
}

} // namespace

QString workTableFolder(const QString& localDbDir)
{
    return files::makePath(localDbDir.isEmpty() ? files::localDbFolder() : localDbDir);
}

namespace {

// The old table removed with its companions; WorkTableBusy when it stays.
void removeOld(const QString& folder, const QString& name, const QString& busyText)
{
    if (dbf::Table::exists(folder, name)) {
        try {
            dbf::Table::remove(folder, name);
        } catch (const dbf::Error& e) {
            if (!heldElsewhere(e))
                throw;
        }
        // Whether the table still exists decides, not the exception: its holder may have removed
        // it after our attempt failed, and then nothing is refused. A remove that returns while
        // the table stays is refused too.
        if (dbf::Table::exists(folder, name))
            throw WorkTableBusy(busyText);
    }
}

} // namespace

dbf::Table makeWorkTable(const QString& folder, const QString& name, const dbf::FieldList& fields,
                         const QString& busyText)
{
    removeOld(folder, name, busyText);
    try {
        dbf::Table::create(folder, name, fields);
        return dbf::Table::open(folder, name, dbf::OpenMode::Exclusive);
    } catch (const dbf::Error& e) {
        // Another copy made and opened the same table between our steps.
        if (heldElsewhere(e))
            throw WorkTableBusy(busyText);
        throw;
    }
}

dbf::Table makeWorkTable(const QString& folder, const QString& name, const Layout& layout, const QString& busyText)
{
    return makeWorkTable(folder, name, fieldList(layout), busyText);
}

std::unique_ptr<dbf::TableWriter> startWorkTable(const QString& folder, const QString& name, const Layout& layout,
                                                 const QString& busyText)
{
    // The old table goes before the writer starts, so it is gone even when the pass stops before
    // commit(). A dbf::Error from the writer's start reaches the caller unchanged.
    removeOld(folder, name, busyText);
    return std::make_unique<dbf::TableWriter>(folder, name, fieldList(layout));
}

} // namespace tables
