// Branch exchange: requests to and from the exchange tables, the accounts file, the archiver scripts and logs.
#include "planning/branch_exchange.h"

#include "platform/dbf/error.h"
#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/files/programs.h"
#include "platform/files/whole_file.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "tables/create.h"
#include "tables/record_move.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace planning {
namespace {

// Carries payment requests and account data between the main tables and per-branch exchange tables
// in a temporary folder, and runs the archiver scripts on them. On the way out, an export fills a
// fresh table, which packArchive then packs. On the way in, unpackArchive yields the table,
// receivedTableFault and requestsAlreadyTaken examine it, and takeRequests moves its records into
// docz. takeRequests makes none of these checks itself, so they have to come first, with the
// repeated numbers passed to it as the skip list. Each run returns its text lines, which
// saveExchangeLog can store.
const QString kRequests = QStringLiteral("docz");
const QString kTemplate = QStringLiteral("etdoc");
const QString kPrepared = QStringLiteral("А"); // Cyrillic: a prepared request

// The line each request of an exchange writes into the run's text.
QString requestLine(dbf::Table& t)
{
    return QStringLiteral("Заявка № ") + t.field("N").asString() + QStringLiteral(" от ") + t.field("D1").asString() +
           QStringLiteral(" на сумму ") + t.field("SUMZ").asString() + u' ' + t.field("VALZ").asString();
}

// Fields of the branch accounts file: the account table's fields up to PATH, every one as text.
const dbf::FieldList& accountFileFields()
{
    using dbf::types::text;
    // The order counts: exportAccounts copies koracc into these fields by position, so a field
    // inserted or moved here shifts every value after it.
    static const dbf::FieldList fields{
        text("TP", 1),    text("NAME", 80), text("ACC", 20),  text("VAL", 3),   text("DT", 10),    text("DT1", 10),
        text("SUM0", 20), text("SUM1", 20), text("DT2", 10),  text("SUM2", 20), text("OB0", 20),   text("OB1", 20),
        text("OB2", 20),  text("n", 5),     text("R1", 20),   text("R2", 20),   text("R3", 20),    text("r4", 5),
        text("SUM3", 20), text("OB3", 20),  text("OB4", 20),  text("BIC", 10),  text("KC", 25),    text("INN", 12),
        text("NMPL", 80), text("NDOG", 10), text("DTDG", 10), text("KPPP", 9),  text("PATH", 200),
    };
    return fields;
}

} // namespace

QString branchRequestNumber(const QString& number, const QString& code)
{
    // Only the first "/" matters: "15/2/7" from branch 0312 also becomes "15/z0312".
    const qsizetype slash = number.indexOf(u'/');
    return (slash < 0 ? QString() : number.left(slash + 1)) + u'z' + code;
}

QString exchangeTableName(const QString& code)
{
    return kRequests + code;
}

QString exchangeArchiveBase(const QString& inoutDir, const QString& code, const QDate& today)
{
    // Code "0312" on 5 March gives "z12_0305". Runs on the same day share the name, as do branches
    // whose codes agree in those two characters.
    return files::join(inoutDir, u'z' + code.mid(2, 2) + u'_' + text::formatDate(today, u"mmdd"));
}

bool sameExportMonth(const QDate& first, const QDate& last)
{
    // The year plays no part: 3 January of one year and 20 January of the next count as the same
    // month.
    return first.month() == last.month();
}

ExchangeRun exportRequests(const QString& dbPath, const QString& tmpDir, const QString& code)
{
    const QString name = exchangeTableName(code);
    // A table left by an earlier export is dropped first, so the new one starts from the template
    // and holds this run's requests only.
    dbf::Table::remove(tmpDir, name);
    dbf::Table::copy(dbPath, kTemplate, tmpDir, name);
    dbf::Table out = dbf::Table::open(tmpDir, name);
    dbf::Table docz = dbf::Table::open(dbPath, kRequests);
    ExchangeRun run;
    run.lines << QStringLiteral("Заявки :");
    for (docz.first(); !docz.eof(); docz.next()) {
        // Both marks are compared without trimming, and the letter is the Cyrillic one; a Latin
        // "A" in KVIT does not match.
        if (docz.field("KVIT").asString() != kPrepared || docz.field("Z").asString() != u"1")
            continue;
        // The listed fields replace the copied values in the outgoing record only. For branch
        // 0312, FIOKV "Name" becomes "z0312_Name" and R3 "note" becomes "ЦФО 0312- note".
        tables::copyRecord(docz, out,
                           {{QStringLiteral("N"), branchRequestNumber(docz.field("N").asString(), code)},
                            {QStringLiteral("FIOKV"), u'z' + code + u'_' + docz.field("FIOKV").asString()},
                            {QStringLiteral("R3"),
                             QStringLiteral("ЦФО ") + code + QStringLiteral("- ") + docz.field("R3").asString()}});
        // Built from docz, not from the copy, so the text shows the request under its own number
        // and not under the branch's.
        run.lines << requestLine(docz);
        ++run.count;
    }
    run.lines << QStringLiteral("Итого выгружено %1 заявок ").arg(run.count);
    return run;
}

