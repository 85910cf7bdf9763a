// Monthly archive tables of payment documents and receipts: period lists and the one-month viewing limit.
#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace tables {

enum class ArchiveKind { Payments, Receipts };

// "doc0601" or "docp0601": the archive table of the date's month, without extension.
QString archiveTableBase(ArchiveKind kind, QDate date);

// The template a month's archive table is made from: "etdoc" or "etdocp".
QString archiveTemplate(ArchiveKind kind);

// The archive list of a period as callers cut it: nine characters per table ("doc0601 ,doc0602 " or
// "docp0601,docp0602"). It covers the months from the start's month through the month of end + 31 days
// (exclusive of that date); `ensureTable` is called with each table's base name so that missing tables get made.
QString archiveList(ArchiveKind kind, QDate start, QDate end,
                    const std::function<void(const QString& base)>& ensureTable = {});

// The base names held in an archive list, cut by its nine-character items.
QStringList archiveListNames(const QString& list);

struct ArchiveViewEnd {
    QDate end;
    bool cut = false; // the period crossed a month and was cut to the start's month
};

// Without `check` the end date as given; with it, the last day of the start's month when the period leaves it.
ArchiveViewEnd archiveViewEnd(bool check, QDate start, QDate end);

// Makes the table `name` in `folder` as a copy of the template `templateName` when no table of that name
// exists; an existing table is never replaced, also when another copy of the program makes it at the same
// moment. Returns true when this call made it. Throws dbf::Error when the template is missing or cannot be copied.
bool ensureArchiveTable(const QString& folder, const QString& templateName, const QString& name);

inline const QString kArchiveOneMonthMessage =
    QStringLiteral("Просмотр архивных документов возможен только в пределах одного месяца ");

} // namespace tables
