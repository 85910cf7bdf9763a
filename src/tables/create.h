// Tables made from the shared layouts: their dBase field lists, and the list of tables an installation holds.
#pragma once

#include "platform/dbf/field_def.h"
#include "tables/layouts.h"

#include <QList>
#include <QString>

namespace tables {

// The layout's fields in the engine's form, in stored order.
dbf::FieldList fieldList(const Layout& layout);

// Where the fields `have` of a table depart from the fields `want`, by name (letter case ignored) and type in
// order, widths aside: "<label>: нет поля …", "<label>: лишнее поле …" or "<label>: поле … (…) на месте поля
// … (…)" for the first departure; empty when none.
QString fieldOrderFault(const dbf::FieldList& want, const dbf::FieldList& have, const QString& label);

// Makes (or replaces) the empty table `name` of `layout` in `folder`. Throws dbf::Error.
void createTable(const QString& folder, const QString& name, const Layout& layout);

// A table that a new installation holds: its folder relative to the database folder (empty for the database
// folder itself; the plan folders lie beside it), its name and its layout.
struct InstalledTable {
    QString folder;
    QString name;
    const Layout* layout;
};

// Every table and template of a new installation's database folder; the year names the folder of the
// budget dictionaries (spr<yyyy>). Monthly archives, logs and quarter budgets are made later, on first use.
QList<InstalledTable> installedTables(int year);

// The plan folder inplan of the working folder and the planning installation's database folder plan/db, as
// folders relative to the database folder.
inline const QString planFolder = QStringLiteral("../inplan");
inline const QString planDatabaseFolder = QStringLiteral("../plan/db");

} // namespace tables