QStringList branchAccountFieldNames()
{
    QStringList names;
    for (const dbf::FieldDef& f : accountFileFields())
        names << f.name;
    return names;
}

ExchangeRun exportAccounts(const QString& dbPath, const QString& tmpDir, const QString& code)
{
    const QString name = QStringLiteral("kor_") + code;
    dbf::Table::create(tmpDir, name, accountFileFields());
    dbf::Table out = dbf::Table::open(tmpDir, name);
    dbf::Table accounts = dbf::Table::open(dbPath, QStringLiteral("koracc"));
    // The shorter of the two layouts bounds the copy: fields of koracc beyond PATH are dropped,
    // and a koracc with fewer fields leaves the last ones unset.
    const int fields = std::min(out.fieldCount(), accounts.fieldCount());
    ExchangeRun run;
    run.lines << QStringLiteral("Данные по счетам :");
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        out.append();
        for (int i = 0; i < fields; ++i)
            out.field(i).set(accounts.field(i).asString());
        // Must follow the loop, which has just put the plain NAME and R1 of koracc into these two
        // fields.
        out.field("NAME").set(QStringLiteral("ЦФО ") + code + u' ' + accounts.field("NAME").asString());
        out.field("R1").set(QStringLiteral("1"));
        out.post();
        run.lines << QStringLiteral("Счет № ") + accounts.field("ACC").asString() + u' ' +
                         accounts.field("VAL").asString() + QStringLiteral(" дата ") + accounts.field("DT").asString() +
                         QStringLiteral(" остаток ") + accounts.field("SUM0").asString();
        ++run.count;
    }
    run.lines << QStringLiteral("Итого выгружено %1 счетов ").arg(run.count);
    return run;
}

QString archiveNameRefusal(const QString& fileName)
{
    // unpackArchive hands the script the name without its first character, so the shortened name
    // is checked too: "z-x.arj" would arrive as "-x.arj" and could be read as a switch.
    const QString shortName = fileName.mid(1);
    if (fileName.startsWith(u'-') || shortName.startsWith(u'-') || fileName.contains(u'/') ||
        fileName.contains(u'\\') || fileName.isEmpty())
        return QStringLiteral("Недопустимое имя файла заявок: ") + fileName;
    return {};
}

QString receivedTableFault(const QString& dbPath, const QString& tmpDir, const QString& table)
{
    const QString file = files::join(tmpDir, table + QStringLiteral(".dbf"));
    try {
        dbf::Table layout = dbf::Table::open(dbPath, kTemplate);
        dbf::Table received = dbf::Table::open(tmpDir, table);
        if (const QString fault =
                tables::fieldOrderFault(layout.fields(), received.fields(), QStringLiteral("Файл ") + file);
            !fault.isEmpty())
            return fault;
        // Every value is read and thrown away, so that an unreadable one raises dbf::Error here,
        // before any record has reached docz.
        for (received.first(); !received.eof(); received.next())
            for (int i = 0; i < received.fieldCount(); ++i)
                (void)received.field(i).value();
    } catch (const dbf::Error& e) {
        // Also covers a failure to open the template or the received table; the caller gets text
        // in each case, not an exception.
        return QStringLiteral("Файл заявок не может быть загружен: ") + e.message();
    }
    return {};
}

