// Upkeep of the database folder's tables: which tables an administrator may pack, packing one table, and the
// scheduled packing of the document, counterparty and contract tables with its report of the space freed.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace shell {

// True for the tables the maintenance window packs: the listed document and account tables and every table
// whose name begins with "B" (the quarter budget tables). `fileName` as picked ("doc.dbf"), any letter case.
bool packAllowed(const QString& fileName);
// True for a quarter budget table ("B…"): the only tables whose article order "Индекс" rebuilds.
bool isBudgetTable(const QString& fileName);

// The tables of the scheduled packing, in the order they are packed.
const QStringList& scheduledPackTables();

// Why a table must not be packed now, or empty when it may be: an interrupted move between tables left a
// note that points at the table's records by number, and a pack would renumber them.
QString packRefusal(const QString& folder, const QString& table);

// The scheduled packing of the tables of `dbPath`: each existing table is opened exclusively and packed; the
// report starts "Итоги упаковки " and has one line per table, "name-bytes freed" (0 for a missing table).
// A table that cannot be opened exclusively (another copy uses it, or it is damaged) gets `showError` with
// "Ошибка открытия БД " + its name and no line; a table with a pending move keeps its records and says why
// on its line. Nothing stops the run.
QString scheduledPack(const QString& dbPath, const std::function<void(const QString&)>& showError);

inline constexpr char16_t kPackedMessage[] = u"База данных сжата. Количество записей ";
inline constexpr char16_t kOpenFailedMessage[] = u"Ошибка открытия БД ";

} // namespace shell
