// Export file names, activity codes, the accounting extract and the mail module's result.
#include "shell/exchange_files.h"

#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/files/programs.h"

#include <QFileInfo>

namespace shell {

namespace {

// "\arh\zay.txt" -> "arh/zay.txt"
QString relativeName(const QString& name)
{
    QString relative = name;
    relative.replace(u'\\', u'/');
    // Leading slashes go so that the name is joined as a path below the chosen folder and not as
    // one from the root.
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    return relative;
}

// No single rule leads from one code to the other (05 gives 1005, but 42 gives 1040), hence a
// table. Each code on the left occurs once, so the order of entries does not matter.
constexpr struct {
    const char* code;
    const char* accounting;
} kActivityCodes[] = {
    {"05", "1005"}, {"43", "1343"}, {"51", "1351"}, {"10", "1310"}, {"52", "1352"}, {"01", "1001"}, {"30", "9030"},
    {"99", "9099"}, {"63", "9363"}, {"42", "1040"}, {"44", "2644"}, {"53", "2653"}, {"06", "2606"},
};

} // namespace

ExportNames exportNames(const QString& localDbDir, const QString& accountingDir, const QString& exchangeDir,
                        bool forAccounting, const QString& name, const QString& archiveName)
{
    // The flag picks one folder for both copies, so only their names keep the send copy and the
    // archive copy apart.
    const QString folder = forAccounting ? accountingDir : exchangeDir;
    return {files::join(localDbDir, relativeName(name)), files::join(folder, relativeName(name)),
            files::join(folder, relativeName(archiveName))};
}

QString accountingActivityCode(const QString& code, bool forAccounting)
{
    if (forAccounting)
        for (const auto& entry : kActivityCodes)
            if (code == QLatin1String(entry.code))
                return QString::fromLatin1(entry.accounting);
    return code;
}

// Rows are posted one by one and no transaction is opened here, so undoing a run that fails at a
// later archive is up to the caller.
qint64 appendPaidDocuments(dbf::Table& extract, const QString& dbPath, const QStringList& archives, QDate from,
                           QDate to)
{
    qint64 appended = 0;
    for (const QString& name : archives) {
        dbf::Table archive = dbf::Table::open(dbPath, name);
        // Looked up once per archive, since the column may stand at a different place in each
        // table.
        const int d3 = archive.fieldIndex(u"D3");
        if (d3 < 0)
            archive.field(u"D3"); // throws, naming the table and the field
        for (archive.first(); !archive.eof(); archive.next()) {
            const QDate paid = archive.field(d3).asDate();
            // A document without a valid payment date is passed over; both end dates belong to the
            // period.
            if (!paid.isValid() || paid < from || paid > to)
                continue;
            extract.append();
            // Values go over by column number, not by name, so the extract's columns must stand in
            // the same order as the archive's.
            extract.copyRecordByPosition(archive);
            extract.post();
            ++appended;
        }
    }
    return appended;
}

QString mailScript(const QString& mailDir)
{
    return files::scriptForBatch(files::join(mailDir, QStringLiteral("rfc.bat")));
}

QString transferLog(const QString& mailDir)
{
    // Falls back to the plain joined path when no log is found, so that finishTransfer always has
    // a path to test for existence.
    const QString found = files::resolve(mailDir, QStringLiteral("rfs.log"));
    return found.isEmpty() ? files::join(mailDir, QStringLiteral("rfs.log")) : found;
}

// An absent value means "ask again later", while an empty note means the transfer ended without an
// error but the file could not be deleted. Callers must keep the two apart.
std::optional<QString> finishTransfer(const QString& mailDir, const QString& file)
{
    const QFileInfo log(transferLog(mailDir));
    if (!log.exists())
        return std::nullopt;
    // A log of 0 or 1 byte counts as success. The failure branch returns before the removal, so
    // the file stays for another attempt.
    if (log.size() > 1)
        return QString::fromUtf16(kTransferFailedNote);
    return files::removeFile(file) ? QString::fromUtf16(kTransferDeletedNote) : QString();
}

QString transferLogText(const QString& note, const QString& file)
{
    // Cuts seven characters from position 19, so it depends on the exact wording of the notes:
    // kTransferDeletedNote gives "удален ", and an empty note gives nothing. Rewording a note
    // shifts the cut.
    return u' ' + note.mid(19, 7) + u' ' + file;
}

QString transferResultMessage(const QString& note, const QString& file)
{
    // The failure and deletion notes start with a line break of their own, which puts them on the
    // line below the file name.
    return QStringLiteral("Результат передачи файла - \n") + file + note;
}

} // namespace shell