QStringList requestsAlreadyTaken(const QString& dbPath, const QString& tmpDir, const QString& table)
{
    QSet<QString> present;
    dbf::Table docz = dbf::Table::open(dbPath, kRequests);
    // Numbers are trimmed on both sides, here and in takeRequests, so padding cannot hide a match.
    // Only docz is compared: a number that occurs twice within the received table alone is not
    // reported.
    for (docz.first(); !docz.eof(); docz.next())
        present.insert(docz.field("N").asString().trimmed());
    QStringList repeated;
    dbf::Table received = dbf::Table::open(tmpDir, table);
    for (received.first(); !received.eof(); received.next()) {
        const QString n = received.field("N").asString().trimmed();
        if (present.contains(n))
            repeated << n;
    }
    return repeated;
}

ExchangeRun takeRequests(const QString& dbPath, const QString& tmpDir, const QString& table, const QStringList& skip)
{
    const QSet<QString> skipped(skip.begin(), skip.end());
    ExchangeRun run;
    run.lines << QStringLiteral("Загружены заявки :");
    {
        dbf::Table received = dbf::Table::open(tmpDir, table);
        dbf::Table docz = dbf::Table::open(dbPath, kRequests);
        received.first();
        while (!received.eof()) {
            // Counts skipped records as well, so count can exceed the number of request lines in
            // the text.
            ++run.count;
            if (skipped.contains(received.field("N").asString().trimmed())) {
                received.next();
                continue;
            }
            // The text is taken before the move, because afterwards the request is no longer the
            // current record of received.
            const QString line = requestLine(received);
            // No next() follows: the loop relies on the move taking the record out of received and
            // leaving the table on the one after it.
            tables::moveRecord(received, docz, {});
            run.lines << line;
        }
    }
    // Runs after the block has closed both tables, and deletes the skipped requests with the
    // table. An exception above leaves the table in place, so a repeated run can go on with what
    // remains.
    dbf::Table::remove(tmpDir, table);
    return run;
}

namespace {

// A script of the database folder run and waited for; a script that could not start or ended otherwise than
// with code 0 has failed.
bool runScript(const QString& dbPath, const QString& batch, const QStringList& arguments)
{
    const QString program = files::join(dbPath, batch);
    // The check is made on the script that stands for the batch name on this platform, not on the
    // batch name itself.
    if (!QFileInfo::exists(files::scriptForBatch(program)))
        return false;
    return files::run(program, arguments, true, dbPath).succeeded();
}

} // namespace

bool packArchive(const QString& dbPath, const QString& archiveBase, const QString& tablePath)
{
    const QString archive = archiveBase + QStringLiteral(".arj");
    // An archive of an earlier run must not pass for this run's.
    QFile::remove(archive);
    return runScript(dbPath, QStringLiteral("ARH.bat"), {archiveBase, tablePath}) && QFileInfo::exists(archive);
}

bool unpackArchive(const QString& dbPath, const QString& archivePath, const QString& tmpDir,
                   const QString& expectedTable)
{
    const QFileInfo info(archivePath);
    const QString folder = info.absolutePath() + u'/';
    // A table left by an earlier import would satisfy the exists() test below even if the script
    // unpacked nothing, so it goes first.
    dbf::Table::remove(tmpDir, expectedTable);
    // For "z12_0305.arj" the script receives the folder with a closing slash, "12_0305.arj" and
    // the temporary folder.
    return runScript(dbPath, QStringLiteral("ARH_IN.bat"), {folder, info.fileName().mid(1), tmpDir}) &&
           dbf::Table::exists(tmpDir, expectedTable);
}

QString exchangeLogName(const QString& prefix, const QDateTime& moment)
{
    // "err_" at 14:07:09 on 5 March 2024 gives "err_240305140709.txt"; two logs of one kind within
    // the same second get the same name.
    return prefix + text::formatDateTime(moment, u"yymmddhhnnss") + QStringLiteral(".txt");
}

QString saveExchangeLog(const QString& dbPath, const QString& name, const QString& text)
{
    const QString folder = files::join(dbPath, QStringLiteral("log"));
    // The result is not looked at: if the folder cannot be made, saveFile reports it by failing to
    // write.
    QDir().mkpath(folder);
    const QString path = files::join(folder, name);
    QString body = text;
    // Existing CR LF pairs are first reduced to LF; otherwise the second replacement would turn
    // them into CR CR LF.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    // Closes the last line, but leaves an empty text empty.
    if (!body.isEmpty() && !body.endsWith(QStringLiteral("\r\n")))
        body += QStringLiteral("\r\n");
    files::saveFile(path, text::encode(body));
    return path;
}

} // namespace planning
