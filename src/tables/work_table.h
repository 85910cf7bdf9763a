// Report work tables of the fixed local folder: made anew for every report from their field list and held
// exclusively while the report runs, so two copies of the program never write into one report's table.
#pragma once

#include "platform/dbf/table.h"
#include "platform/dbf/table_writer.h"
#include "platform/message_error.h"
#include "tables/layouts.h"

#include <memory>

namespace tables {

// The refusal when the old table cannot be removed because another copy holds it.
inline const QString kWorkTableBusyText =
    QStringLiteral("Ошибка удаления временного файла операций .Операция отменяется");

// The report stops with its message (shown as it is); the table that stayed is left as it was.
class WorkTableBusy : public platform::MessageError {
public:
    using MessageError::MessageError;
};

// The folder report work tables live in: `localDbDir`, or ~/qel/db while it is not set; made when missing.
QString workTableFolder(const QString& localDbDir);

// Removes the table `name` of `folder` with its companion files (its index file too), makes it
// empty with `fields` and returns it open exclusively. A missing table is simply made. A table that stays
// because another copy (or another cursor here) holds it throws WorkTableBusy(busyText) and is not touched.
// Throws dbf::Error when the new table cannot be made.
dbf::Table makeWorkTable(const QString& folder, const QString& name, const dbf::FieldList& fields,
                         const QString& busyText = kWorkTableBusyText);
dbf::Table makeWorkTable(const QString& folder, const QString& name, const Layout& layout,
                         const QString& busyText = kWorkTableBusyText);

// For a work table filled from large sources in one pass: the old table is removed as makeWorkTable removes it
// (WorkTableBusy while another copy holds it); the returned writer writes the new one, which its commit() puts
// in place. Throws dbf::Error when the writer cannot start.
std::unique_ptr<dbf::TableWriter> startWorkTable(const QString& folder, const QString& name, const Layout& layout,
                                                 const QString& busyText = kWorkTableBusyText);

} // namespace tables
