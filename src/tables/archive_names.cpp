// Archive table naming and period lists.
#include "tables/archive_names.h"

#include "platform/dbf/table.h"
#include "tables/table_once.h"
#include "tables/names.h"

namespace tables {

// Names the monthly archive tables and packs the tables of a period into one string of
// nine-character items. archiveList builds that string and archiveListNames cuts it by position,
// so the two must agree on the width.
QString archiveTableBase(ArchiveKind kind, QDate date)
{
    return kind == ArchiveKind::Payments ? tables::paymentArchiveName(date) : tables::receiptArchiveName(date);
}

QString archiveTemplate(ArchiveKind kind)
{
    return kind == ArchiveKind::Payments ? QStringLiteral("etdoc") : QStringLiteral("etdocp");
}

QString archiveList(ArchiveKind kind, QDate start, QDate end, const std::function<void(const QString&)>& ensureTable)
{
    // The separators even out the names: "doc0601" has seven characters and takes two, "docp0601"
    // has eight and takes one.
    const QString separator = kind == ArchiveKind::Payments ? QStringLiteral(" ,") : QStringLiteral(",");
    // From 5 January to 10 February 2006 the limit is 13 March, so 5 March still counts and three
    // tables are listed; starting on 15 January gives two.
    const QDate limit = end.addDays(31);
    QString list;
    // QDate::addMonths keeps the day or clips it to the month's end, and the next step starts from there.
    for (QDate running = start; running.isValid() && running < limit; running = running.addMonths(1)) {
        const QString base = archiveTableBase(kind, running);
        if (ensureTable)
            ensureTable(base);
        list += base + separator;
    }
    // Only the final comma goes, so a payments list keeps its trailing space.
    list.chop(1);
    return list;
}

QStringList archiveListNames(const QString& list)
{
    QStringList names;
    for (qsizetype pos = 0; pos < list.size(); pos += 9)
        names << list.mid(pos, 8).trimmed();
    return names;
}

ArchiveViewEnd archiveViewEnd(bool check, QDate start, QDate end)
{
    if (!check || (start.year() == end.year() && start.month() == end.month()))
        return {end, false};
    // From 10 January to 5 February 2006 this gives 31 January, marked as cut.
    return {QDate(start.year(), start.month(), start.daysInMonth()), true};
}

bool ensureArchiveTable(const QString& folder, const QString& templateName, const QString& name)
{
    return createTableOnce(folder, name, [&](const QString& scratch) {
        dbf::Table::copy(folder, templateName, folder, scratch);
    });
}

} // namespace tables
