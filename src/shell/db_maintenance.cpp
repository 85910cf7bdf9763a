// Packing rules and the scheduled packing of the database folder.
#include "shell/db_maintenance.h"

#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/dbf/transaction.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace shell {

namespace {

// Matched against the upper-cased file name, so entries must be in upper case and carry the
// extension: "doc.dbf" matches, "doc" does not.
constexpr const char* kPackable[] = {"ZELTO005.DBF", "DOC.DBF",   "DOCZ.DBF",  "DOCDEL.DBF",
                                     "DOCP.DBF",     "ARXDOC.DBF", "KORACC.DBF"};

// Six fixed names, then four for each of six suffixes, 30 in all; suffix "1" gives dgvr1, dgvr1a,
// edgvr1 and edgvr1a. Names carry no extension here, unlike those in kPackable, so the two lists
// cannot be compared directly.
QStringList makeScheduledList()
{
    QStringList list = {"zelto005", "doc", "docz", "docp", "kl", "kla"};
    for (const QString& reg : {QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                               QStringLiteral("4"), QStringLiteral("5")})
        list << "dgvr" + reg << "dgvr" + reg + "a" << "edgvr" + reg << "edgvr" + reg + "a";
    return list;
}

qint64 fileSize(const QString& path)
{
    return path.isEmpty() ? 0 : QFileInfo(path).size();
}

} // namespace

bool packAllowed(const QString& fileName)
{
    const QString upper = fileName.toUpper();
    // The budget tables are recognised by their first letter alone and so need no entry in the
    // list.
    return isBudgetTable(fileName) ||
           std::any_of(std::begin(kPackable), std::end(kPackable),
                       [&](const char* name) { return upper == QLatin1String(name); });
}

bool isBudgetTable(const QString& fileName)
{
    return fileName.toUpper().startsWith(u'B');
}

const QStringList& scheduledPackTables()
{
    static const QStringList list = makeScheduledList();
    return list;
}

QString packRefusal(const QString& folder, const QString& table)
{
    // The test is by table name: a journal in the folder that names other tables does not hold
    // this one back.
    if (!dbf::namedByJournal(folder, table))
        return {};
    return QStringLiteral("не сжата: в папке %1 есть журнал незавершенной операции с записями этой таблицы. "
                          "Сжатие изменило бы номера записей, на которые он указывает")
        .arg(files::join(folder, QStringLiteral("journal")));
}

QString scheduledPack(const QString& dbPath, const std::function<void(const QString&)>& showError)
{
    QString report = QStringLiteral("Итоги упаковки \r\n");
    for (const QString& name : scheduledPackTables()) {
        // An empty path means the table is missing. It skips the packing block and is still
        // reported, with 0 bytes freed.
        const QString path = dbf::Table::resolve(dbPath, name);
        qint64 freed = 0;
        if (!path.isEmpty()) {
            // This must come before the pack: packing renumbers the records, and the journal could
            // then no longer find the ones it points at.
            const QString refusal = packRefusal(dbPath, name);
            if (!refusal.isEmpty()) {
                report += "\r\n" + name + "-" + refusal;
                continue;
            }
            const qint64 before = fileSize(path);
            // Held in an optional so that the table can be let go before its file is measured
            // again, while an open failure and a pack failure are still caught separately.
            std::optional<dbf::Table> table;
            try {
                table.emplace(dbf::Table::open(dbPath, name, dbf::OpenMode::Exclusive));
            } catch (const dbf::Error&) {
                showError(QString::fromUtf16(kOpenFailedMessage) + name);
                continue;
            }
            // A failed pack is shown with the engine's own message and, like a failed open, adds
            // no line to the report; the loop goes on with the next table.
            try {
                table->pack();
            } catch (const dbf::Error& e) {
                // The engine's pack leaves the table as it was when it fails part-way.
                showError(e.message());
                continue;
            }
            // The table is released first, then its file is looked up and measured afresh. With
            // 5000 bytes before and 3200 after, the line reads 1800.
            table.reset();
            freed = before - fileSize(dbf::Table::resolve(dbPath, name));
        }
        report += "\r\n" + name + "-" + QString::number(freed);
    }
    return report;
}

} // namespace shell
